// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace lensorva::test {

// While it lives, every lensorva.* logging category is on (as QT_LOGGING_RULES="lensorva.*=true"
// turns them on) and what reaches them is recorded; other messages go on as before. Qt's rules
// and the previous handler come back when it ends. One at a time.
class CategoryMessages {
public:
    struct Message {
        QString category;
        QtMsgType type;
        QString text;
    };

    CategoryMessages();
    ~CategoryMessages();
    CategoryMessages(const CategoryMessages&) = delete;
    CategoryMessages& operator=(const CategoryMessages&) = delete;

    const std::vector<Message>& All() const { return messages_; }
    // The texts that reached `category`, in order.
    QStringList Texts(const QString& category) const;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    std::vector<Message> messages_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace lensorva::test
