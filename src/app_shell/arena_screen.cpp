/*
 * Writes a results snapshot into a set of labels and fits the type of each to the window.
 * Snapshots come in directly or through a queued one-shot and end up in FSnapshot; Refresh takes
 * the texts from there and finishes with LayOut, which a resize runs alone because the texts have
 * not changed. The label rows must number FTop, so a new count rebuilds them before the next
 * Refresh. OpenOn records the screen in use, which decides whether a removed screen concerns this
 * window.
 */
#include "app_shell/arena_screen.h"

#include "app_shell/arena_layout.h"
#include "app_shell/competitor_panel.h"
#include "publishing/publishing_text.h"
#include "publishing/results_top.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace vireth {

using vireth::publishing::PublishingText;

namespace {

const QColor Background(0, 0, 0);
const QColor Text(255, 255, 255);
const QColor Highlight(255, 214, 0); // number, time and ranks: the figures the stands look for

// Names get a label that elides, figures a plain one, so a figure is never shortened to an
// ellipsis. The parent owns the label.
QLabel *MakeLabel(QWidget *parent, const char *name, bool names, const QColor &colour, Qt::Alignment align) {
    QLabel *l = names ? new ElidingLabel(parent) : new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(align | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// Places label in rect in bold type of `pixels`, set smaller where the text would not fit: a figure down
// to what fits, a name to no less than two thirds of the size (beyond that it ends in an ellipsis; a name
// may be longer than anything a screen can hold in readable type).
void Place(QLabel *label, const QRect &rect, int pixels, bool name) {
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(std::max(1, pixels));
    // A name at 90 pixels shrinks to 60 at the least, a figure down to 8. Type that starts below
    // the limit keeps its size, as the loop then never runs.
    const int smallest = name ? std::max(8, pixels * 2 / 3) : 8;
    // The margins count against the room, so a caller has to set them before calling Place.
    const int room = rect.width() - label->contentsMargins().left() - label->contentsMargins().right();
    // The search starts from the full size at each call, so type that shrank for a long text grows
    // back for a shorter one.
    while (f.pixelSize() > smallest && QFontMetrics(f).horizontalAdvance(label->text()) > room)
        f.setPixelSize(f.pixelSize() - 1);
    label->setFont(f);
    label->setGeometry(rect);
}

} // namespace

// With three screens a stored 3 gives index 2, while a stored 0 or 4 gives index 1.
int ArenaScreenIndex(int screenCount, int storedNumber) {
    if (screenCount <= 0)
        return -1;
    if (storedNumber >= 1 && storedNumber <= screenCount)
        return storedNumber - 1;
    return screenCount > 1 ? 1 : 0;
}

QScreen *ScreenAfterRemoval(const QList<QScreen *> &screens, QScreen *removed, QScreen *shownOn) {
    if (shownOn && shownOn != removed)
        return shownOn;
    for (QScreen *s : screens) {
        if (s != removed)
            return s;
    }
    return nullptr;
}

ArenaScreen::ArenaScreen(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ArenaScreen"));
    setWindowTitle(PublishingText("Arena Screen"));
    // Closing also destroys the window, so a pointer kept elsewhere must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Background);
    setPalette(p);
    setCursor(Qt::BlankCursor);

    NumberL = MakeLabel(this, "ArenaNumberL", false, Highlight, Qt::AlignLeft);
    RiderL = MakeLabel(this, "ArenaRiderL", true, Text, Qt::AlignLeft);
    HorseL = MakeLabel(this, "ArenaHorseL", true, Text, Qt::AlignLeft);
    TimeL = MakeLabel(this, "ArenaTimeL", false, Highlight, Qt::AlignLeft);
    FaultsL = MakeLabel(this, "ArenaFaultsL", false, Text, Qt::AlignLeft);
    RankL = MakeLabel(this, "ArenaRankL", false, Highlight, Qt::AlignRight);
    BuildTopRows();
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ArenaScreen::ScreenRemoved);
    resize(1280, 720);
}

void ArenaScreen::SetTop(int top) {
    // The same range as in ComputeArenaLayout, so there are as many label rows as rows of cells.
    top = std::clamp(top, 1, ArenaTopMost);
    if (top == FTop)
        return;
    FTop = top;
    BuildTopRows();
    Refresh();
}

void ArenaScreen::BuildTopRows() {
    for (const auto &row : TopLabels)
        for (QLabel *l : row)
            delete l;
    TopLabels.clear();
    for (int i = 0; i < FTop; ++i) {
        std::array<QLabel *, TopColumnCount> row = {
            MakeLabel(this, "ArenaTopRankL", false, Highlight, Qt::AlignRight),
            MakeLabel(this, "ArenaTopNumberL", false, Text, Qt::AlignRight),
            MakeLabel(this, "ArenaTopRiderL", true, Text, Qt::AlignLeft),
            MakeLabel(this, "ArenaTopHorseL", true, Text, Qt::AlignLeft),
            MakeLabel(this, "ArenaTopPointsL", false, Text, Qt::AlignRight),
            MakeLabel(this, "ArenaTopTimeL", false, Highlight, Qt::AlignRight),
        };
        // Children added to a window that is already visible stay hidden until they are shown
        // explicitly.
        for (QLabel *l : row)
            l->show();
        TopLabels.append(row);
    }
}

void ArenaScreen::ShowSnapshot(const vireth::publishing::SnapshotPtr &snapshot) {
    FSnapshot = snapshot;
    Refresh();
}

void ArenaScreen::FollowSnapshot(const vireth::publishing::SnapshotPtr &snapshot) {
    // Overwrites a snapshot still waiting: if A, B and C arrive before the event loop runs, the
    // one queued call shows C.
    FFollowing = snapshot;
    if (FFollowQueued)
        return;
    FFollowQueued = true;
    // With this window as the timer's context, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // Reset before showing, so a snapshot that arrives from here on queues a call of its own.
        FFollowQueued = false;
        ShowSnapshot(std::exchange(FFollowing, nullptr));
    });
}

