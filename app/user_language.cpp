// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace lensorva {

namespace {

// The program's translations are looked up in the embedded resources. Their names are built from
// kProgramFile, the "_" prefix and the locale, for example lensorva_en.qm.
const QString kTranslationsFolder = QStringLiteral(":/translations");
const QString kProgramFile = QStringLiteral("lensorva");

// Installs `translator` when `load` found its file; null otherwise.
template <typename Load> std::unique_ptr<QTranslator> Installed(Load load)
{
    auto translator = std::make_unique<QTranslator>();
    // A translator whose file did not load, or that Qt refused to install, is dropped and returned
    // as null. The destructor then has nothing to remove for it.
    if (!load(*translator) || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

} // namespace

bool UserLanguage::KeepsSourceTexts(const QLocale& locale)
{
    return locale.language() == QLocale::C || locale.language() == QLocale::Chinese;
}

UserLanguage::UserLanguage(const QLocale& locale)
{
    if (KeepsSourceTexts(locale))
        return;
    // When the locale has no file of its own, the English one is tried next.
    FProgram = Installed([&](QTranslator& t) {
        return t.load(locale, kProgramFile, QStringLiteral("_"), kTranslationsFolder) ||
               t.load(QLocale(QLocale::English), kProgramFile, QStringLiteral("_"), kTranslationsFolder);
    });
    if (FProgram)
        FProgramFile = FProgram->filePath();
    // Qt's own texts come from Qt's installed translations folder. If none is found there, FQtbase
    // stays null and Qt's texts stay as they are.
    FQtbase = Installed([&](QTranslator& t) {
        return t.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
}

UserLanguage::~UserLanguage()
{
    // Translators are removed in the destructor body, which runs before the unique_ptr members
    // delete them, so Qt never keeps a pointer to a destroyed translator.
    for (QTranslator* translator : {FProgram.get(), FQtbase.get()})
        if (translator)
            QCoreApplication::removeTranslator(translator);
}

} // namespace lensorva
