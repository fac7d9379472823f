// The arena screen on a desk with a second monitor (an offscreen desktop of two screens): it opens full
// screen on the screen chosen, remembers it, and when that monitor goes it moves to the one that remains.

#include "app_shell/Unit1.h"
#include "app_shell/arena_screen.h"
#include "app_shell/settings_store.h"
#include "platform/message_box.h"
#include "window_test_support.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace key = vireth::settings;

namespace {

// Before the application object exists: this program's desktop has two screens.
const bool TwoScreens = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VIRETH_SOURCE_DIR "/tests/offscreen_two_screens.json");
    return true;
}();

void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class ArenaTwoScreens : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Store(key::ComPort, 0);
        Store(key::LanguageFile, QString());
    }
};

TEST_F(ArenaTwoScreens, OpensOnTheChosenScreenAndLeavesAScreenThatGoes) {
    ASSERT_TRUE(TwoScreens);
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    form = std::make_unique<TForm1>();
    form->show();
    Settle();

    form->OpenArenaScreen(1);
    Settle();
    ASSERT_TRUE(form->Arena);
    EXPECT_EQ(form->Arena->ShownOn(), screens[1]);
    EXPECT_TRUE(form->Arena->isFullScreen());
    EXPECT_EQ(form->Arena->geometry(), screens[1]->geometry());
    EXPECT_EQ(Stored().value(key::ArenaScreenNumber), QStringLiteral("2"));

    // The other screen going changes nothing; its own going takes it to the desk's screen.
    form->Arena->ScreenRemoved(screens[0]);
    EXPECT_EQ(form->Arena->ShownOn(), screens[1]);
    form->Arena->ScreenRemoved(screens[1]);
    Settle();
    EXPECT_EQ(form->Arena->ShownOn(), screens[0]);
    EXPECT_TRUE(form->Arena->isVisible());
    EXPECT_TRUE(screens[0]->geometry().contains(form->Arena->geometry().center()));
    EXPECT_TRUE(boxes->shown().isEmpty());
}

} // namespace
