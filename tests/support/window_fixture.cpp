// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/window_fixture.h"

#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "support/test_support.h"
#include "support/window_widgets.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <cstdio>

namespace lensorva::test {

// The first camera has three formats and one control in each control section; the second has a
// single format and no controls.
const char* const kTwoCameras = R"({"cameras": [
  {"name": "Logitech Brio",
   "formats": [{"width": 1920, "height": 1080, "fourcc": "MJPG"},
               {"width": 640, "height": 480, "fourcc": "RGB24"},
               {"width": 640, "height": 480, "fourcc": "YUY2"}],
   "video_proc_amp": {"Brightness": {"min": -64, "max": 64, "step": 1, "default": 0, "caps": 2}},
   "camera_control": {"Focus": {"min": 0, "max": 255, "step": 5, "default": 0, "caps": 3}}},
  {"name": "HD Webcam C270",
   "formats": [{"width": 320, "height": 240, "fourcc": "YUY2"}]}
]})";

void WindowTest::WriteCameras(const std::string& json)
{
    // Set before writing, so a later CreateWindow hands the backend this same path.
    camerasPath = dir.filePath(QStringLiteral("cameras.json")).toStdString();
    // The temporary file sits in the same folder, so the rename below stays within one file
    // system.
    const std::string temporary = WriteFile(dir, QStringLiteral("cameras.json.new"), json);
    // rename(2) replaces the file in one step: a stream checking for its camera meanwhile
    // never finds the file missing (QFile::rename would need the old one removed first).
    std::rename(temporary.c_str(), camerasPath.c_str());
}

void WindowTest::WriteTracedCameras(std::string json)
{
    // Replaces only the first "TRACE" (five characters). Without one, find returns npos and
    // std::string::replace throws std::out_of_range.
    json.replace(json.find("TRACE"), 5, tracePath);
    WriteCameras(json);
}

QStringList WindowTest::TakeTrace()
{
    // Reading and then deleting the file is what limits each call to the writes since the previous
    // one; a missing file gives an empty list.
    const QString text = QString::fromStdString(ReadFile(tracePath));
    QFile::remove(QString::fromStdString(tracePath));
    return text.split(u'\n', Qt::SkipEmptyParts);
}

TForm1Options WindowTest::DefaultOptions()
{
    TForm1Options options;
    // No delay when switching cameras and no pipe server, so tests neither wait nor open a socket
    // unless their options ask for it.
    options.CameraSwitchDelayMs = 0;
    options.StartPipeServer = false;
    return options;
}

TForm1& WindowTest::CreateWindow(TForm1Options options)
{
    // A test that never wrote a camera file still gets a path inside the temporary folder, and the
    // backend finds no file there.
    if (camerasPath.empty())
        camerasPath = dir.filePath(QStringLiteral("cameras.json")).toStdString();
    return CreateWindowOn(std::make_shared<simulated::Backend>(camerasPath), std::move(options));
}

TForm1& WindowTest::CreateWindowOn(std::shared_ptr<ICameraBackend> backend, TForm1Options options)
{
    // Settings and the per-camera file stay inside the test's folder.
    if (options.ConfigFolder.isEmpty())
        options.ConfigFolder = dir.filePath(QStringLiteral("config"));
    // Never the machine's own /etc/xdg.
    if (!options.SystemConfigFolders)
        options.SystemConfigFolders = QStringList{dir.filePath(QStringLiteral("xdg"))};
    // Snapshots too: nothing lands in the user's pictures.
    if (options.PicturesFolder.isEmpty())
        options.PicturesFolder = dir.filePath(QStringLiteral("Pictures"));
    if (options.ExecutablePath.isEmpty())
        options.ExecutablePath = dir.filePath(QStringLiteral("lensorva"));
    // The new window is built before the assignment destroys any earlier one held in form.
    form = std::make_unique<TForm1>(std::move(backend), std::move(options));
    return *form;
}

QStringList WindowTest::LogLines() const
{
    // Splits on every newline, so a trailing newline adds an empty last entry.
    return Widget<QPlainTextEdit>(*form, "Memo_log")->toPlainText().split(u'\n');
}

QStringList WindowTest::LoggedMessages() const
{
    // Static, so it is compiled once. The anchors drop lines with another tag or without the time
    // prefix; "12:03:44 [IPC] Camera opened" yields "Camera opened".
    static const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\[IPC\\] (.*)$"));
    QStringList messages;
    for (const QString& text : LogLines())
        if (const auto match = line.match(text); match.hasMatch())
            messages << match.captured(1);
    return messages;
}

QStringList WindowTest::CameraEntries() const
{
    QStringList entries;
    // The combo box is looked up by name on each pass; if it is missing, Widget throws.
    for (int i = 0; i < Widget<TCameraComboBox>(*form, "cbCamera")->count(); ++i)
        entries << Widget<TCameraComboBox>(*form, "cbCamera")->itemText(i);
    return entries;
}

QStringList WindowTest::FormatEntries() const
{
    QStringList entries;
    // Entries are read in list order, and each item's text is taken as shown.
    for (int i = 0; i < Widget<TFormatListBox>(*form, "lbDetail")->count(); ++i)
        entries << Widget<TFormatListBox>(*form, "lbDetail")->item(i)->text();
    return entries;
}

} // namespace lensorva::test
