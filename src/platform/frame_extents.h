#pragma once
// The frame a window manager drew around a top-level window, as the manager itself announces it. Qt
// learns a window's frame only when the window is configured; a manager that frames the window after
// that leaves Qt with no frame at all until the window next moves. Reading the manager's own word
// tells where the frame really is. One implementation per system (frame_extents_posix.cpp,
// frame_extents_windows.cpp); where the system has no such announcement the frame is unknown and Qt's
// own account is all there is.

#include <QMargins>

#include <optional>

class QWindow;

namespace vireth {

// The frame's left, top, right and bottom widths in the window's own (device-independent) pixels, once
// the window manager has announced them for this shown window; nothing while it has not, for windows
// without a native window, and on display systems without such an announcement.
std::optional<QMargins> AnnouncedFrameExtents(const QWindow *window);

// Asks the window manager now for the frame it will give this window that is not shown yet, where it
// offers that, without waiting for the answer: an ExpectedFrameExtents later finds it there, so the
// answer can come while the window is still being built.
void AskForFrameExtents(const QWindow *window);

// The frame the window manager will give this window once it is shown, for a window that is not shown
// yet: the manager is asked for it where it offers that, and its answer awaited for at most `waitMs`.
// Nothing where the manager does not offer it, does not answer in time, or there is no such manager.
std::optional<QMargins> ExpectedFrameExtents(const QWindow *window, int waitMs);

} // namespace vireth
