// The arena screen, offscreen: at the sizes of the usual arena monitors and projectors everything stands
// whole inside the window, in type that can be read from the stands, the competitor on course above the
// best N of the ranking; it follows every snapshot the window publishes, chooses and keeps its screen,
// leaves a screen that goes away, and closing it changes nothing else.

#include "../publishing/snapshot_builders.h"
#include "../spreadsheet/locale_scope.h"
#include "app_shell/Unit1.h"
#include "app_shell/arena_screen.h"
#include "app_shell/settings_store.h"
#include "platform/message_box.h"
#include "publishing/results_feed.h"
#include "window_test_support.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <memory>

namespace key = vireth::settings;
using vireth::ArenaScreen;
using namespace vireth::publishing;

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Twelve competitors with names of a real start list's lengths, the sheet not yet sorted; one without a
// rank (not started); the competitor on course has just finished third.
SnapshotPtr ShowClass(bool finished) {
    const LocaleScope locale(pointLocale());
    auto s = std::make_shared<ResultsSnapshot>();
    s->title = QStringLiteral("Grand Prix");
    const char *riders[] = {"Søren Ågård-Nielsen", "Chloé Dubois",    "Sophie O'Brien", "Marco Bellini",
                            "Lukas Hofer",         "Eva Novaková",    "Thomas Brunner", "Anna Bergström",
                            "Inès García López",   "Björn Lindqvist", "Léa Durand",     "Paul Janssen"};
    const char *horses[] = {"Balou du Rouet", "Éclair de Hus",  "Lord Z",    "Stakkato Gold",
                            "Calvados",       "Graf Grannus",   "Cornflake", "Quintana",
                            "Larissa",        "Zoë van 't Hof", "Célestine", "Nabucco"};
    for (int i = 0; i < 12; ++i) {
        // Ranks 12..1 down the rows: the best stand last in the sheet.
        const std::optional<int> rank = i == 5 ? std::nullopt : std::optional<int>(12 - i);
        // Points 0, 4, 8 and times 70.10, 69.11, ... in the point locale's texts.
        s->competitors.append(Competitor(i + 2, 101 + i, rank, QString::fromUtf8(riders[i]),
                                         QString::fromUtf8(horses[i]), i % 3 * 4.0, 70.1 - i * 0.99,
                                         QStringLiteral("OK")));
    }
    s->current.startNumber = 1234;
    s->current.rider = QString::fromUtf8("Søren Ågård-Nielsen");
    s->current.horse = QString::fromUtf8("Balou du Rouet");
    s->current.timeText = QStringLiteral("000056.33");
    s->current.pointsText = QStringLiteral("12.25");
    s->current.rank = 3;
    s->current.finished = finished;
    return s;
}

class Arena : public shell_test::Isolated {};

TEST_F(Arena, EverythingStandsWholeAndReadableAtTheArenaScreensSizes) {
    const struct {
        QSize size;
        int top;
    } cases[] = {{{1280, 720}, 5}, {{1920, 1080}, 5}, {{1280, 720}, 10}, {{1920, 1080}, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " top " << c.top);
        ArenaScreen arena;
        arena.SetTop(c.top);
        arena.resize(c.size);
        arena.show();
        arena.ShowSnapshot(ShowClass(true));
        Settle();
        ASSERT_EQ(arena.size(), c.size);

        QList<QLabel *> shown = {arena.NumberL, arena.RiderL,  arena.HorseL,
                                 arena.TimeL,   arena.FaultsL, arena.RankL};
        ASSERT_EQ(arena.TopLabels.size(), c.top);
        for (const auto &row : arena.TopLabels)
            for (QLabel *l : row)
                if (!l->text().isEmpty())
                    shown << l;
        const QRect window(QPoint(0, 0), c.size);
        for (int i = 0; i < shown.size(); ++i) {
            QLabel *l = shown[i];
            const std::string what = l->objectName().toStdString() + " \"" + l->text().toStdString() + "\"";
            EXPECT_TRUE(window.contains(l->geometry())) << what << " leaves the window";
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width())
                << what << " is cut";
            EXPECT_LE(QFontMetrics(l->font()).height(), l->height()) << what << " is cut";
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(l->geometry().intersects(shown[j]->geometry()))
                    << what << " overlaps " << shown[j]->objectName().toStdString();
        }
        // Readable from the stands: the competitor on course in type of at least a tenth of the screen's
        // height, the best five in at least a twentieth (ten lines: a fortieth).
        EXPECT_GE(arena.TimeL->font().pixelSize(), c.size.height() / 10);
        EXPECT_GE(arena.RiderL->font().pixelSize(), c.size.height() / 14);
        EXPECT_GE(arena.TopLabels[0][vireth::TopRider]->font().pixelSize(), c.size.height() / (c.top * 4));
    }
}

