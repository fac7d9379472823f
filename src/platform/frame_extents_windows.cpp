#include "platform/frame_extents.h"

namespace vireth {

// Windows tells Qt a window's frame as soon as the window is created: Qt's account is right.
std::optional<QMargins> AnnouncedFrameExtents(const QWindow *) {
    return std::nullopt;
}

void AskForFrameExtents(const QWindow *) {}

std::optional<QMargins> ExpectedFrameExtents(const QWindow *, int) {
    return std::nullopt;
}

} // namespace vireth
