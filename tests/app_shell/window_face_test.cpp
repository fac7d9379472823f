// The window as the operator sees it, offscreen: the competitor panel readable at every size, header
// font size and scale; the window placed where it was left and never off or larger than the screen; the
// captions of every shipped language whole at the design size; Qt's own buttons in that language.
// The whole program is run again at a scale factor of 2 (a child process of this test program).

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/competitor_panel.h"
#include "app_shell/control_fit.h"
#include "app_shell/font_when_shown.h"
#include "app_shell/list_status.h"
#include "app_shell/results_window.h"
#include "app_shell/window_placement.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "shell_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <memory>
#include <optional>

namespace key = vireth::settings;

namespace {

// One pass is not enough because handling an event can post another, as a resize can lead to a new
// layout. Five passes let such chains run out. Nothing here waits for time to pass, so a timer
// that is not yet due stays pending.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The fixture holds one window at a time, with message boxes and file dialogs caught by recorders,
// so a test can run through without an operator. Settings are written with Store before the window
// is built. Tests that need several windows pair Start with Close.
class WindowFace : public shell_test::Isolated {
protected:
    // The recorders stand before a test builds its window, so that a box raised during the start
    // is caught as well. The port is stored as 0 so that the start does not depend on a device.
    void SetUp() override {
        Isolated::SetUp();
        boxes = std::make_unique<vireth::MessageBoxRecorder>();
        dialogs = std::make_unique<vireth::FileDialogRecorder>();
        Store(key::ComPort, 0);
    }
    // The reverse of SetUp: the window goes first, while the recorders and the settings it may
    // still use exist, and the base class cleans up last.
    void TearDown() override {
        form.reset();
        dialogs.reset();
        boxes.reset();
        Isolated::TearDown();
    }
    // The language file is stored first because the window takes it from the settings while it
    // starts. The returned reference is valid until Close or the next Start. Call Close before
    // starting again: make_unique would otherwise build the second window while the first still
    // exists, and destroy the first only afterwards.
    TForm1 &Start(const QString &languageFile = QString()) {
        Store(key::LanguageFile, languageFile);
        form = std::make_unique<TForm1>();
        form->show();
        Settle();
        return *form;
    }
    // Closing comes before destroying because a plain reset sends no close event. The placement
    // tests read the stored bounds and state right after this call.
    void Close() {
        form->close();
        form.reset();
    }

