// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/category_messages.h"

#include <QLoggingCategory>

#include <cstring>

namespace lensorva::test {

namespace {

// Qt's handler is a plain function: it finds the recorder here.
CategoryMessages* current = nullptr;

} // namespace

// The filter rules turn the lensorva categories on first. current is set before the handler is
// installed, so the first message that reaches Handle already finds the recorder.
CategoryMessages::CategoryMessages()
{
    QLoggingCategory::setFilterRules(QStringLiteral("lensorva.*=true"));
    current = this;
    previous_ = qInstallMessageHandler(&CategoryMessages::Handle);
}

// Undoes the constructor in reverse. The previous handler comes back before current is cleared,
// and empty rules drop the lensorva override.
CategoryMessages::~CategoryMessages()
{
    qInstallMessageHandler(previous_);
    current = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

QStringList CategoryMessages::Texts(const QString& category) const
{
    QStringList texts;
    for (const Message& message : messages_)
        if (message.category == category)
            texts << message.text;
    return texts;
}

void CategoryMessages::Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Messages whose category starts with "lensorva." (the prefix is 9 characters) are recorded
    // and not passed on.
    if (current && context.category && std::strncmp(context.category, "lensorva.", 9) == 0) {
        current->messages_.push_back({QString::fromLatin1(context.category), type, text});
        return;
    }
    // Every other message goes to the handler that was installed before. When previous_ is null,
    // nothing more is done with the message.
    if (current && current->previous_)
        current->previous_(type, context, text);
}

} // namespace lensorva::test
