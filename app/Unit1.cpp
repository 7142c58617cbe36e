// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "about/about_controller.h"
#include "app/client_area.h"
#include "app/fonts.h"
#include "app/image_list.h"
#include "app/image_menu.h"
#include "app/log_memo.h"
#include "app/outer_size.h"
#include "app/pointer_position.h"
#include "app/side_panel.h"
#include "app/side_panel_control.h"
#include "app/side_panel_frame.h"
#include "app/status_bar.h"
#include "app/tag.h"
#include "app/wiring.h"
#include "camera/camera_combo_box.h"
#include "camera/control_panel_controller.h"
#include "camera/control_value_items.h"
#include "camera/format_list_box.h"
#include "camera/frame_rate_controller.h"
#include "camera/kept_values_controller.h"
#include "ipc/remote_control.h"
#include "platform/reported_errors.h"
#include "view/view_controller.h"
#include "view/view_image.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace lensorva {

namespace {

constexpr int kLeftColumnWidth = 292;
constexpr int kSidePanelDesignWidth = 590;
// The designed client area, status bar included (the menu bar lies above it).
constexpr QSize kDesignClientSize(1626, 1016);
// The slider rows take the side panel's top; the lists start just below the last
// row (the left column's row 9 ends at 709).
constexpr int kSideListsTop = 712;
// Smallest heights of the two lists, in lines, before the panel scrolls instead.
constexpr int kLogMinimumLines = 6;
constexpr int kParamsMinimumLines = 3;

} // namespace

TForm1::TForm1(std::shared_ptr<ICameraBackend> backend, TForm1Options options, QWidget* parent)
    : QMainWindow(parent), FBackend(std::move(backend)), FOptions(std::move(options))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lensorva"));
    // The window's designed hint "Focus" is not shown: a tooltip over the picture
    // and the empty background only gets in the way (the sliders keep theirs).
    setFont(ApplicationFont());
    CreateActionsAndMenus();
    CreateComponents();
    const TForm1Components& widgets = *this;
    FControllers = std::make_unique<Wiring>(*this, *this, *FBackend, FOptions, widgets, *FClientArea,
                                            [this] { LayoutClientArea(); });
    // On the panel, 50 pixels above the second column's "Auto", which the rows placed.
    BitBtn_Pin->setGeometry(Label2->x(), Label2->y() - 50, 34, 34);
    CreateSidePanelMotion();
    // The first window fits the screen's work area, frame included.
    const QSize designInner(kDesignClientSize.width(), kDesignClientSize.height() + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        FitToWorkArea(this, designInner, screen->availableGeometry());
    else
        resize(designInner);
    FormCreate();
}

TForm1::~TForm1()
{
    // A window destroyed without being closed still shuts its subsystems down.
    if (!FClosed)
        FormClose();
}

