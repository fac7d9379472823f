#pragma once
// Where everything of the arena screen stands at a given window size: the competitor on course in the
// upper part (number and rider, horse, running time, faults, rank), the best N below it, in sizes that
// grow with the screen so that they can be read from the stands. Plain geometry, testable without a
// screen.

#include <QRect>
#include <QSize>
#include <QVector>

#include <array>

namespace vireth {

// The cells of one line of the best N, left to right.
enum ArenaTopColumn { TopRank, TopNumber, TopRider, TopHorse, TopPoints, TopTime, TopColumnCount };

struct ArenaLayout {
    QRect number;
    QRect rider;
    QRect horse;
    QRect time;
    QRect faults;
    QRect rank;
    int currentPixels = 0; // type height of the competitor on course (number, rider, time, faults, rank)
    int horsePixels = 0;
    int topPixels = 0;     // type height of the lines of the best N
    QVector<std::array<QRect, TopColumnCount>> topRows;
};

// The layout for a window of size with `top` lines of the best (clamped to 1..ArenaTopMost).
ArenaLayout ComputeArenaLayout(const QSize &size, int top);

constexpr int ArenaTopMost = 20;

} // namespace vireth
