// SPDX-License-Identifier: GPL-3.0-or-later
// The window speaks the user's language; what scripts read (log lines, socket answers) never changes with it.
#include "app/user_language.h"
#include "support/ipc_window.h"
#include "support/window_widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>

namespace lensorva::test {
namespace {

// Each window gets its own UserLanguage and its own settings folder per locale, so nothing saved
// under one locale carries over to the next.
class LanguageTest : public IpcWindowTest {
protected:
    // A window made while `locale`'s translation is in force, with its own settings folder.
    TForm1& CreateWindowIn(const char* locale)
    {
        // The old window goes before its language, and the old language before the new one is
        // made.
        form.reset();
        language.reset();
        language = std::make_unique<UserLanguage>(QLocale(QString::fromLatin1(locale)));
        TForm1Options options = DefaultOptions();
        options.ConfigFolder = dir.filePath(QStringLiteral("config-") + QString::fromLatin1(locale));
        // Messages are collected rather than shown, so the tests can compare their text.
        options.ShowMessage = [this](const QString& text) { messages << text; };
        return CreateWindow(options);
    }
    void TearDown() override
    {
        // Same order as in CreateWindowIn: window first, then language.
        form.reset();
        language.reset();
    }

    std::unique_ptr<UserLanguage> language;
    QStringList messages;
};

TEST_F(LanguageTest, StartWithoutAFormatAsksInTheUsersLanguage)
{
    WriteCameras(kTwoCameras);
    // C and zh_TW keep the Chinese source text; the English locales are translated.
    const std::pair<const char*, QString> cases[] = {
        {"C", QStringLiteral("請先從列表中選擇一個解析度")},
        {"zh_TW", QStringLiteral("請先從列表中選擇一個解析度")},
        {"en_US", QStringLiteral("Please choose a resolution from the list first.")},
        {"en_GB", QStringLiteral("Please choose a resolution from the list first.")},
        // A language without a translation of its own reads English rather than Chinese.
        {"de_DE", QStringLiteral("Please choose a resolution from the list first.")},
    };
    for (const auto& [locale, expected] : cases) {
        messages.clear();
        TForm1& window = CreateWindowIn(locale);
        // Start with no resolution chosen brings up the message under test.
        Widget<QAction>(window, "Action_Start")->trigger();
        EXPECT_EQ(messages, QStringList{expected}) << locale;
    }
}

TEST_F(LanguageTest, WithoutACameraTheListShowsItsPlaceholder)
{
    WriteCameras(R"({"cameras": []})");
    const std::pair<const char*, QString> cases[] = {
        {"C", QStringLiteral("cbCamera")},
        {"zh_TW", QStringLiteral("cbCamera")},
        {"en_US", QStringLiteral("No camera")},
        {"de_DE", QStringLiteral("No camera")},
    };
    for (const auto& [locale, expected] : cases) {
        TForm1& window = CreateWindowIn(locale);
        const auto* cameras = Widget<QComboBox>(window, "cbCamera");
        EXPECT_EQ(cameras->currentIndex(), -1) << locale;
        EXPECT_EQ(cameras->placeholderText(), expected) << locale;
        // Index -1 with count 0: the placeholder shows while nothing is selected and adds no item.
        EXPECT_EQ(cameras->count(), 0) << locale << ": the placeholder is no entry";
    }
}

TEST_F(LanguageTest, CaptionsSpelledAsNamesReadAsEnglish)
{
    WriteCameras(kTwoCameras);
    // Each entry gives the action's object name, its source caption and its English caption.
    const std::tuple<const char*, QString, QString> cases[] = {
        {"Device2", QStringLiteral("&Enumlation"), QStringLiteral("&Enumerate")},
        {"ResettoDefault1", QStringLiteral("Reset_to_Default"), QStringLiteral("&Reset to Defaults")},
        {"ShowNativePropertyDialog1", QStringLiteral("Camera Settings DialogBox"),
         QStringLiteral("Camera Se&ttings...")},
        {"N7", QStringLiteral("One_click_Pimple (一鍵擠痘痘)"), QStringLiteral("&One-Click Skin Close-up")},
        {"Upsidedown1", QStringLiteral("upsidedown"), QStringLiteral("&Upside Down")},
        {"NormalColor1", QStringLiteral("NormalColor"), QStringLiteral("No &Filter")},
        {"Exit1", QStringLiteral("E&xit"), QStringLiteral("E&xit")},
    };
    // Only C and en_US are checked here; C stands for every locale that keeps source texts.
    for (const char* locale : {"C", "en_US"}) {
        TForm1& window = CreateWindowIn(locale);
        const bool english = QByteArray(locale) == "en_US";
        for (const auto& [name, source, translated] : cases)
            EXPECT_EQ(Widget<QAction>(window, QString::fromLatin1(name))->text(), english ? translated : source)
                << locale << " " << name;
        EXPECT_EQ(Widget<QPushButton>(window, "Button2")->text(),
                  english ? QStringLiteral("&Reset to Defaults") : QStringLiteral("Reset_to_Default"));
        // The rows' names: in words in English, the short names otherwise.
        const std::tuple<const char*, QString, QString> rows[] = {
            {"Label_VideoProcAmp_BacklightCompensation", "BacklightCompensation", "Backlight compensation"},
            {"Label_VideoProcAmp_ColorEnable", "ColorEnable", "Colour"},
            {"Label_VideoProcAmp_WhiteBalance", "WhiteBalance", "White balance"},
            {"Label_CameraControl_Focus", "Focus", "Focus"},
        };
        for (const auto& [name, source, translated] : rows) {
            EXPECT_EQ(Widget<QLabel>(window, QString::fromLatin1(name))->text(), english ? translated : source)
                << locale << " " << name;
            // The slider's object name is the label's with "Label_" replaced by "TrackBar_", and
            // its accessible name must match the label text.
            const QString accessible = QString::fromLatin1(name).replace("Label_", "TrackBar_");
            EXPECT_EQ(Widget<QSlider>(window, accessible)->accessibleName(), english ? translated : source);
        }
        EXPECT_EQ(Widget<QAction>(window, "N7")->statusTip(),
                  english ? QStringLiteral("Close-up preset for skin (Logitech Brio): mirrored 1920x1080, fixed focus")
                          : QStringLiteral("一鍵擠痘痘"));
    }
}

TEST_F(LanguageTest, LogLinesAndSocketAnswersAreTheSameInEveryLocale)
{
    WriteCameras(kTwoCameras);
    // The requests mix a control change with an auto mode, a named control, a command, a save path
    // and a resolution the camera lacks, so several kinds of answers and log lines are compared.
    const std::string requests[] = {
        R"({"Brightness": 20, "auto_Focus": "true"})",
        R"({"CameraControl_Focus": 35})",
        R"({"command": "SAVE_PROFILE"})",
        R"({"save_path": "relative.png", "save file": true})",
        R"({"Resolution": "999x999"})",
    };
    // TickCount differs between runs, so it is replaced by 0 before comparing.
    static const QRegularExpression tick(QStringLiteral("\"TickCount\":\\d+"));
    // The leading hh:mm:ss stamp of each log line is removed for the same reason.
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d "));
    const auto transcript = [&](const char* locale) {
        TForm1& window = CreateWindowIn(locale);
        // Triggered before any request, with no picture yet, so the transcript includes a log line
        // written straight from the source text.
        Widget<QAction>(window, "SaveImage1")->trigger(); // nothing to save yet: a raw log line
        QStringList lines;
        for (const std::string& request : requests)
            lines << QString::fromStdString(Run(request).ToJsonText()).replace(tick, QStringLiteral("\"TickCount\":0"));
        for (const QString& line : LogLines())
            lines << QString(line).replace(time, QString());
        return lines;
    };
    const QStringList source = transcript("C");
    const QStringList english = transcript("en_US");
    // The untranslated Chinese log line is found under C, and the equality below shows that en_US
    // produces it unchanged.
    EXPECT_TRUE(source.contains(QStringLiteral("沒有圖片可以儲存")));
    EXPECT_EQ(english, source);
}

TEST(UserLanguageTest, OnlyCAndChineseKeepTheSourceTexts)
{
    const std::pair<const char*, bool> cases[] = {
        {"C", true}, {"POSIX", true}, {"zh_TW", true}, {"zh_CN", true}, {"en_US", false}, {"fr_FR", false},
    };
    for (const auto& [name, keeps] : cases) {
        // KeepsSourceTexts is true exactly when ProgramTranslation is empty: C, POSIX and both
        // Chinese locales load no translation.
        EXPECT_EQ(UserLanguage::KeepsSourceTexts(QLocale(QString::fromLatin1(name))), keeps) << name;
        const UserLanguage language{QLocale(QString::fromLatin1(name))};
        EXPECT_EQ(language.ProgramTranslation().isEmpty(), keeps) << name;
    }
}

} // namespace
} // namespace lensorva::test