    std::unique_ptr<vireth::MessageBoxRecorder> boxes;
    std::unique_ptr<vireth::FileDialogRecorder> dialogs;
    // Declared after the recorders, so it would also be destroyed before them if TearDown had not
    // already released it.
    std::unique_ptr<TForm1> form;
};

// The primary screen without task bars and the like, in device-independent pixels: at a scale
// factor of 2 the same screen gives half the numbers, so tests derive their sizes from it instead
// of fixing them.
QRect Available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Caption and value alternate. The checks below cover just the labels named here, so a label added
// to the panel has to be added to this list too.
QList<QLabel *> PanelLabels(const TForm1 &f) {
    return {f.StNrL, f.StartNumberL, f.RgL, f.RankL, f.CompL, f.CompetitorL,
            f.SnL, f.TimeL, f.PtL, f.PointsL, f.HL, f.HorseL};
}

// Every label inside the panel, none over another, every value's text whole in its label (the two
// names may end in an ellipsis instead, but stay inside their room).
void ExpectReadablePanel(const TForm1 &f) {
    const QList<QLabel *> labels = PanelLabels(f);
    // The panel in its own coordinates, starting at 0,0, because the geometry of a child widget is
    // relative to its parent.
    const QRect panel(QPoint(0, 0), f.CompInfoGB->size());
    for (int i = 0; i < labels.size(); ++i) {
        const QLabel *l = labels[i];
        const std::string name = l->objectName().toStdString();
        EXPECT_TRUE(panel.contains(l->geometry())) << name << " leaves the panel";
        EXPECT_GE(l->height(), l->fontMetrics().height()) << name << " cuts its text's height";
        // The two names are excused from the width check alone; they must still stay inside the
        // panel, have the height of their font and overlap no other label.
        const bool eliding = l == f.CompetitorL || l == f.HorseL;
        if (!eliding) {
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                << name << ": " << l->text().toStdString();
        }
        // Starting at i + 1 compares each pair once. Labels that merely touch pass: one covering
        // pixels 0 to 9 and one starting at 10 share no pixel.
        for (int j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(l->geometry().intersects(labels[j]->geometry()))
                << name << " overlaps " << labels[j]->objectName().toStdString();
    }
    // Uses y plus height because QRect::bottom() is one less: a panel at 0 with height 80 ends at
    // row 79, and a sheet starting at 80 is just right.
    EXPECT_LE(f.CompInfoGB->y() + f.CompInfoGB->height(), f.DataView->y()) << "the sheet starts below the panel";
}

TEST_F(WindowFace, PanelIsReadableAtEverySizeAndHeaderSize) {
    enum class Size { Stored, Maximized };
    struct Case {
        int header;
        Size size;
    };
    // Both window sizes for each header size, since a large header needs the most height and the
    // stored size offers the least width.
    const Case cases[] = {{16, Size::Stored}, {20, Size::Stored}, {30, Size::Stored},
                          {16, Size::Maximized}, {20, Size::Maximized}, {30, Size::Maximized}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << c.header << (c.size == Size::Maximized ? " maximized" : ""));
        // Must precede Start: the header size is taken from the settings when the window is built.
        Store(key::FontSizeOfHeader, c.header);
        // The stored size is the design size: no resize reaches the window after it is shown.
        TForm1 &f = Start();
        if (c.size == Size::Maximized) {
            f.showMaximized();
            Settle();
        }
        // Checked once with the texts of a fresh window and again below with wide ones, so that a
        // layout that holds for just one of the two is noticed.
        ExpectReadablePanel(f);
        // The widest values the board gives, and names longer than any panel.
        f.StartNumberL->setText(QStringLiteral("1234"));
        f.RankL->setText(QStringLiteral("123."));
        f.TimeL->setText(QStringLiteral("000056,33"));
        f.PointsL->setText(QStringLiteral("12,25"));
        // Sixty characters four times over, so that the name exceeds even the maximized panel and
        // the shortening checked below has to happen.
        const QString rider =
            QStringLiteral("Alexandra Wilhelmina von Hohenberg-Sternfeld zu Altenkirchen").repeated(4);
        f.CompetitorL->setText(rider);
        f.HorseL->setText(QStringLiteral("Quintessence de la Vallee du Loir Z Champion of Champions"));
        Settle();
        ExpectReadablePanel(f);
        // The label keeps the full string and shortens what it paints, so code that reads text()
        // still gets the whole name.
        EXPECT_EQ(f.CompetitorL->text(), rider) << "the name itself is kept whole";
        EXPECT_LT(f.CompetitorL->width(), f.CompetitorL->fontMetrics().horizontalAdvance(rider))
            << "the name is shortened on screen";
        EXPECT_EQ(f.CompInfoGB->width(), f.MainSheet->width() + 1) << "the panel spans the page";
        Close();
    }
}

TEST_F(WindowFace, PanelKeepsTheSpecifiedRowsWhereTheFontsFitThem) {
    // Rows at 0.8, 2 and 3.3 times the header size (truncated), and the right column at 11/20 of the
    // panel's width; a row whose font is taller than that step starts right below the row above.
    Store(key::FontSizeOfHeader, 16);
    TForm1 &f = Start();
    // One value label gives the row height for the whole panel, as the expected rows below are
    // built from it.
    const int rowHeight = f.StartNumberL->height();
    // With a header of 16 the steps are 12.8, 32 and 52.8, cut to 12, 32 and 52. Each maximum
    // picks the step or, where the font is taller, the end of what stands above; so with rows of
    // 24 pixels and the first at 12, the second stays at 32 and the third moves from 52 to 56.
    EXPECT_EQ(f.StNrL->y(), std::max(12, f.CompInfoGB->fontMetrics().height()));
    EXPECT_EQ(f.RgL->y(), std::max(32, f.StNrL->y() + rowHeight));
    EXPECT_EQ(f.CompL->y(), std::max(52, f.RgL->y() + rowHeight));
    EXPECT_GE(f.CompInfoGB->height(), 80);
    const int w = f.CompInfoGB->width();
    // The two divisions are cut separately, and the order matters for the exact pixel: a width of
    // 811 gives 40 + 405 = 445, while 811 * 11 / 20 would give 446.
    for (QLabel *l : {f.SnL, f.PtL, f.HL})
        EXPECT_EQ(l->x(), w / 20 + w / 2);
    // The value beside the first caption is set off by the width of the second caption, PtL, plus
    // 10 pixels, not by the width of its own caption.
    EXPECT_EQ(f.TimeL->x(), f.SnL->x() + f.PtL->width() + 10);
}

TEST_F(WindowFace, NormalAndMaximizedWindowsComeBackAsLeft) {
    const QRect screen = Available();
    // Sizes that fit the screen also at twice the scale.
    const QSize normal(std::min(900, screen.width() - 200), std::min(640, screen.height() - 120));
    // Differs from the first size, and the position below differs too, so the second part cannot
    // pass on bounds left over from the first.
    const QSize beforeMaximized = normal - QSize(50, 20);
    // Normal: moved and resized by the operator.
    {
        TForm1 &f = Start();
        f.setGeometry(QRect(screen.topLeft() + QPoint(130, 70), normal));
        Settle();
        // Read before Close, after which f refers to a destroyed window. The frame is compared,
        // not the client area, because setGeometry places the client area and the decoration lies
        // outside it.
        const QPoint framePos = f.frameGeometry().topLeft();
        Close();
        TForm1 &again = Start();
        EXPECT_EQ(again.frameGeometry().topLeft(), framePos);
        EXPECT_EQ(again.size(), normal);
        EXPECT_FALSE(again.isMaximized());
        Close();
    }
    // Maximized: the next start is maximized again, and returns to the normal bounds it had.
    {
        TForm1 &f = Start();
        f.setGeometry(QRect(screen.topLeft() + QPoint(60, 50), beforeMaximized));
        Settle();
        // Taken before maximizing, because this is the place the window has to return to after the
        // next start.
        const QPoint framePos = f.frameGeometry().topLeft();
        f.showMaximized();
        Settle();
        Close();
        // The stored state 2 means maximized, while the stored width is that of the normal window.
        // Storing the maximized width instead would leave showNormal nothing smaller to return to.
        EXPECT_EQ(Stored().value(key::WindowState), QStringLiteral("2"));
        EXPECT_EQ(Stored().value(key::WindowWidth), QString::number(beforeMaximized.width()));
        TForm1 &again = Start();
        EXPECT_TRUE(again.isMaximized());
        again.showNormal();
        Settle();
        EXPECT_EQ(again.frameGeometry().topLeft(), framePos);
        EXPECT_EQ(again.size(), beforeMaximized);
        Close();
    }
}

TEST_F(WindowFace, WindowNeverOpensOffOrLargerThanTheScreen) {
    const QRect screen = Available();
    struct Case {
        const char *what;
        int left, top, width, height;
    };
    // Positions are relative to the real screen, so the cases keep their meaning on one of another
    // size: right() + 500 is past the edge on each, and twice the width cannot fit on any.
    const Case cases[] = {
        {"far right and below", screen.right() + 500, screen.bottom() + 300, 819, 603},
        {"above and left of the screen", -2000, -34, 819, 603},
        {"larger than the screen", 0, 0, screen.width() * 2, screen.height() + 400},
        {"half off the bottom edge", 100, screen.bottom() - 100, 819, 603},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All four values are written anew in each round, since closing the window of the round
        // before has stored its corrected bounds.
        Store(key::WindowLeft, c.left);
        Store(key::WindowTop, c.top);
        Store(key::WindowWidth, c.width);
        Store(key::WindowHeight, c.height);
        TForm1 &f = Start();
        // The whole frame has to fit, with title bar and borders, not just the client area.
        EXPECT_TRUE(screen.contains(f.frameGeometry()))
            << f.frameGeometry().x() << "," << f.frameGeometry().y() << " " << f.frameGeometry().width() << "x"
            << f.frameGeometry().height();
        Close();
    }
}

// The alert strip above the sheet, at every size: inside the page, between the panel and the sheet,
// every line of it inside the strip, the sheet and the buttons below where they belong. Whole texts
// where there is room, else one shortened line per alert; never text cut at the edge of the strip.
TEST_F(WindowFace, AlertStripFitsThePageAtEverySize) {
    enum class Size { Design, Maximized, Laptop };
    const QString path = QStringLiteral("/media/operator/USB-STICK/Turniere/2026/Springprüfung_Klasse_S_"
                                        "mit_Stechen/Startliste_endgültig_nach_Nennschluss_v3.xls");
    const QString longText = QStringLiteral("Could not save data file! The list stays in memory and is saved "
                                            "again after the next finish: ") +
                             path + QStringLiteral(" (No space left on device)");
    struct Case {
        const char *what;
        QStringList alerts;
    };
    const Case cases[] = {
        {"one short alert", {QStringLiteral("COM5 lost")}},
        {"one long alert with a path", {longText}},
        {"several long alerts",
         {longText, QStringLiteral("COM5 lost: the adapter was unplugged; waiting for it to return"),
          QStringLiteral("The program did not end in order last time. ").repeated(6), longText + longText,
          QStringLiteral("Journal not written: ") + path}},
    };
    for (const Size size : {Size::Design, Size::Maximized, Size::Laptop}) {
        TForm1 &f = Start();
        if (size == Size::Maximized)
            f.showMaximized();
        // On a screen smaller than 1280x800 the size is cut to what is available, so this case
        // still asks for a window that fits.
        if (size == Size::Laptop)
            f.setGeometry(QRect(Available().topLeft(), QSize(1280, 800).boundedTo(Available().size())));
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what
                                            << (size == Size::Maximized ? ", maximized"
                                                : size == Size::Laptop  ? ", 1280x800"
                                                                        : ", design size"));
            // The alerts of the case before go (no case has more than eight).
            for (int i = 0; i < 8; ++i)
                f.Alerts->ClearAlert(QStringLiteral("alert%1").arg(i));
            // Each alert has its own key, so several stand side by side, and the clearing loop
            // above can remove them by the same keys.
            for (int i = 0; i < c.alerts.size(); ++i)
                f.Alerts->SetAlert(QStringLiteral("alert%1").arg(i), c.alerts[i]);
            Settle();

            // The page in its own coordinates, to match the geometry of the strip, the sheet and
            // the buttons, which are placed relative to it.
            const QRect page = f.MainSheet->rect();
            const QRect strip = f.Alerts->geometry();
            ASSERT_TRUE(f.Alerts->isVisible());
            EXPECT_TRUE(page.contains(strip));
            EXPECT_GE(strip.top(), f.CompInfoGB->geometry().bottom()) << "below the panel";
            EXPECT_LE(strip.bottom(), f.DataView->y()) << "above the sheet";
            EXPECT_GT(f.DataView->height(), strip.height()) << "the sheet keeps most of its room";
            for (QWidget *w :
                 std::initializer_list<QWidget *>{f.OpenFile, f.SaveFile, f.SaveAutomatic, f.SortDataB,
                                                  f.AutoSortCB, f.State, f.ApplyState, f.AppStateAtFinish}) {
                EXPECT_TRUE(page.contains(w->geometry())) << w->objectName().toStdString();
                EXPECT_GE(w->y(), f.DataView->geometry().bottom()) << w->objectName().toStdString();
            }

            // The label is looked up by its type because the strip gives the test no other access
            // to what it paints.
            const auto *text = f.Alerts->findChild<QLabel *>();
            ASSERT_NE(text, nullptr);
            // The strip puts its line breaks into the text itself, so each line can be measured on
            // its own below.
            const QStringList lines = text->text().split(QLatin1Char('\n'));
            const QFontMetrics fm(text->font());
            // The label's geometry is relative to the strip; moving it by the strip's corner
            // brings both rectangles into page coordinates.
            EXPECT_TRUE(strip.contains(text->geometry().translated(strip.topLeft())));
            // The first line takes a font height and each further one a line spacing: with a
            // height of 14 and a spacing of 15, three lines need 14 + 2 * 15 = 44 pixels.
            EXPECT_LE(fm.height() + (lines.size() - 1) * fm.lineSpacing(), text->height())
                << "no line cut off";
            for (const QString &line : lines)
                EXPECT_LE(fm.horizontalAdvance(line), text->width()) << line.toStdString();

            // A break may stand where a space was, so white space is taken out of both sides
            // before comparing. That is also why the alerts can be joined with nothing between
            // them.
            QString shown = text->text(), whole = c.alerts.join(QString());
            shown.remove(QRegularExpression(QStringLiteral("\\s")));
            whole.remove(QRegularExpression(QStringLiteral("\\s")));
            // The strip's own height tells which form to expect. If it got the height it asked
            // for, the texts must be complete; if it got less, five alerts may fill at most five
            // lines, and the last must end in an ellipsis.
            if (strip.height() == f.Alerts->NeededHeight()) {
                EXPECT_EQ(shown, whole) << "whole texts, only broken into lines";
            } else {
                EXPECT_LT(lines.size(), c.alerts.size() + 1) << "one line per alert at most";
                EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
            }
            // A lone short alert has no need of a break, so here the text is compared exactly,
            // spaces included.
            if (c.alerts.size() == 1 && c.alerts.first().size() < 20) {
                EXPECT_EQ(text->text(), c.alerts.first());
            }
            for (const QString &alert : c.alerts)
                EXPECT_TRUE(f.Alerts->toolTip().contains(alert)) << "the whole text stays at hand";
        }
        Close();
    }
}

