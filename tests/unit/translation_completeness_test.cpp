// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped translations cover every text the window shows: lupdate is run over the
// sources here, and each text it finds must have a finished translation that fills in
// the same markers in the same order.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace lensorva::test {
namespace {

struct TsEntry {
    QString translation;
    QStringList pluralForms; // a text with %n: one translation per plural form
    QString type;            // "", "unfinished", "vanished", "obsolete"
};
using TsKey = std::pair<QString, QString>; // context, source
using TsFile = std::map<TsKey, TsEntry>;

// The text of the current element; <byte value="xd"/> stands for a character XML cannot hold.
QString ElementText(QXmlStreamReader& xml)
{
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == u"byte")
            text += QChar(xml.attributes().value(QStringLiteral("value")).toString().mid(1).toUInt(nullptr, 16));
        else if (xml.isEndElement() && xml.name() != u"byte")
            break;
    }
    return text;
}

TsFile ReadTs(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    TsFile entries;
    QString context;
    QString source;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name")
            context = ElementText(xml);
        else if (xml.name() == u"source")
            source = ElementText(xml);
        else if (xml.name() == u"message")
            numerus = xml.attributes().value(QStringLiteral("numerus")) == u"yes";
        else if (xml.name() == u"translation") {
            TsEntry entry;
            entry.type = xml.attributes().value(QStringLiteral("type")).toString();
            if (numerus) {
                while (xml.readNextStartElement())
                    if (xml.name() == u"numerusform")
                        entry.pluralForms << ElementText(xml);
                entry.translation = entry.pluralForms.join(QString());
            } else {
                entry.translation = ElementText(xml);
            }
            entries[{context, source}] = entry;
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

// The markers a text fills in (%1..%99, %n for a count, %L1 and %Ln localised), in the
// order they appear. A translation keeps them all, in the source's order: the words go
// around them, so a pair swapped by mistake ("Sharpness %2   Mean %1") shows each figure
// under the other's name.
std::string Markers(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?(\\d{1,2}|n)"));
    QStringList found;
    for (const auto& match : marker.globalMatch(text))
        found << match.captured();
    return found.join(u' ').toStdString();
}

std::string Describe(const TsKey& key)
{
    return (key.first + QStringLiteral(" / \"") + key.second + u'"').toStdString();
}

const QString kShipped = QStringLiteral(LENSORVA_SOURCE_DIR "/resources/translations/lensorva_en.ts");

TEST(TranslationTest, EveryVisibleTextOfTheSourcesHasAFinishedEnglishText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh_en.ts"));
    QProcess lupdate;
    lupdate.setWorkingDirectory(QStringLiteral(LENSORVA_SOURCE_DIR));
    lupdate.start(QStringLiteral(LENSORVA_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-I"), QStringLiteral("."), QStringLiteral("platform"),
                   QStringLiteral("processing"), QStringLiteral("camera"), QStringLiteral("view"),
                   QStringLiteral("ipc"), QStringLiteral("record"), QStringLiteral("about"), QStringLiteral("app"),
                   QStringLiteral("-ts"), fresh});
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << "lupdate did not finish";
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const TsFile found = ReadTs(fresh);
    const TsFile shipped = ReadTs(kShipped);
    ASSERT_FALSE(found.empty()) << "lupdate found no text at all";
    for (const auto& [key, unused] : found) {
        const auto it = shipped.find(key);
        ASSERT_NE(it, shipped.end()) << "not in lensorva_en.ts (build the target update_translations): "
                                     << Describe(key);
        EXPECT_TRUE(it->second.type.isEmpty()) << it->second.type.toStdString() << ": " << Describe(key);
        EXPECT_FALSE(it->second.translation.isEmpty()) << Describe(key);
        const QStringList forms =
            it->second.pluralForms.isEmpty() ? QStringList{it->second.translation} : it->second.pluralForms;
        for (const QString& form : forms)
            EXPECT_EQ(Markers(form), Markers(key.second)) << Describe(key) << " -> \"" << form.toStdString() << '"';
    }
    for (const auto& [key, entry] : shipped)
        EXPECT_TRUE(found.count(key)) << "no longer in the sources: " << Describe(key);
}

TEST(TranslationTest, AMenuCaptionHasAtMostOneAltLetter)
{
    for (const auto& [key, entry] : ReadTs(kShipped)) {
        const QString caption = QString(entry.translation).replace(QStringLiteral("&&"), QString());
        EXPECT_LE(caption.count(u'&'), 1) << Describe(key);
    }
}

} // namespace
} // namespace lensorva::test
