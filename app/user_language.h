// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

namespace lensorva {

// The window's texts in the user's language for as long as it lives. The texts in the
// sources are shown unchanged in the C/POSIX locale and in Chinese; English and every
// language with a translation of its own get theirs, and any other language English,
// which more people read than the source's Chinese. Qt's own texts (standard buttons,
// file dialogs) follow when Qt ships them for that language. Log lines and the local
// socket's answers are never translated.
class UserLanguage {
public:
    explicit UserLanguage(const QLocale& locale = QLocale::system());
    ~UserLanguage();
    UserLanguage(const UserLanguage&) = delete;
    UserLanguage& operator=(const UserLanguage&) = delete;

    // The embedded translation in use (":/translations/lensorva_en.qm"); empty for none.
    QString ProgramTranslation() const { return FProgramFile; }

    // True when `locale` keeps the sources' own texts.
    static bool KeepsSourceTexts(const QLocale& locale);

private:
    std::unique_ptr<QTranslator> FProgram;
    std::unique_ptr<QTranslator> FQtbase;
    QString FProgramFile;
};

} // namespace lensorva