void TForm1::CreateActionsAndMenus()
{
    auto makeAction = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    Action_Enum = makeAction("Action_Enum", tr("Enum"));
    Action_Start = makeAction("Action_Start", QStringLiteral("Action_Start"));
    Action_Reset_to_Default = makeAction("Action_Reset_to_Default", tr("Reset_to_Default"));
    Action_ShowNativePropertyDialog = makeAction("Action_ShowNativePropertyDialog", tr("Camera Settings DialogBox"));
    Action_One_click_Pimple = makeAction("Action_One_click_Pimple", tr("One_click_Pimple (一鍵擠痘痘)"));
    connect(Action_Enum, &QAction::triggered, this, [this] { Action_EnumExecute(Action_Enum); });
    // Starting reaches the driver: whatever it throws is shown, never passed to Qt.
    connect(Action_Start, &QAction::triggered, this,
            [this] { RunReportingErrors(*this, [this] { Action_StartExecute(Action_Start); }); });
    connect(Action_Reset_to_Default, &QAction::triggered, this,
            [this] { Action_Reset_to_DefaultExecute(Action_Reset_to_Default); });
    connect(Action_ShowNativePropertyDialog, &QAction::triggered, this,
            [this] { Action_ShowNativePropertyDialogExecute(Action_ShowNativePropertyDialog); });
    connect(Action_One_click_Pimple, &QAction::triggered, this,
            [this] { Action_One_click_PimpleExecute(Action_One_click_Pimple); });

    // A menu item bound to an action shows its caption and runs it.
    auto itemFor = [&](QMenu* menu, const char* name, QAction* action) {
        auto* item = menu->addAction(action->text());
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, action, &QAction::trigger);
        return item;
    };
    auto separator = [](QMenu* menu, const char* name, int group = 0) {
        QAction* item = menu->addSeparator();
        item->setObjectName(QString::fromLatin1(name));
        if (group)
            item->setProperty("GroupIndex", group);
    };

    Device1 = menuBar()->addMenu(tr("&Device"));
    Device1->setObjectName(QStringLiteral("Device1"));
    Device2 = Device1->addAction(tr("&Enumlation"));
    Device2->setObjectName(QStringLiteral("Device2"));
    connect(Device2, &QAction::triggered, this, [this] { Device2Click(Device2); });
    Start1 = Device1->addAction(tr("&Start"));
    Start1->setObjectName(QStringLiteral("Start1"));
    ResettoDefault1 = itemFor(Device1, "ResettoDefault1", Action_Reset_to_Default);
    Start2 = Device1->addAction(tr("Sto&p"));
    Start2->setObjectName(QStringLiteral("Start2"));
    // The menu's Start and Stop do what the buttons of the same name do.
    connect(Start1, &QAction::triggered, Action_Start, &QAction::trigger);
    connect(Start2, &QAction::triggered, this, [this] { btnStopClick(Start2); });
    const ControlValueItems valueItems = AddControlValueItems(*Device1);
    KeepControlValues1 = valueItems.keep;
    ExportControlValues1 = valueItems.exportValues;
    ImportControlValues1 = valueItems.importValues;
    const KeeperItems keeperItems = AddKeeperItems(*Device1);
    HoldKeptValues1 = keeperItems.hold;
    KeepValuesInBackground1 = keeperItems.background;
    separator(Device1, "N1");
    Exit1 = Device1->addAction(tr("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(Exit1); });

    Image2 = menuBar()->addMenu(tr("Image"));
    Image2->setObjectName(QStringLiteral("Image2"));
    SaveImage1 = Image2->addAction(tr("Save Image"));
    SaveImage1->setObjectName(QStringLiteral("SaveImage1"));
    SaveImage1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(SaveImage1, &QAction::triggered, this, [this] { SaveImage1Click(SaveImage1); });
    CopyImagetoClipboard1 = Image2->addAction(tr("Copy Image to Clipboard"));
    CopyImagetoClipboard1->setObjectName(QStringLiteral("CopyImagetoClipboard1"));
    CopyImagetoClipboard1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(CopyImagetoClipboard1, &QAction::triggered, this,
            [this] { CopyImagetoClipboard1Click(CopyImagetoClipboard1); });
    separator(Image2, "N3", 1);
    ShowNativePropertyDialog1 = itemFor(Image2, "ShowNativePropertyDialog1", Action_ShowNativePropertyDialog);
    separator(Image2, "N2", 1);

    // The orientations and filters as processing's tables give them; Normal1 and NormalColor1 checked.
    const std::array<QAction*, 4> orientations = AddOrientationItems(*Image2);
    std::tie(Normal1, Mirror1, Upsidedown1, Rotate180) = std::tuple_cat(orientations);
    for (QAction* item : orientations)
        connect(item, &QAction::triggered, this, [this, item] { Normal1Click(item); });
    separator(Image2, "N4", 2);
    const std::array<QAction*, 6> filters = AddFilterItems(*Image2);
    std::tie(NormalColor1, GaussianBlur1, BilateralFilter1, Binarization1, EdgeEnhancements1, EdgeEnhancement1) =
        std::tuple_cat(filters);
    for (QAction* item : filters)
        connect(item, &QAction::triggered, this, [this, item] { NormalColor1Click(item); });
    separator(Image2, "N6", 3);
    N7 = itemFor(Image2, "N7", Action_One_click_Pimple);
    N7->setCheckable(true);
    N7->setToolTip(tr("一鍵擠痘痘"));
    N7->setStatusTip(tr("一鍵擠痘痘"));
    // Merge groups of the image menu: 1 for the commands, 2 orientation, 3 filters.
    for (QAction* item : {SaveImage1, CopyImagetoClipboard1, ShowNativePropertyDialog1})
        item->setProperty("GroupIndex", 1);
    N7->setProperty("GroupIndex", 3);

    Help1 = menuBar()->addMenu(tr("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Information1 = Help1->addAction(tr("Information"));
    Information1->setObjectName(QStringLiteral("Information1"));
    connect(Information1, &QAction::triggered, this, [this] { Information1Click(Information1); });
    separator(Help1, "N5");
    Help2 = Help1->addAction(tr("&About"));
    Help2->setObjectName(QStringLiteral("Help2"));
    connect(Help2, &QAction::triggered, this, [this] { Help2Click(Help2); });
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    Information1->setShortcut(QKeySequence(Qt::Key_F1));
}

void TForm1::CreateComponents()
{
    FClientArea = new TClientArea(this);
    FClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(FClientArea);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, FClientArea);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnEnum = button("btnEnum", Action_Enum->text());
    connect(btnEnum, &QPushButton::clicked, Action_Enum, &QAction::trigger);
    btnStart = button("btnStart", tr("Start"));
    connect(btnStart, &QPushButton::clicked, Action_Start, &QAction::trigger);
    btnStop = button("btnStop", tr("Stop"));
    Button1 = button("Button1", tr("DialogBox"));
    connect(Button1, &QPushButton::clicked, Action_ShowNativePropertyDialog, &QAction::trigger);

    cbCamera = new TCameraComboBox(FClientArea);
    cbCamera->setObjectName(QStringLiteral("cbCamera"));
    // What the list shows while no camera is chosen.
    cbCamera->setPlaceholderText(tr("cbCamera"));

    lbDetail = new TFormatListBox(FClientArea);
    lbDetail->setObjectName(QStringLiteral("lbDetail"));

    ScrollBox1 = new QScrollArea(FClientArea);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    image1 = new TViewImage;
    image1->setObjectName(QStringLiteral("image1"));
    ScrollBox1->setWidget(image1);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);

    CreateSidePanel();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
}

void TForm1::CreateSidePanelMotion()
{
    tmrAnimate = new QTimer(this);
    tmrAnimate->setObjectName(QStringLiteral("tmrAnimate"));
    tmrAnimate->setInterval(SidePanelTickMs);
    FPointer = new TPointerPosition(this);
    FSidePanel = new TSidePanelControl(this, FSideScroll, pnlSide, tmrAnimate);
    FPointer->SetOnEvent([this] { FSidePanel->Wake(); });
    connect(tmrAnimate, &QTimer::timeout, this, &TForm1::tmrAnimateTimer);
    FClientArea->OnResize = [this] { LayoutClientArea(); };
}

void TForm1::CreateSidePanel()
{
    // The panel scrolls when the window is too short for its rows and lists.
    FSideScroll = new QScrollArea(FClientArea);
    FSideScroll->setObjectName(QStringLiteral("SideScroll"));
    FSideScroll->setFrameShape(QFrame::NoFrame);
    FSideScroll->setWidgetResizable(false);
    FSideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FSideScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* panel = new TSidePanelFrame;
    panel->OnResize = [this] { PlaceSidePanel(); };
    pnlSide = panel;
    pnlSide->setObjectName(QStringLiteral("pnlSide"));
    pnlSide->setAutoFillBackground(true);
    QPalette palette = pnlSide->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Light));
    pnlSide->setPalette(palette);
    pnlSide->setFrameShape(QFrame::StyledPanel);
    pnlSide->setLineWidth(4);

    Label1 = new QLabel(tr("Auto"), pnlSide);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(tr("Auto"), pnlSide);
    Label2->setObjectName(QStringLiteral("Label2"));
    BitBtn_Pin = new QToolButton(pnlSide);
    BitBtn_Pin->setObjectName(QStringLiteral("BitBtn_Pin"));
    BitBtn_Pin->setIcon(ImageList1Icon(5));
    BitBtn_Pin->setIconSize(QSize(24, 24));
    BitBtn_Pin->setToolTip(tr("Pin the panel open"));
    SetTag(BitBtn_Pin, 0);
    connect(BitBtn_Pin, &QToolButton::clicked, this, [this] { BitBtn_PinClick(BitBtn_Pin); });

    // The rows of the control panel sit at fixed positions above; the parameter
    // list, the log and the reset button fill the panel below them.
    auto* layout = new QVBoxLayout(pnlSide);
    layout->setContentsMargins(4, kSideListsTop, 4, 4);
    layout->setSpacing(2);
    Splitter1 = new QSplitter(Qt::Vertical, pnlSide);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    lbParams = new QListWidget(Splitter1);
    lbParams->setObjectName(QStringLiteral("lbParams"));
    lbParams->setFont(ListingFont());
    FLogMemo = new TLogMemo(Splitter1);
    Memo_log = FLogMemo;
    Memo_log->setObjectName(QStringLiteral("Memo_log"));
    Memo_log->setFont(ListingFont());
    Memo_log->setReadOnly(true);
    Memo_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_log->setPlainText(QStringLiteral("Memo_log"));
    // Each list keeps a few readable lines; below that the panel scrolls.
    const int lineHeight = QFontMetrics(ListingFont()).lineSpacing();
    const int logChrome = 2 * Memo_log->frameWidth() + Memo_log->horizontalScrollBar()->sizeHint().height() +
                          2 * static_cast<int>(Memo_log->document()->documentMargin());
    Memo_log->setMinimumHeight(kLogMinimumLines * lineHeight + logChrome);
    lbParams->setMinimumHeight(kParamsMinimumLines * (lineHeight + 4) + 2 * lbParams->frameWidth());
    Splitter1->addWidget(lbParams);
    Splitter1->addWidget(Memo_log);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    Button2 = new QPushButton(Action_Reset_to_Default->text(), pnlSide);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button2, &QPushButton::clicked, Action_Reset_to_Default, &QAction::trigger);
    layout->addWidget(Button2, 0, Qt::AlignRight);
    pnlSide->setGeometry(0, 0, kSidePanelDesignWidth, 1000);
    FSideScroll->setWidget(pnlSide);
    // Scrolling the panel can bring the log into view: show what waited for that.
    connect(FSideScroll->verticalScrollBar(), &QScrollBar::valueChanged, FLogMemo, &TLogMemo::RevealPendingLines);
}

