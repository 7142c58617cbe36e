// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator sees of the window's layout: the status bar, the log, the
// view beside the side panel, the control rows and the fonts.
#include "app/fonts.h"
#include "app/log_memo.h"
#include "app/status_bar.h"
#include "app/tag.h"
#include "camera/camera_combo_box.h"
#include "camera/format_list_box.h"
#include "support/event_pump.h"
#include "support/window_fixture.h"
#include "support/window_widgets.h"
#include "view/pixel_readout.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

namespace lensorva::test {
namespace {

// Every window here loads kTwoCameras, written in SetUp before each test body runs.
class DesktopLayoutTest : public WindowTest {
protected:
    void SetUp() override { WriteCameras(kTwoCameras); }

    // Waits until the window is exposed, so the geometries the tests read are laid out.
    TForm1& ShownWindow(QSize size = QSize(1600, 1000))
    {
        TForm1& window = CreateWindow();
        // QSize() is invalid, so passing it keeps the window's own first size.
        if (size.isValid())
            window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }
    // Pins the panel (the animation stops) and gives it a width.
    static void PinPanelAt(TForm1& window, int width)
    {
        // Tag 0 means unpinned. Clicking only then keeps an already pinned panel from being
        // unpinned again.
        if (Tag(Widget<QToolButton>(window, "BitBtn_Pin")) == 0)
            window.BitBtn_PinClick(Widget<QToolButton>(window, "BitBtn_Pin"));
        Widget<QFrame>(window, "pnlSide")->resize(width, Widget<QFrame>(window, "pnlSide")->height());
        // Lets the layout apply the new width before the caller reads geometries.
        QCoreApplication::processEvents();
    }
    // The window's log as the controllers write to it (raw lines are not the window's own calls).
    static ILogSink& LogOf(TForm1& window) { return window; }
    // Memo_log is reached as TLogMemo for PendingLineCount and FlushPendingLines.
    static TLogMemo& Log(TForm1& window)
    {
        return *qobject_cast<TLogMemo*>(Widget<QPlainTextEdit>(window, "Memo_log"));
    }
};

TEST_F(DesktopLayoutTest, TheLastStatusSectionTakesTheRestOfTheBar)
{
    TForm1& window = ShownWindow();
    const int readout = Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(0);
    // A four-digit point with white is used as the widest read-out text.
    const QString widestReadout = PixelReadoutText(QPoint(8888, 8888), qRgb(255, 255, 255));
    EXPECT_GE(readout, 100) << "never narrower than designed";
    EXPECT_GE(readout, Widget<TStatusBar>(window, "StatusBar1")->fontMetrics().horizontalAdvance(widestReadout))
        << "the pixel read-out with its colour is readable whole";
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(1), 100);
    const QString feedback = QStringLiteral("CameraControl, CameraControl_Exposure , value: -5");
    Widget<TStatusBar>(window, "StatusBar1")->SetPanelText(2, feedback);
    QCoreApplication::processEvents();
    // The room left after the first two panels.
    const int room = window.width() - readout - 100;
    EXPECT_GT(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(2), room / 2) << "the rest of a 1600-pixel bar";
    EXPECT_GE(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(2),
              Widget<TStatusBar>(window, "StatusBar1")->fontMetrics().horizontalAdvance(feedback))
        << "the control feedback is readable whole";