TEST(ArenaFigure, DropsTheBoardsPaddingAndKeepsTheFigure) {
    const struct {
        const char *panel;
        const char *shown;
    } cases[] = {
        {"000056.33", "56.33"},
        {"000105.23", "105.23"},
        {"  56,33", "56,33"},
        {"000000.00", "0.00"},
        {" 4.00", "4.00"},
        {"00.00", "0.00"},
        {"12.25", "12.25"},
        {"", ""},
        {"0", "0"},
        {"???,??", "???,??"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vireth::ArenaFigure(QString::fromLatin1(c.panel)), QString::fromLatin1(c.shown)) << c.panel;
}

TEST_F(Arena, ShowsTheCompetitorOnCourseAndTheBestInRankOrder) {
    ArenaScreen arena;
    arena.SetTop(5);
    arena.resize(1280, 720);
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished" : "on course");
        arena.ShowSnapshot(ShowClass(finished));
        EXPECT_EQ(arena.NumberL->text(), QStringLiteral("1234"));
        EXPECT_EQ(arena.RiderL->text(), QString::fromUtf8("Søren Ågård-Nielsen"));
        EXPECT_EQ(arena.HorseL->text(), QStringLiteral("Balou du Rouet"));
        // The board pads its time with zeros; the stands read the figure.
        EXPECT_EQ(arena.TimeL->text(), QStringLiteral("56.33"));
        EXPECT_TRUE(arena.FaultsL->text().contains(QStringLiteral("12.25")));
        // The rank only once the finish is written.
        EXPECT_EQ(arena.RankL->text().contains(QLatin1Char('3')), finished)
            << arena.RankL->text().toStdString();
    }
    // Ranks 1..5 stand in rows 13, 12, 11, 10, 9 of the sheet: start numbers 112, 111, 110, 109, 108.
    const QStringList ranks = {"1.", "2.", "3.", "4.", "5."};
    const QStringList numbers = {"112", "111", "110", "109", "108"};
    ASSERT_EQ(arena.TopLabels.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(arena.TopLabels[i][vireth::TopRank]->text(), ranks[i]);
        EXPECT_EQ(arena.TopLabels[i][vireth::TopNumber]->text(), numbers[i]);
    }
    EXPECT_EQ(arena.TopLabels[0][vireth::TopRider]->text(), QStringLiteral("Paul Janssen"));
    EXPECT_EQ(arena.TopLabels[0][vireth::TopTime]->text(), QStringLiteral("59.21"));
    // Nobody and nothing yet: every text empty.
    arena.ShowSnapshot(nullptr);
    EXPECT_TRUE(arena.NumberL->text().isEmpty());
    EXPECT_TRUE(arena.TopLabels[0][vireth::TopRider]->text().isEmpty());
}

TEST(ArenaScreenChoice, StoredScreenElseTheSecondElseTheOnly) {
    const struct {
        int screens;
        int stored;
        int index;
    } cases[] = {{2, 1, 0}, {2, 2, 1}, {2, 0, 1}, {2, 3, 1}, {1, 2, 0}, {3, 3, 2}, {0, 1, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(vireth::ArenaScreenIndex(c.screens, c.stored), c.index) << c.screens << " " << c.stored;
}

TEST(ArenaScreenChoice, AScreenThatGoesTakesTheWindowToOneThatRemains) {
    // Only the pointers' identities matter here.
    QScreen *desk = reinterpret_cast<QScreen *>(std::uintptr_t(0x1000));
    QScreen *arena = reinterpret_cast<QScreen *>(std::uintptr_t(0x2000));
    QScreen *projector = reinterpret_cast<QScreen *>(std::uintptr_t(0x3000));
    const QList<QScreen *> all = {desk, arena, projector};
    EXPECT_EQ(vireth::ScreenAfterRemoval(all, arena, arena), desk);
    EXPECT_EQ(vireth::ScreenAfterRemoval(all, projector, arena), arena) << "another screen went";
    EXPECT_EQ(vireth::ScreenAfterRemoval({arena}, arena, arena), nullptr);
}

class ArenaInWindow : public shell_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Store(key::ComPort, 0);
        Store(key::LanguageFile, QString());
        form = std::make_unique<TForm1>();
        form->show();
        Settle();
    }
};

TEST_F(ArenaInWindow, FollowsEverySnapshotRemembersItsScreenAndClosesAlone) {
    TForm1 &f = *form;
    Store(key::ArenaTop, 3);
    f.Results->Publish(ShowClass(false));
    f.OpenArenaScreen(0);
    Settle();
    ASSERT_TRUE(f.Arena);
    EXPECT_TRUE(f.Arena->isVisible());
    EXPECT_TRUE(f.Arena->isFullScreen());
    EXPECT_EQ(f.Arena->ShownOn(), QGuiApplication::screens().at(0));
    EXPECT_EQ(Stored().value(key::ArenaScreenNumber), QStringLiteral("1"));
    EXPECT_EQ(f.Arena->TopLabels.size(), 3) << "the \"Arena Top\" setting";
    // It opened on the latest snapshot and follows each new one.
    EXPECT_TRUE(f.Arena->RankL->text().isEmpty());
    // It follows once the line that published is handled: not inside Publish, and of a run of
    // snapshots only the last.
    f.Results->Publish(ShowClass(true));
    EXPECT_TRUE(f.Arena->RankL->text().isEmpty()) << "laid out inside the timing line";
    Settle();
    EXPECT_FALSE(f.Arena->RankL->text().isEmpty());
    f.Results->Publish(ShowClass(false));
    f.Results->Publish(ShowClass(true));
    Settle();
    EXPECT_FALSE(f.Arena->RankL->text().isEmpty()) << "the last of a run is shown";

    // Closing it leaves the main window and the feed as they were.
    const QString caption = f.windowTitle();
    f.Arena->close();
    Settle();
    EXPECT_FALSE(f.Arena);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), caption);
    EXPECT_TRUE(boxes->shown().isEmpty());
    f.Results->Publish(ShowClass(false));
    Settle();
    EXPECT_EQ(f.Results->Latest()->current.finished, false);
}

} // namespace
