#pragma once
// The arena screen: a window of its own for a second monitor or a projector by the ring, full screen,
// white and yellow on black, in type that can be read from the stands. It shows the competitor on course
// (number, rider, horse, the running time, the faults), after the finish their rank, and below them the
// best of the class. It follows every results snapshot it is given; closing it changes nothing else.

#include "app_shell/arena_layout.h"
#include "publishing/results_snapshot.h"

#include <QList>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <array>

class QLabel;


namespace vireth {

class ArenaScreen : public QWidget {
    Q_OBJECT
public:
    explicit ArenaScreen(QWidget *parent = nullptr);

    // How many of the best stand below the competitor on course (1 to ArenaTopMost).
    void SetTop(int top);
    int Top() const { return FTop; }

    // Shows snapshot (a null one shows nobody and no results).
    void ShowSnapshot(const vireth::publishing::SnapshotPtr &snapshot);
    // Shows snapshot once control is back in the event loop: a feed's listener, so that the timing line
    // that published it is handled whole before the screen is laid out, and of several snapshots that
    // come in a row only the last is shown.
    void FollowSnapshot(const vireth::publishing::SnapshotPtr &snapshot);

    // Full screen on screen (the window moves there first, so the platform opens it on that screen).
    void OpenOn(QScreen *screen);
    QScreen *ShownOn() const { return FScreen; }

    // A screen went away: if it was this window's, the window moves to one that remains.
    void ScreenRemoved(QScreen *removed);

    // The labels, for the layout's tests: the competitor on course and the cells of the best N.
    QLabel *NumberL = nullptr;
    QLabel *RiderL = nullptr;
    QLabel *HorseL = nullptr;
    QLabel *TimeL = nullptr;
    QLabel *FaultsL = nullptr;
    QLabel *RankL = nullptr;
    // Cells of the best N by ArenaTopColumn.
    QList<std::array<QLabel *, TopColumnCount>> TopLabels;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildTopRows();
    void LayOut();
    void Refresh();

    vireth::publishing::SnapshotPtr FSnapshot;
    vireth::publishing::SnapshotPtr FFollowing;
    bool FFollowQueued = false;
    QPointer<QScreen> FScreen;
    int FTop = 5;
};

// The screen to open the arena screen on: the stored one (1-based) where it exists, else the second
// (a monitor or projector beside the desk's), else the only one. -1 when there is none.
int ArenaScreenIndex(int screenCount, int storedNumber);

// Where a window shown on `shownOn` belongs once `removed` has gone: where it is, unless that is the
// screen that went; then the first of the others (null when none remains).
QScreen *ScreenAfterRemoval(const QList<QScreen *> &screens, QScreen *removed, QScreen *shownOn);

} // namespace vireth