    // Shrinking the window must not squeeze the first two panels.
    window.resize(400, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(0), readout) << "the first two keep their widths";
    EXPECT_EQ(Widget<TStatusBar>(window, "StatusBar1")->PanelWidth(1), 100);
}

TEST_F(DesktopLayoutTest, TheViewKeepsTheWindowsRightEdgeBesideThePanel)
{
    TForm1& window = ShownWindow();
    const QWidget* client = window.centralWidget();
    const auto* sideScroll = window.findChild<QScrollArea*>(QStringLiteral("SideScroll"));
    ASSERT_TRUE(sideScroll);
    // Closed, middle and wide panel widths.
    for (const int width : {0, 300, 600}) {
        SCOPED_TRACE(width);
        PinPanelAt(window, width);
        const QRect view = Widget<QScrollArea>(window, "ScrollBox1")->geometry();
        EXPECT_EQ(view.right(), client->width() - 1) << "the right edge stays at the window's";
        // One past the scroll area's right edge.
        const int panelRight = sideScroll->geometry().right() + 1;
        EXPECT_GE(panelRight, Widget<QFrame>(window, "pnlSide")->width());
        // The view starts 10 pixels past whichever lies further right: the format list or the
        // panel.
        EXPECT_EQ(view.left(),
                  std::max(Widget<TFormatListBox>(window, "lbDetail")->geometry().right() + 1 + 10, panelRight + 10));
        EXPECT_EQ(view.height(), client->height());
    }
}

TEST_F(DesktopLayoutTest, TheListsKeepReadableHeightsAndTheShortPanelScrolls)
{
    // The first window on a 1920x1080 screen: no scrolling, and the log shows at least six lines.
    // Every row shown, unsupported ones too: the panel at its tallest.
    TForm1& window = ShownWindow(QSize());
    // Unsupported rows shown make the panel as tall as it gets.
    Widget<QCheckBox>(window, "ShowUnsupportedControls")->setChecked(true);
    PinPanelAt(window, 600);
    const auto* sideScroll = window.findChild<QScrollArea*>(QStringLiteral("SideScroll"));
    ASSERT_TRUE(sideScroll);
    const int line = Widget<QPlainTextEdit>(window, "Memo_log")->fontMetrics().lineSpacing();
    EXPECT_GE(Widget<QPlainTextEdit>(window, "Memo_log")->viewport()->height(), 6 * line);
    EXPECT_GE(Widget<QListWidget>(window, "lbParams")->height(), 3 * line);
    // When the panel fits, it is exactly the client height.
    EXPECT_EQ(Widget<QFrame>(window, "pnlSide")->height(), window.centralWidget()->height())
        << "lists " << Widget<QListWidget>(window, "lbParams")->height() << " + "
        << Widget<QPlainTextEdit>(window, "Memo_log")->height() << ", least "
        << Widget<QFrame>(window, "pnlSide")->minimumSizeHint().height() << ", line " << line;
    EXPECT_FALSE(sideScroll->verticalScrollBar()->isVisible());
    // 80 + 66 * 9 = 674, the same place as with no camera.
    EXPECT_EQ(VideoProcAmpSlider(window, 9)->y(), 80 + 66 * 9) << "the rows keep their places";

    // Too short: the lists keep their minimums and the panel scrolls.
    window.resize(1600, 700);
    QCoreApplication::processEvents();
    EXPECT_GE(Widget<QPlainTextEdit>(window, "Memo_log")->viewport()->height(), 6 * line);
    EXPECT_GT(Widget<QFrame>(window, "pnlSide")->height(), window.centralWidget()->height());
    EXPECT_TRUE(sideScroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(VideoProcAmpSlider(window, 9)->y(), 80 + 66 * 9);

    // A line logged while the log is scrolled out of view shows once it is scrolled in.
    QScrollBar* panelBar = sideScroll->verticalScrollBar();
    // Scrolls to the panel's top.
    panelBar->setValue(0);
    window.AddLog(QStringLiteral("while scrolled away"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Log(window).PendingLineCount(), 1);
    // Scrolling to the bottom shows the waiting line.
    panelBar->setValue(panelBar->maximum());
    EXPECT_EQ(Log(window).PendingLineCount(), 0);
    // AddLog lines end with " [IPC] " and the text.
    EXPECT_TRUE(LogLines().last().endsWith(QStringLiteral(" [IPC] while scrolled away")));
}

TEST_F(DesktopLayoutTest, AddLogShowsTheNewestLineFromItsFirstCharacter)
{
    TForm1& window = ShownWindow();
    PinPanelAt(window, 600);
    TLogMemo& log = Log(window);
    const QString wide = QStringLiteral("x").repeated(400);
    // 100 lines of 400 characters make both scroll bars live.
    for (int i = 0; i < 100; ++i)
        LogOf(window).AppendRawLog(wide);
    log.FlushPendingLines();
    QScrollBar* vertical = log.verticalScrollBar();
    QScrollBar* horizontal = log.horizontalScrollBar();
    ASSERT_GT(horizontal->maximum(), 0);

    // Scrolled right and to the top, so AddLog must move both back.
    horizontal->setValue(horizontal->maximum());
    vertical->setValue(0);
    window.AddLog(QStringLiteral("Brightness ") + wide);
    log.FlushPendingLines();
    EXPECT_EQ(horizontal->value(), 0) << "the time at the start of the line is visible";
    EXPECT_EQ(vertical->value(), vertical->maximum()) << "scrolled down to the newest line";
    EXPECT_EQ(log.textCursor().position(), log.document()->lastBlock().position())
        << "the caret at the start of the new last line";

    // Raw lines keep whatever the operator scrolled to.
    vertical->setValue(3);
    horizontal->setValue(50);
    LogOf(window).AppendRawLog(wide);
    log.FlushPendingLines();
    EXPECT_EQ(vertical->value(), 3);
    EXPECT_EQ(horizontal->value(), 50);
}

TEST_F(DesktopLayoutTest, AnUnseenLogWaitsAndOnePassGoesInAsOneEdit)
{
    TForm1& window = ShownWindow();
    // A width of 0 leaves the log unseen.
    PinPanelAt(window, 0);
    TLogMemo& log = Log(window);
    // The block count before any line is added.
    const int blocks = log.document()->blockCount();

    window.AddLog(QStringLiteral("first"));
    LogOf(window).AppendRawLog(QStringLiteral("second"));
    window.AddLog(QStringLiteral("third"));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.document()->blockCount(), blocks) << "nothing laid out while the panel is closed";
    EXPECT_EQ(log.PendingLineCount(), 3);

    int edits = 0;
    // Counts document edits.
    QObject::connect(log.document(), &QTextDocument::contentsChange, &log, [&edits] { ++edits; });
    PinPanelAt(window, 600);
    EXPECT_EQ(log.PendingLineCount(), 0) << "opening the panel shows the waiting lines";
    const QStringList lines = LogLines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[lines.size() - 3].endsWith(QStringLiteral(" [IPC] first")));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("second"));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" [IPC] third")));
    EXPECT_EQ(edits, 1) << "the waiting lines went in as one edit";

    // While the log can be seen, the lines of one pass still go in together.
    edits = 0;
    window.AddLog(QStringLiteral("IPC In: {}"));
    window.AddLog(QStringLiteral("IPC Out: {}"));
    // PumpUntil runs events until both lines are laid out.
    EXPECT_TRUE(PumpUntil([&] { return log.PendingLineCount() == 0; }));
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(LogLines().last().endsWith(QStringLiteral(" [IPC] IPC Out: {}")));
}

