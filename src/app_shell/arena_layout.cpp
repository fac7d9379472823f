#include "app_shell/arena_layout.h"

#include <algorithm>

namespace vireth {

namespace {

// Type height as a share of its line: room for descenders and a little air between lines.
constexpr double TypeShare = 0.72;

// Shares of the width of the best N's columns (they add up to 100).
constexpr std::array<int, TopColumnCount> TopShares = {8, 9, 32, 27, 10, 14};

} // namespace

ArenaLayout ComputeArenaLayout(const QSize &size, int top) {
    top = std::clamp(top, 1, ArenaTopMost);
    ArenaLayout l;
    const int margin = std::max(4, size.height() / 36);
    const QRect room(margin, margin, std::max(0, size.width() - 2 * margin),
                     std::max(0, size.height() - 2 * margin));

    // The competitor on course: three lines in the upper 45 %, the first and last (3/8 each) in the
    // largest type, the horse between them.
    const int currentHeight = room.height() * 45 / 100;
    const int bigLine = currentHeight * 3 / 8; // number and rider; time, faults and rank
    const int horseLine = currentHeight - 2 * bigLine;
    l.currentPixels = static_cast<int>(bigLine * TypeShare);
    l.horsePixels = static_cast<int>(horseLine * TypeShare);
    const int numberWidth = room.width() * 18 / 100;
    l.number = QRect(room.left(), room.top(), numberWidth, bigLine);
    l.rider = QRect(room.left() + numberWidth, room.top(), room.width() - numberWidth, bigLine);
    l.horse = QRect(room.left() + numberWidth, room.top() + bigLine, room.width() - numberWidth, horseLine);
    const int thirdTop = room.top() + bigLine + horseLine;
    const int timeWidth = room.width() * 40 / 100;
    const int faultsWidth = room.width() * 30 / 100;
    l.time = QRect(room.left(), thirdTop, timeWidth, bigLine);
    l.faults = QRect(room.left() + timeWidth, thirdTop, faultsWidth, bigLine);
    l.rank = QRect(room.left() + timeWidth + faultsWidth, thirdTop, room.width() - timeWidth - faultsWidth,
                   bigLine);

    // The best N below, with a gap; a line is never taller than the horse's, so five lines look alike on
    // any screen and twenty still fit.
    const int gap = margin;
    const int topRoomTop = room.top() + currentHeight + gap;
    const int topRoomHeight = room.bottom() + 1 - topRoomTop;
    const int line = std::min(horseLine, topRoomHeight / top);
    l.topPixels = static_cast<int>(line * TypeShare);
    for (int i = 0; i < top; ++i) {
        std::array<QRect, TopColumnCount> cells;
        int used = 0;
        for (int c = 0; c < TopColumnCount; ++c) {
            const int left = room.left() + room.width() * used / 100;
            used += TopShares[c];
            const int right = room.left() + room.width() * used / 100;
            cells[c] = QRect(left, topRoomTop + i * line, right - left, line);
        }
        l.topRows.append(cells);
    }
    return l;
}

} // namespace vireth
