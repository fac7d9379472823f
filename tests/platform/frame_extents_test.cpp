// The frame a window manager will give a window that is not shown yet. Under ctest's offscreen platform
// there is no window manager, and nothing is announced or waited for; under a real one (the same tests
// run again through under_window_manager.sh, openbox on Xvfb) the manager answers an ask made as soon as
// the native window exists, so the placement at the first show finds the answer without waiting.

#include "platform/frame_extents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "platform_frame_extents_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down among the exit handlers outlives the Qt globals it needs.
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
}

bool UnderAWindowManager() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           qEnvironmentVariableIsSet("VIRETH_TEST_WINDOW_MANAGER");
}

// The frame announced for the window within `ms` milliseconds, looked for as the placement does.
std::optional<QMargins> AnnouncedWithin(const QWindow *window, int ms) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents();
        if (std::optional<QMargins> frame = vireth::AnnouncedFrameExtents(window))
            return frame;
        if (waited.elapsed() >= ms)
            return std::nullopt;
        QThread::msleep(5);
    }
}

TEST(FrameExtents, AnEarlyAskIsAnsweredBeforeTheWindowIsShown) {
    EnsureApp();
    QWidget asked, notAsked;
    // The native windows, as showing would make them first.
    asked.winId();
    notAsked.winId();
    vireth::AskForFrameExtents(asked.windowHandle());
    if (!UnderAWindowManager()) {
        // No manager: nothing is announced, and the placement's wait gives up at once.
        EXPECT_FALSE(AnnouncedWithin(asked.windowHandle(), 50));
        EXPECT_FALSE(vireth::ExpectedFrameExtents(asked.windowHandle(), 50));
        return;
    }
    const std::optional<QMargins> answer = AnnouncedWithin(asked.windowHandle(), 5000);
    ASSERT_TRUE(answer) << "the window manager did not answer the ask";
    EXPECT_GT(answer->top(), 0) << "the manager's frame has a title bar";
    // It is the ask that brought the answer: a window nobody asked for has none before it is shown.
    EXPECT_FALSE(vireth::AnnouncedFrameExtents(notAsked.windowHandle()));
    // With no time at all to wait, the placement still finds the answer to the early ask.
    const std::optional<QMargins> expected = vireth::ExpectedFrameExtents(asked.windowHandle(), 0);
    ASSERT_TRUE(expected);
    EXPECT_EQ(*expected, *answer);
    EXPECT_FALSE(asked.isVisible());
}

} // namespace