TEST_F(DesktopLayoutTest, TheLogKeepsTheNewestLinesOnly)
{
    TForm1& window = CreateWindow();
    // 50 lines over the limit, plus one AddLog line.
    const int total = TLogMemo::MaximumLines + 50;
    for (int i = 0; i < total; ++i)
        LogOf(window).AppendRawLog(QStringLiteral("line %1").arg(i));
    window.AddLog(QStringLiteral("newest"));
    const QStringList lines = LogLines();
    EXPECT_EQ(lines.size(), TLogMemo::MaximumLines);
    // total + 1 lines are added and MaximumLines are kept, so the first kept raw line is number
    // 51.
    EXPECT_EQ(lines.first(), QStringLiteral("line %1").arg(total + 1 - TLogMemo::MaximumLines))
        << "the oldest lines went first, \"Memo_log\" among them";
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("line %1").arg(total - 1));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" [IPC] newest")));
}

TEST_F(DesktopLayoutTest, AnUnsupportedRowIsGreyedWhole)
{
    // The first camera offers Brightness (manual only) and Focus (auto and manual).
    TForm1& window = CreateWindow();
    struct Row {
        QSlider* slider;
        QCheckBox* box;
        QLabel* label;
        bool supported, autoBox;
        const char* what;
    };
    const Row rows[] = {
        {VideoProcAmpSlider(window, 0), VideoProcAmpBox(window, 0), VideoProcAmpLabel(window, 0), true, false,
         "Brightness: manual only"},
        {VideoProcAmpSlider(window, 1), VideoProcAmpBox(window, 1), VideoProcAmpLabel(window, 1), false, false,
         "Contrast: not supported"},
        {CameraControlSlider(window, 6), CameraControlBox(window, 6), CameraControlLabel(window, 6), true, true,
         "Focus: both modes"},
        {CameraControlSlider(window, 0), CameraControlBox(window, 0), CameraControlLabel(window, 0), false, false,
         "Pan: not supported"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.slider->isEnabled(), row.supported);
        EXPECT_EQ(row.label->isEnabled(), row.supported);
        // The box is enabled only where auto is offered.
        EXPECT_EQ(row.box->isEnabled(), row.autoBox);
    }

    // A row that becomes supported again looks enabled again.
    VideoProcAmpLabel(window, 1)->setEnabled(false);
    VideoProcAmpSlider(window, 1)->setEnabled(true);
    // The label follows its slider's enabled state, overriding the label's own disable just
    // before.
    EXPECT_TRUE(VideoProcAmpLabel(window, 1)->isEnabled());
}

