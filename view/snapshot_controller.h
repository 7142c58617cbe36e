// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "view/folder_notice.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QFileDialog;
class QMenu;
class QStatusBar;
class QToolButton;
class QWidget;

namespace lensorva {

class ILogSink;
class IShownFrame;
class TViewImage;

struct SnapshotOptions {
    // Runs the save dialog; true when a name was chosen. Empty: modally.
    std::function<bool(QFileDialog&)> RunSaveDialog;
    // The pictures folder the snapshot folder is made in; empty: PicturesFolder().
    QString PicturesFolder;
    // The name of the camera whose picture is shown (names the proposed file).
    std::function<QString()> CameraName;
    // Opens a folder in the desktop's file manager; empty: QDesktopServices.
    std::function<void(const QUrl&)> OpenUrl;
};

// Saving the shown picture: through the save dialog, which proposes
// "<pictures>/Lensorva/<camera> <date time>.png", or at once into that folder
// (Save Image Now, Ctrl+Shift+S); a name without extension takes the chosen filter's
// format. After a save or a copy a notice in the status bar says what happened,
// with "Open Folder" after a save.
class SnapshotController : public QObject {
    Q_OBJECT
public:
    // `window` parents the dialog; `statusBar` shows the notices.
    SnapshotController(QWidget& window, TViewImage& image, IShownFrame& shown, ILogSink& log, QStatusBar& statusBar,
                       SnapshotOptions options);
    ~SnapshotController() override;

    // Adds "Save Image Now" to `menu`, before `before`.
    void AddItems(QMenu& menu, QAction* before);

    void SaveImage();
    void SaveImageNow();
    // The view copied a picture of `size` to the clipboard.
    void PictureCopied(QSize size);

    // The save dialog; null until it was first needed.
    QFileDialog* SavePictureDialog1() const { return FDialog; }
    // The folder the proposed names lie in.
    QString Folder() const;
    // The notice shown now, whole (empty: none).
    QString NoticeText() const;
    QToolButton* OpenFolderButton() const { return FNotice->OpenFolderButton(); }

private:
    QFileDialog& Dialog();
    // The picture to save; false (and the log line) when there is none.
    bool HavePicture();
    void Save(const QString& fileName);

    QWidget& FWindow;
    TViewImage& FImage;
    IShownFrame& FShown;
    ILogSink& FLog;
    SnapshotOptions FOptions;
    QFileDialog* FDialog = nullptr;  // a child of the window, made on first use
    FolderNotice* FNotice = nullptr; // in the status bar, shown for a while after each save or copy
};

} // namespace lensorva