void ArenaScreen::Refresh() {
    const vireth::publishing::CurrentCompetitor current =
        FSnapshot ? FSnapshot->current : vireth::publishing::CurrentCompetitor{};
    NumberL->setText(current.startNumber ? QString::number(*current.startNumber) : QString());
    RiderL->setText(current.rider);
    HorseL->setText(current.horse);
    TimeL->setText(current.timeText);
    FaultsL->setText(current.pointsText.isEmpty() ? QString()
                                                  : PublishingText("Faults %1").arg(current.pointsText));
    // The rank needs both a finished round and a rank; until then the label stays empty.
    RankL->setText(current.finished && current.rank ? PublishingText("Rank %1").arg(*current.rank) : QString());

    const QVector<vireth::publishing::CompetitorResult> top =
        FSnapshot ? vireth::publishing::TopResults(*FSnapshot, FTop) : QVector<vireth::publishing::CompetitorResult>();
    for (int i = 0; i < TopLabels.size(); ++i) {
        const auto &row = TopLabels[i];
        if (i < top.size()) {
            const auto &c = top[i];
            // The rank is dereferenced unchecked, so TopResults must return only entries that have
            // one.
            row[TopRank]->setText(QString::number(*c.rank) + QLatin1Char('.'));
            row[TopNumber]->setText(QString::number(c.startNumber));
            row[TopRider]->setText(c.rider);
            row[TopHorse]->setText(c.horse);
            row[TopPoints]->setText(c.pointsText);
            row[TopTime]->setText(c.timeText);
        } else {
            // With fewer results than rows, the spare rows are emptied so that no earlier
            // competitor stays visible.
            for (QLabel *l : row)
                l->clear();
        }
    }
    LayOut();
}

void ArenaScreen::LayOut() {
    const ArenaLayout l = ComputeArenaLayout(size(), FTop);
    Place(NumberL, l.number, l.currentPixels, false);
    Place(RiderL, l.rider, l.currentPixels, true);
    Place(HorseL, l.horse, l.horsePixels, true);
    Place(TimeL, l.time, l.currentPixels, false);
    Place(FaultsL, l.faults, l.currentPixels, false);
    Place(RankL, l.rank, l.currentPixels, false);
    // A gap of a third of the type's height keeps the cells of a line apart: a right-aligned figure
    // would otherwise touch the name after it.
    const int gap = l.topPixels / 3;
    // At 1280 by 720 with five rows, a line is 70 pixels high, its type 50 and the gap 16.
    for (int i = 0; i < TopLabels.size() && i < l.topRows.size(); ++i) {
        for (int c = 0; c < TopColumnCount; ++c) {
            QLabel *cell = TopLabels[i][c];
            if (cell->alignment() & Qt::AlignRight)
                cell->setContentsMargins(0, 0, gap, 0);
            else
                cell->setContentsMargins(gap, 0, 0, 0);
            Place(cell, l.topRows[i][c], l.topPixels, c == TopRider || c == TopHorse);
        }
    }
}

void ArenaScreen::OpenOn(QScreen *screen) {
    if (!screen)
        return;
    FScreen = screen;
    if (isFullScreen())
        showNormal();
    // Placed on the screen before it is shown full screen: the platform fills the screen the window is on.
    setGeometry(screen->geometry());
    // Before the first showing there may be no native window yet; the geometry alone then picks
    // the screen.
    if (windowHandle())
        windowHandle()->setScreen(screen);
    showFullScreen();
    raise();
}

void ArenaScreen::ScreenRemoved(QScreen *removed) {
    // FScreen turns null once its screen object is destroyed, so a null one is treated like the
    // loss of this window's screen.
    if (removed != FScreen && FScreen)
        return;
    QList<QScreen *> screens = QGuiApplication::screens();
    screens.removeAll(removed);
    QScreen *target = ScreenAfterRemoval(screens, removed, FScreen);
    // With no screen left, the window stays as it is.
    if (target)
        OpenOn(target);
}

void ArenaScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void ArenaScreen::keyPressEvent(QKeyEvent *event) {
    // Escape closes the screen (the mouse pointer is hidden over it).
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vireth