TEST_F(DesktopLayoutTest, NoWindowHintOverThePicture)
{
    TForm1& window = CreateWindow();
    // The window, its client area, the scroll area and its viewport must all be free of hints.
    for (const QWidget* widget : {static_cast<QWidget*>(&window), window.centralWidget(),
                                  static_cast<QWidget*>(Widget<QScrollArea>(window, "ScrollBox1")),
                                  Widget<QScrollArea>(window, "ScrollBox1")->viewport()})
        EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
    EXPECT_EQ(VideoProcAmpSlider(window, 1)->toolTip(), QStringLiteral("VideoProcAmp_Contrast"))
        << "the sliders keep their hints";
}

TEST_F(DesktopLayoutTest, OneFontDrawsChineseAndTheDesignedTextsFit)
{
    TForm1& window = CreateWindow();
    EXPECT_EQ(window.font(), ApplicationFont());
    // A line holding Chinese is as tall as a Latin one: the font draws both itself.
    const auto lineHeight = [](const QFont& font, const QString& text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        const qreal height = layout.createLine().height();
        layout.endLayout();
        return height;
    };
    const QString chinese = QStringLiteral("One_click_Pimple (一鍵擠痘痘)");
    for (const QFont& font : {ApplicationFont(), ListingFont()}) {
        SCOPED_TRACE(font.family().toStdString());
        // The check asks whether the glyph is in the font itself.
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'擠'));
        EXPECT_EQ(lineHeight(font, chinese), lineHeight(font, QStringLiteral("Brightness")));
    }

    // The longest usual format item fits the format list beside its scroll bar.
    const QString item = QStringLiteral("Res: 1920x1080 | Format: MJPG ");
    // 292 is the list's designed width, less both frame sides, the scroll bar and 8 pixels.
    const int room = 292 - 2 * Widget<TFormatListBox>(window, "lbDetail")->frameWidth() -
                     Widget<TFormatListBox>(window, "lbDetail")->verticalScrollBar()->sizeHint().width() - 8;
    EXPECT_LE(Widget<TFormatListBox>(window, "lbDetail")->fontMetrics().horizontalAdvance(item), room);
    // The longest control name fits its 240-pixel label.
    EXPECT_LE(VideoProcAmpLabel(window, 8)->fontMetrics().horizontalAdvance(QStringLiteral("BacklightCompensation")),
              240);
}

} // namespace
} // namespace lensorva::test
