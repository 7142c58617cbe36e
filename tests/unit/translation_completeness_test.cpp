// The shipped translations cover every text the window shows: lupdate is run over the
// sources here, and each text it finds must have a finished translation.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace lensorva::test {
namespace {

struct TsEntry {
    QString translation;
    QString type; // "", "unfinished", "vanished", "obsolete"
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
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name")
            context = ElementText(xml);
        else if (xml.name() == u"source")
            source = ElementText(xml);
        else if (xml.name() == u"translation") {
            TsEntry entry;
            entry.type = xml.attributes().value(QStringLiteral("type")).toString();
            entry.translation = ElementText(xml);
            entries[{context, source}] = entry;
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return entries;
}

// The %1..%99 markers a text fills in; a translation must keep every one.
QSet<QString> Markers(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QSet<QString> found;
    for (const auto& match : marker.globalMatch(text))
        found.insert(match.captured());
    return found;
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
                   QStringLiteral("processing"), QStringLiteral("camera"), QStringLiteral("view"), QStringLiteral("ipc"),
                   QStringLiteral("about"), QStringLiteral("app"), QStringLiteral("-ts"), fresh});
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
        EXPECT_EQ(Markers(it->second.translation), Markers(key.second)) << Describe(key);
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