TEST(WindowPlacement, FitsTheFrameOnTheScreenThatHoldsMostOfIt) {
    const QRect left(0, 0, 1280, 800), right(1280, 0, 1920, 1080);
    struct Case {
        const char *what;
        QRect frame, expected;
    };
    // The screens meet at x = 1280. The second frame would end at 900 + 600 = 1500, so its top
    // moves up to 1080 - 600 = 480. The third has 280 of its 400 pixels on the left screen and
    // moves to 1280 - 400 = 880. The fourth touches neither and goes to the nearest corner of the
    // primary screen, 880 and 800 - 300 = 500. The last is cut to the full size of its screen.
    const Case cases[] = {
        {"inside: unchanged", {1400, 100, 800, 600}, {1400, 100, 800, 600}},
        {"centre on the right screen, hanging below it", {1400, 900, 800, 600}, {1400, 480, 800, 600}},
        {"straddling, mostly left", {1000, 100, 400, 300}, {880, 100, 400, 300}},
        {"on no screen: the primary one", {5000, 5000, 400, 300}, {880, 500, 400, 300}},
        {"larger than its screen", {-10, -10, 1500, 900}, {0, 0, 1280, 800}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vireth::FitFrameOnScreens(c.frame, {left, right}, left), c.expected);
    }
}