void TForm1::LayoutClientArea()
{
    const int height = FClientArea->height();
    // Two rows of two buttons above the camera list.
    const int buttonWidth = (kLeftColumnWidth - 4) / 2;
    QPushButton* buttons[] = {btnEnum, btnStart, btnStop, Button1};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setGeometry((i % 2) * (buttonWidth + 4), 4 + (i / 2) * 38, buttonWidth, 34);
    cbCamera->setGeometry(0, 82, kLeftColumnWidth, 32);
    // The frame rate's row at the foot of the format list.
    constexpr int kFrameRateRow = 30;
    lbDetail->setGeometry(0, 120, kLeftColumnWidth, std::max(0, height - 120 - kFrameRateRow - 4));
    if (FControllers)
        FControllers->FrameRates().Place(
            QRect(0, lbDetail->y() + lbDetail->height() + 4, kLeftColumnWidth, kFrameRateRow));
    PlaceSidePanel();
    FSideScroll->raise();
}

void TForm1::PlaceSidePanel()
{
    // The panel is as tall as the client area, or as tall as its rows and the
    // lists' minimums need; the scroll area around it shows a bar in that case.
    const int clientHeight = FClientArea->height();
    const int contentHeight = std::max(clientHeight, pnlSide->minimumSizeHint().height());
    if (pnlSide->height() != contentHeight)
        pnlSide->resize(pnlSide->width(), contentHeight);
    const int bar = contentHeight > clientHeight ? FSideScroll->verticalScrollBar()->sizeHint().width() : 0;
    const int width = pnlSide->width() > 0 ? pnlSide->width() + bar : 0;
    FSideScroll->setGeometry(0, 0, width, clientHeight);
    if (FSidePanel)
        FSidePanel->FollowWidth(width);
    PlaceScrollBox();
    FLogMemo->RevealPendingLines();
}

