// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;

namespace lensorva {

class TCameraComboBox;
class TFormatListBox;
class TStatusBar;
class TViewImage;

// The main window's components under their designed names (also their object names,
// by which tests and the log know them). The window creates them and hands them to
// the feature controllers; nothing outside the window reads them from here.
struct TForm1Components {
    QPushButton* btnEnum = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* Button1 = nullptr;
    TCameraComboBox* cbCamera = nullptr;
    TFormatListBox* lbDetail = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TViewImage* image1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QFrame* pnlSide = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QListWidget* lbParams = nullptr;
    QPlainTextEdit* Memo_log = nullptr;
    QPushButton* Button2 = nullptr;
    QToolButton* BitBtn_Pin = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* tmrAnimate = nullptr;

    // Actions of the action list.
    QAction* Action_Enum = nullptr;
    QAction* Action_Start = nullptr;
    QAction* Action_Reset_to_Default = nullptr;
    QAction* Action_ShowNativePropertyDialog = nullptr;
    QAction* Action_One_click_Pimple = nullptr;

    // Menus and their items.
    QMenu* Device1 = nullptr;
    QAction* Device2 = nullptr;
    QAction* Start1 = nullptr;
    QAction* ResettoDefault1 = nullptr;
    QAction* Start2 = nullptr;
    QAction* KeepControlValues1 = nullptr;
    QAction* ExportControlValues1 = nullptr;
    QAction* ImportControlValues1 = nullptr;
    QAction* HoldKeptValues1 = nullptr;
    QAction* KeepValuesInBackground1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Image2 = nullptr;
    QAction* SaveImage1 = nullptr;
    QAction* CopyImagetoClipboard1 = nullptr;
    QAction* ShowNativePropertyDialog1 = nullptr;
    QAction* Normal1 = nullptr;
    QAction* Mirror1 = nullptr;
    QAction* Upsidedown1 = nullptr;
    QAction* Rotate180 = nullptr;
    QAction* NormalColor1 = nullptr;
    QAction* GaussianBlur1 = nullptr;
    QAction* BilateralFilter1 = nullptr;
    QAction* Binarization1 = nullptr;
    QAction* EdgeEnhancements1 = nullptr;
    QAction* EdgeEnhancement1 = nullptr;
    QAction* N7 = nullptr;

    QMenu* Help1 = nullptr;
    QAction* Information1 = nullptr;
    QAction* Help2 = nullptr;
    // Where the side panel's animation is heading.
    int SideTargetWidth = 0;
};

} // namespace lensorva