// A span gives the designed left edge, the designed width and the width its caption needs. The
// result lists the left controls first and then the right ones, each group in the order given.
TEST(ControlFit, RowMakesWayForCaptionsWiderThanDesigned) {
    // Two controls from the left, two from the right of a 300 pixel row; 4 pixels apart.
    const std::vector<vireth::RowSpan> left = {{0, 50, 40}, {60, 50, 90}};
    const std::vector<vireth::RowSpan> right = {{180, 50, 70}, {240, 60, 60}};
    const std::vector<vireth::RowSpan> placed = vireth::FitRow(left, right, 300, 4);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].left, 0);
    EXPECT_EQ(placed[0].width, 50) << "never narrower than designed";
    EXPECT_EQ(placed[1].left, 60);
    EXPECT_EQ(placed[1].width, 90) << "grows to the right";
    EXPECT_EQ(placed[3].left + placed[3].width, 300) << "the last control keeps its right edge";
    // The designed right edge is 180 + 50 = 230, so a needed width of 70 puts the left edge at
    // 160. The left group ends at 60 + 90 = 150, which leaves more than the gap of 4.
    EXPECT_EQ(placed[2].left + placed[2].width, 230) << "grows to the left, keeping its right edge";
    EXPECT_EQ(placed[2].width, 70);
    // A control wider than designed pushes the next one along.
    const std::vector<vireth::RowSpan> pushed = vireth::FitRow({{0, 50, 80}, {60, 50, 50}}, {}, 300, 4);
    // The first control now ends at 80 and the gap is 4, so the second moves from 60 to 84.
    EXPECT_EQ(pushed[1].left, 84);
    // Where the ends would meet, the left controls close up their designed gaps.
    const std::vector<vireth::RowSpan> crowded =
        vireth::FitRow({{0, 50, 50}, {80, 50, 60}}, {{130, 50, 50}}, 180, 4);
    // At its designed place the second control would end at 80 + 60 = 140, past the right
    // control's start at 130. Closed up it starts at 50 + 4 = 54 and ends at 114, so the right
    // control need not move.
    EXPECT_EQ(crowded[1].left, 54);
    EXPECT_EQ(crowded[2].left, 130);
}

