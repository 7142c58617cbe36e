// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Unit1.h"
#include "platform/simulated/simulated_backend.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lensorva::test {

// Two cameras with distinct formats and controls; tests write their own when they need others.
extern const char* const kTwoCameras;

// A main window on simulated cameras described by a temporary file.
class WindowTest : public testing::Test {
protected:
    // Writes the camera file (replacing it atomically, like an editor would).
    void WriteCameras(const std::string& json);
    // The same for a file whose "TRACE" placeholder names `tracePath`, where the
    // simulated cameras record every device write.
    void WriteTracedCameras(std::string json);
    // The device writes recorded since the last call.
    QStringList TakeTrace();
    // Builds the window; the camera file must exist (or be absent on purpose).
    TForm1& CreateWindow(TForm1Options options = DefaultOptions());
    // The same on another backend (the fake kernel's V4L2, say).
    TForm1& CreateWindowOn(std::shared_ptr<ICameraBackend> backend, TForm1Options options = DefaultOptions());
    static TForm1Options DefaultOptions();

    // The log's lines, the first being "Memo_log".
    QStringList LogLines() const;
    // The message part of AddLog lines ("hh:mm:ss [IPC] message").
    QStringList LoggedMessages() const;
    QStringList CameraEntries() const;
    QStringList FormatEntries() const;

    QTemporaryDir dir;
    std::string camerasPath;
    std::string tracePath = dir.filePath(QStringLiteral("trace.log")).toStdString();
    std::unique_ptr<TForm1> form;
};

} // namespace lensorva::test