void TForm1::PlaceScrollBox()
{
    // The left edge follows the panel; the right edge stays at the window's, so the
    // view and its scroll bar never leave the window while the panel is open. A view
    // on the whole screen is placed there, not here.
    if (ScrollBox1->parentWidget() != FClientArea)
        return;
    const int left = std::max(lbDetail->x() + lbDetail->width() + 10, FSideScroll->x() + FSideScroll->width() + 10);
    ScrollBox1->setGeometry(left, 0, std::max(0, FClientArea->width() - left), FClientArea->height());
}

void TForm1::FormCreate()
{
    RegisterUSBNotification();
    ScrollBox1->setGeometry(lbDetail->x() + lbDetail->width() + 10, ScrollBox1->y(),
                            std::max(0, FClientArea->width() - (lbDetail->x() + lbDetail->width() + 10)),
                            ScrollBox1->height());
    FControllers->View().Start();
    FSideScroll->raise();
    tmrAnimate->start();
    FControllers->ControlPanel().LoadSettings();
    Action_EnumExecute(this);
    LoadSettings();
    FControllers->Remote().Start();
    PlaceScrollBox();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!FClosed)
        FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    FClosed = true;
    SaveSettings();
    FControllers->ControlPanel().KeptValues().FlushControlValues();
    btnStopClick(nullptr);
    FControllers->Camera().CloseDeviceNotification();
    tmrAnimate->stop();
    // The server hands requests to this window; it must not outlive it.
    FControllers->Remote().Stop();
}

void TForm1::Exit1Click(QObject*)
{
    close();
}

void TForm1::ShowMessage(const QString& Text)
{
    if (FOptions.ShowMessage) {
        FOptions.ShowMessage(Text);
        return;
    }
    // Above whatever dialog is open (one may stay on top), else above this window.
    QWidget* owner = QApplication::activeModalWidget();
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), Text, QMessageBox::Ok, owner ? owner : this);
    box.exec();
}

void TForm1::AddLog(const QString& Msg)
{
    FLogMemo->AppendShownLine(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" [IPC] ") +
                              Msg);
}

void TForm1::AppendRawLog(const QString& Line)
{
    // Keep the operator's scroll position: only AddLog brings the newest line into view.
    FLogMemo->AppendRawLine(Line);
}

void TForm1::Information1Click(QObject*)
{
    FControllers->About().OpenUserGuide();
}

void TForm1::Help2Click(QObject*)
{
    FControllers->About().ShowAboutBoxReportingErrors();
}

} // namespace lensorva