// The widest text a control has to show, and the room it has for it.
struct TextRoom {
    // In pixels, with an allowance for frame, indicator or arrow where the kind of control has
    // one, so it can be compared directly with the room.
    int needed;
    int room;
};

// Controls of a kind not handled here give no value, and the caller skips them; a new kind of
// captioned control needs a branch of its own to be measured.
std::optional<TextRoom> RoomOf(QWidget *w) {
    if (auto *b = qobject_cast<QPushButton *>(w))
        return TextRoom{b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width()};
    // The size hint already includes the tick box and its spacing, so nothing is added.
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return TextRoom{c->sizeHint().width(), c->width()};
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return TextRoom{g->fontMetrics().horizontalAdvance(g->title()) + 8, g->width()};
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        // The widest entry counts, not the one selected, because the operator may choose any of
        // them later. An empty list needs just the 20 pixels.
        int widest = 0;
        for (int i = 0; i < c->count(); ++i)
            widest = std::max(widest, c->fontMetrics().horizontalAdvance(c->itemText(i)));
        return TextRoom{widest + 20, c->width()}; // the arrow takes the rest
    }
    // Labels that shorten their own text are left out: being narrower than their text is normal
    // for them.
    if (auto *l = qobject_cast<QLabel *>(w); l && !qobject_cast<vireth::ElidingLabel *>(l))
        return TextRoom{l->fontMetrics().horizontalAdvance(l->text()), l->width()};
    return std::nullopt;
}

TEST(FontWhenShown, HiddenControlTakesTheLastFontSetWhenFirstShown) {
    // Creates the application object, which has to exist before any widget; this test has no
    // fixture to do it.
    shell_test::App();
    QWidget page;
    // The memo inherits this 8 point font until it gets its own, so 8, 9 and 11 points tell apart
    // no font set, the first and the last.
    page.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    auto *memo = new QPlainTextEdit(&page);
    QFont first(QStringLiteral("Courier New"), 9);
    QFont last = first;
    last.setPointSize(11);
    vireth::SetFontWhenShown(memo, first);
    vireth::SetFontWhenShown(memo, last);
    EXPECT_EQ(memo->font().pointSize(), 8) << "not shown yet: the font waits";
    // Asking for the font gives the waiting one, so callers need not know whether the control has
    // been shown yet.
    EXPECT_EQ(vireth::FontWhenShown(memo), last);

    // Showing the page shows its child too, and that applies the waiting font.
    page.show();
    EXPECT_EQ(memo->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(memo->font().pointSize(), 11);
    EXPECT_EQ(vireth::FontWhenShown(memo), memo->font());
    // Shown, a font is set at once; hidden again, the one it has stays until another is set.
    QFont shown = last;
    shown.setPointSize(14);
    vireth::SetFontWhenShown(memo, shown);
    EXPECT_EQ(memo->font().pointSize(), 14);
    // Hiding and showing again must not bring back the 11 points that waited before the first
    // showing.
    page.hide();
    page.show();
    EXPECT_EQ(memo->font().pointSize(), 14);
}

TEST_F(WindowFace, DisplayBoardMemoHasItsFaceWhenItIsShown) {
    Store(key::DebugEnable, 1);
    TForm1 &f = Start();
    ASSERT_FALSE(f.ZIVMemo->isVisible()) << "the start shows the main page";
    EXPECT_EQ(vireth::FontWhenShown(f.ZIVMemo).family(), QStringLiteral("Courier New"));
    // Changing the tab is what shows the memo for the first time, and so what gives it its font.
    f.PageControl1->setCurrentWidget(f.SettingsSheet);
    ASSERT_TRUE(f.ZIVMemo->isVisible());
    EXPECT_EQ(f.ZIVMemo->font().family(), QStringLiteral("Courier New"));
    // family() returns the name asked for even where that font is not installed; the style hint
    // then leads Qt to a fixed-width substitute.
    EXPECT_EQ(f.ZIVMemo->font().styleHint(), QFont::Monospace);
    EXPECT_EQ(f.ZIVMemo->font().pointSize(), 8);
}

TEST_F(WindowFace, EveryShippedLanguageFitsTheDesignSize) {
    const char *const files[] = {"english.lng", "deutsch.lng", "francais.lng", "nederlands.lng"};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        TForm1 &f = Start(QStringLiteral(VIRETH_SOURCE_DIR "/lang/") + QLatin1String(file));
        // A language file that is missing or incomplete is reported in a box, so an empty recorder
        // shows that the captions measured below come from the file.
        ASSERT_TRUE(boxes->shown().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
        // The measurements count just at this size; a window opened larger would hide a caption
        // that is too long.
        ASSERT_EQ(f.size(), QSize(TForm1::DesignClientWidth, TForm1::DesignClientHeight));
        for (QWidget *w : f.findChildren<QWidget *>()) {
            const std::optional<TextRoom> r = RoomOf(w);
            if (!r)
                continue;
            EXPECT_LE(r->needed, r->room) << w->objectName().toStdString() << " cuts its text";
        }
        // The two bottom rows of the main page: side by side, all on the page, below the sheet and
        // apart from each other.
        const QList<QList<QWidget *>> rows = {
            {f.OpenFile, f.SaveFile, f.SaveAutomatic, f.SortDataB, f.AutoSortCB, f.State, f.ApplyState,
             f.AppStateAtFinish},
            {f.PrintResults, f.SavePdf, f.PdfAutomatic, f.ArenaScreenB}};
        // The controls in a row are listed from left to right, since each is compared with the one
        // before it.
        for (const QList<QWidget *> &row : rows) {
            for (int i = 0; i < row.size(); ++i) {
                EXPECT_GE(row[i]->x(), 0);
                EXPECT_LE(row[i]->geometry().right(), f.MainSheet->width()) << row[i]->objectName().toStdString();
                EXPECT_GT(row[i]->y(), f.DataView->geometry().bottom()) << row[i]->objectName().toStdString();
                // right() is the last pixel a control covers, so the next control has to start
                // beyond it; the first has no left neighbour.
                if (i > 0) {
                    EXPECT_LT(row[i - 1]->geometry().right(), row[i]->x())
                        << row[i - 1]->objectName().toStdString() << " runs into "
                        << row[i]->objectName().toStdString();
                }
            }
        }
        for (QWidget *above : rows[1])
            for (QWidget *below : rows[0])
                EXPECT_FALSE(above->geometry().intersects(below->geometry()))
                    << above->objectName().toStdString() << " overlaps " << below->objectName().toStdString();
        // The tabs show their captions whole.
        for (int i = 0; i < f.PageControl1->count(); ++i)
            EXPECT_FALSE(f.PageControl1->tabBar()->tabText(i).isEmpty());
        Close();
    }
}

TEST_F(WindowFace, QtButtonsSpeakTheLanguageOfTheLanguageFile) {
    struct Case {
        const char *file;
        const char *yes;
    };
    // Qt's own translations; where a language has none, its buttons stay English.
    const Case cases[] = {{"deutsch.lng", "&Ja"}, {"francais.lng", "&Oui"}, {"nederlands.lng", "&Ja"},
                          {"english.lng", "&Yes"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Start(QStringLiteral(VIRETH_SOURCE_DIR "/lang/") + QLatin1String(c.file));
        // Built after Start because a message box fetches its button texts when the buttons are
        // made. It has no parent and is not shown: the translation applies to the whole
        // application, not to the window.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QLatin1String(c.yes));
        Close();
    }
    // No language file at all: English again.
    Start();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
}

TEST_F(WindowFace, MainPageShowsTheOpenListItsLastSaveAndUnsavedChanges) {
    TForm1 &f = Start();
    const QString caption = f.windowTitle();
    EXPECT_EQ(f.ListStatusL->text(), QString()) << "no list open";

    // Filling cells without a file gives a changed list with no name and no save, so the status
    // consists of the last part alone.
    f.Data->SetTextRC(1, 1, QStringLiteral("Start No."));
    f.Data->SetNumberRC(2, 1, 17);
    EXPECT_EQ(f.ListStatusL->text(), QStringLiteral("unsaved changes"));
    EXPECT_TRUE(f.ListStatusL->isVisible());

    const QString path = DocumentsDir() + QStringLiteral("/class.xls");
    f.SaveDataDlg->FileName = path;
    f.SaveFileClick(f.SaveFile);
    ASSERT_TRUE(QFile::exists(path));
    // The save carries the current time, so just the beginning can be compared here; the fixed
    // time further down covers the rest.
    EXPECT_TRUE(f.ListStatusL->text().startsWith(QStringLiteral("class.xls \u2022 saved ")))
        << f.ListStatusL->text().toStdString();
    EXPECT_FALSE(f.ListStatusL->text().contains(QStringLiteral("unsaved")));
    EXPECT_EQ(f.ListStatusL->FilePath(), path);

    // A save that finishes elsewhere (a writer thread) reports the moment its file reached the disk.
    f.ListSaved(path, QDateTime(QDate(2026, 5, 1), QTime(9, 8, 7)));
    EXPECT_EQ(f.ListStatusL->text(), QStringLiteral("class.xls \u2022 saved 09:08:07"));
    f.Data->SetNumberRC(3, 1, 18);
    EXPECT_EQ(f.ListStatusL->text(), QStringLiteral("class.xls \u2022 saved 09:08:07 \u2022 unsaved changes"));

    // Another list: its name, no save of this run yet, and nobody of the list before on course.
    f.SaveFileClick(f.SaveFile);
    // A copy made outside the program has the same content but no save by this run, so its status
    // must show the name without a time.
    const QString other = DocumentsDir() + QStringLiteral("/other.xls");
    ASSERT_TRUE(QFile::copy(path, other));
    // The panel is filled by hand so that the placeholders checked below can only come from
    // opening the other list.
    f.StartNumberL->setText(QStringLiteral("17"));
    f.CompetitorL->setText(QStringLiteral("Anna Rider"));
    f.TimeL->setText(QStringLiteral("000056,33"));
    ASSERT_TRUE(vireth::OpenStartListAtStart(f, other));
    EXPECT_EQ(f.ListStatusL->text(), QStringLiteral("other.xls"));
    EXPECT_EQ(f.StartNumberL->text(), QStringLiteral("???"));
    EXPECT_EQ(f.CompetitorL->text(), QStringLiteral("No Competitor name loaded"));
    EXPECT_EQ(f.TimeL->text(), QStringLiteral("???,??"));
    EXPECT_EQ(f.windowTitle(), caption) << "the caption stays as specified";
}

TEST_F(WindowFace, ListStatusSpeaksTheLanguageOfTheLanguageFile) {
    struct Case {
        const char *file;
        const char *expected;
    };
    const Case cases[] = {
        {"deutsch.lng", "class.xls \u2022 gespeichert 09:08:07 \u2022 ungespeicherte Änderungen"},
        {"francais.lng", "class.xls \u2022 enregistré 09:08:07 \u2022 modifications non enregistrées"},
        {"nederlands.lng", "class.xls \u2022 opgeslagen 09:08:07 \u2022 niet-opgeslagen wijzigingen"},
        {"english.lng", "class.xls \u2022 saved 09:08:07 \u2022 unsaved changes"},
        {nullptr, "class.xls \u2022 saved 09:08:07 \u2022 unsaved changes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no language file");
        TForm1 &f = Start(c.file ? QStringLiteral(VIRETH_SOURCE_DIR "/lang/") + QLatin1String(c.file) : QString());
        f.ListSaved(DocumentsDir() + QStringLiteral("/class.xls"), QDateTime(QDate(2026, 5, 1), QTime(9, 8, 7)));
        // The change must follow ListSaved, which marks the list as saved; the other way round the
        // last part would be missing from the status.
        f.Data->SetNumberRC(3, 1, 18);
        EXPECT_EQ(f.ListStatusL->text(), QString::fromUtf8(c.expected));
        Close();
    }
    // A language switch takes the words along.
    TForm1 &f = Start(QStringLiteral(VIRETH_SOURCE_DIR "/lang/deutsch.lng"));
    f.ListSaved(DocumentsDir() + QStringLiteral("/class.xls"), QDateTime(QDate(2026, 5, 1), QTime(9, 8, 7)));
    // Queued before the click because the handler asks for the file and switches the language
    // before it returns.
    dialogs->queueAnswer(QStringLiteral(VIRETH_SOURCE_DIR "/lang/francais.lng"));
    f.LanguageClick(f.Language);
    // The moment of the save outlives the switch; just the words around it change.
    EXPECT_EQ(f.ListStatusL->text(), QString::fromUtf8("class.xls \u2022 enregistré 09:08:07"));
}

TEST_F(WindowFace, PanelClearsToTheTextsOfTheLanguageFile) {
    TForm1 &f = Start(QStringLiteral(VIRETH_SOURCE_DIR "/lang/deutsch.lng"));
    const QString blankRider = f.CompetitorL->text();
    // If the German placeholder equalled the built-in English one, the final check could not tell
    // which of them the panel was cleared to.
    ASSERT_NE(blankRider, QStringLiteral("No Competitor name loaded"));
    f.Data->SetNumberRC(2, 1, 17);
    const QString path = DocumentsDir() + QStringLiteral("/liste.xls");
    f.SaveDataDlg->FileName = path;
    f.SaveFileClick(f.SaveFile);
    // Replaces the placeholder, so that finding it again proves that opening the list cleared the
    // panel.
    f.CompetitorL->setText(QStringLiteral("Anna Rider"));
    ASSERT_TRUE(vireth::OpenStartListAtStart(f, path));
    EXPECT_EQ(f.CompetitorL->text(), blankRider);
}

TEST_F(WindowFace, LanguageDialogOpensWhereTheLanguageFilesAre) {
    struct Case {
        const char *what;
        QString loaded, folder;
    };
    const Case cases[] = {
        {"none loaded: the program's own folder", QString(), QCoreApplication::applicationDirPath()},
        {"a file loaded: its folder", QStringLiteral(VIRETH_SOURCE_DIR "/lang/deutsch.lng"),
         QStringLiteral(VIRETH_SOURCE_DIR "/lang")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TForm1 &f = Start(c.loaded);
        // The last file dialog was left in the documents folder.
        f.OpenDataDlg->InitialDir = DocumentsDir();
        // An answer without a file leaves the dialog with nothing chosen, so the loaded language
        // stays and only the folder it opened in matters.
        dialogs->queueAnswer(std::nullopt);
        f.LanguageClick(f.Language);
        ASSERT_FALSE(dialogs->shown().isEmpty());
        // The recorder keeps the dialogs of earlier rounds, so the last one belongs to this click.
        // Separators are unified because a dialog may be given its folder in the form native to
        // the platform.
        EXPECT_EQ(QDir::fromNativeSeparators(dialogs->shown().last().initialDir), c.folder);
        Close();
    }
}

TEST(WindowFaceScaled, PanelAndPlacementHoldAtTwiceTheScale) {
    shell_test::App();
    // The child has the variable set, so it cannot start another child in turn. A run scaled from
    // outside skips this test for the same reason.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "this is the scaled run";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt reads the scale factor when the application starts, so it cannot be changed in this
    // process and a new one is needed.
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    // Errors and normal output arrive in one stream, so a failure message below shows the child's
    // whole report.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowFace.PanelIsReadable*:WindowFace.WindowNeverOpens*:"
                                "WindowFace.NormalAndMaximized*:WindowFace.AlertStripFits*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough, as a filter that matches nothing can also end with 0. The
    // count shows that the four tests really ran; it has to change together with the filter.
    EXPECT_TRUE(output.contains("[  PASSED  ] 4 tests")) << output.toStdString();
}

} // namespace
