// The competitor panel, the silence watchdog, the display-board log and the life of the handler's state
// across opening a start list and the window's creation.

#include "timing_event_fake_host.h"

#include "spreadsheet/f1_book.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <stdexcept>

namespace vireth::test {
namespace {

// A sheet with the bib in column 1, horse in 2 and rider in 3; number 17 stands in row 3. The
// tests read time from column 11, points from 10 and state from 12, which must fit the default
// ColumnLayout of the fake host.
class TimingPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::German));
        sheet.SetTextRC(1, 1, QStringLiteral("Bib"));
        sheet.SetNumberRC(2, 1, 5);
        sheet.SetNumberRC(3, 1, 17);
        sheet.SetTextRC(3, 2, QStringLiteral("Quintana"));
        sheet.SetTextRC(3, 3, QStringLiteral("Anna Berg"));
        proc.state().startListOpened();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // The settings are built anew for each line, so a change to the host's fields takes effect
    // with the next one.
    void feed(const ZivEvent &e) { proc.lineReceived(host, sheet, host.settings(), e); }

    TF1Book sheet;
    FakeTimingHost host;
    TimingEventProcessor proc;
};

TEST_F(TimingPanelTest, StartNumberLineShowsCompetitorAndRank) {
    // Place 0 means no rank yet and is shown as "-".
    feed(startLine(17, 0));
    EXPECT_EQ(host.startNumber, "17");
    EXPECT_EQ(host.rank, "-");
    EXPECT_EQ(host.competitor, "Anna Berg");
    EXPECT_EQ(host.horse, "Quintana");
    EXPECT_TRUE(proc.state().CompetitorFound);

    // The same number again only follows the rank: the row is not read again and nothing is logged.
    sheet.SetTextRC(3, 3, QStringLiteral("Someone Else"));
    feed(startLine(17, 3));
    EXPECT_EQ(host.rank, "3");
    EXPECT_EQ(proc.state().CurrentRank, 3);
    EXPECT_EQ(host.competitor, "Anna Berg");
    EXPECT_EQ(host.activityLog, QStringList{"Start number changed"});
}

TEST_F(TimingPanelTest, UnknownNumberShowsPlaceholdersButStillTimeAndPoints) {
    // Number 17 comes first so that real names are on the panel and CompetitorFound is true; only
    // then does 99 prove that both are replaced.
    feed(startLine(17, 1));
    feed(startLine(99, 1));
    EXPECT_EQ(host.startNumber, "99");
    EXPECT_EQ(host.competitor, "No Competitor name loaded");
    EXPECT_EQ(host.horse, "No Horse name loaded");
    EXPECT_FALSE(proc.state().CompetitorFound);
    feed(finishLine("00:00:45.120", " 4", "00"));
    EXPECT_EQ(host.time, "000045,12");
    EXPECT_EQ(host.points, " 4,00");
}

TEST_F(TimingPanelTest, WithoutAListOrWithNumberZeroTheNumberIsUnknown) {
    feed(startLine(17, 1));
    ASSERT_TRUE(proc.state().CompetitorFound);
    feed(startLine(0, 1));
    EXPECT_EQ(host.startNumber, "???");
    EXPECT_EQ(host.competitor, "No Competitor name loaded");
    EXPECT_TRUE(proc.state().CompetitorFound); // left as it was

    // Without an open list the sheet is not searched, though 17 is still in it. The rank comes
    // from the line itself and is shown all the same.
    proc.state().windowCreated(false);
    feed(startLine(17, 1));
    EXPECT_EQ(host.startNumber, "???");
    EXPECT_EQ(host.horse, "No Horse name loaded");
    EXPECT_EQ(host.rank, "1");
}

TEST_F(TimingPanelTest, AddressOtherThanAIsATimeLine) {
    feed(startLine(17, 1));
    ZivEvent e = finishLine("00:00:51.000");
    e.address = 'B';
    // A start number is set on purpose: with an address other than 'A' it must not be taken over.
    e.startNumber = 42;
    feed(e);
    EXPECT_EQ(host.startNumber, "17");
    EXPECT_EQ(host.time, "000051,00");
}

TEST_F(TimingPanelTest, SilenceTurnsThePanelRedOnceAndTheNextLineClearsIt) {
    feed(startLine(17, 1));
    EXPECT_TRUE(host.watchdogRunning);
    // The timeout switches the watchdog off itself, so one silence gives one alarm and one log
    // entry. The next line received lifts the alarm and starts the watchdog again.
    proc.dataTimeout(host, TimingTexts());
    EXPECT_TRUE(host.alarm);
    EXPECT_FALSE(host.watchdogRunning);
    EXPECT_EQ(host.activityLog.count("Data receive timeout"), 1);
    feed(startLine(17, 1));
    EXPECT_FALSE(host.alarm);
    EXPECT_TRUE(host.watchdogRunning);
}

// An exception from save() leaves lineReceived, but the watchdog has to be switched on again on
// that path too, or a later silence would go unnoticed.
TEST_F(TimingPanelTest, WatchdogRunsAgainWhenAnAutomaticActionThrows) {
    struct ThrowingSave : FakeTimingHost {
        void save() override { throw std::runtime_error("disk gone"); }
    } throwing;
    const ZivEvent fin = finishLine("00:00:45.120", " 4", "00");
    proc.lineReceived(throwing, sheet, throwing.settings(), startLine(17, 2));
    proc.lineReceived(throwing, sheet, throwing.settings(), fin);
    // The first finish line only arms the result; the second writes it and starts the automatic
    // actions, so save() is reached, and throws, only here.
    EXPECT_THROW(proc.lineReceived(throwing, sheet, throwing.settings(), fin), std::runtime_error);
    EXPECT_TRUE(throwing.watchdogRunning);
}

TEST_F(TimingPanelTest, DebugCopiesEveryRawLine) {
    // A digit in the decimals only, with no seconds, is a standing time that the handler ignores.
    // The raw log must still get it, so copying cannot wait until a line has been accepted.
    const ZivEvent ignored = standingLine("          5 ");
    feed(ignored);
    EXPECT_TRUE(host.zivLog.isEmpty());
    proc.state().DebugEnabled = true;
    feed(startLine(17, 1));
    feed(ignored);
    ASSERT_EQ(host.zivLog.size(), 2);
    EXPECT_EQ(host.zivLog[0], QString::fromLatin1(startLine(17, 1).text));
    EXPECT_TRUE(host.zivLog[1].endsWith(QLatin1Char('\r')));
}

TEST_F(TimingPanelTest, StandingTimeIsHandledForFourLinesOnly) {
    const ZivEvent standing = standingLine("00:00:05.000");
    feed(startLine(17, 0));
    for (int i = 0; i < 4; ++i)
        feed(standing);
    // A standing time puts "0" in the state cell even when it was empty before.
    ASSERT_EQ(sheet.EntryRC(3, 12), "0");
    // The operator sets the state while the board still shows the standing time: it must stay.
    sheet.SetEntryRC(3, 12, QStringLiteral("OK"));
    // Any further standing line that was still handled would delete this time and turn the "OK"
    // back into "0".
    sheet.SetNumberRC(3, 11, 61.5);
    for (int i = 0; i < 8; ++i)
        feed(standing);
    EXPECT_EQ(sheet.EntryRC(3, 12), "OK");
    EXPECT_DOUBLE_EQ(sheet.NumberRC(3, 11), 61.5);
}

// The handler remembers the number on course and the last finish. Without a reset on opening, 17
// would count as already known and the repeated finish as already written, so the fresh list would
// stay empty.
TEST_F(TimingPanelTest, OpeningAListMakesTheCompetitorOnCourseNewAgain) {
    const ZivEvent fin = finishLine("00:00:45.120", " 4", "00");
    feed(startLine(17, 2));
    feed(fin);
    feed(fin);
    ASSERT_DOUBLE_EQ(sheet.NumberRC(3, 11), 45.12);
    sheet.SetTextRC(3, 11, QString()); // as if a fresh list had been opened
    sheet.SetTextRC(3, 10, QString());
    proc.state().startListOpened();
    feed(startLine(17, 2));
    EXPECT_EQ(host.activityLog.count("Start number changed"), 2);
    feed(fin); // LastMode was cleared: the same finish is armed and written again
    feed(fin);
    EXPECT_DOUBLE_EQ(sheet.NumberRC(3, 11), 45.12);
}

// CompetitorFound alone does not permit writing. With a list open, the second of these finish
// lines would fill column 11; after windowCreated(false) three of them leave it empty.
TEST_F(TimingPanelTest, WindowCreationStopsWritingUntilAListIsOpened) {
    const ZivEvent fin = finishLine("00:00:45.120", " 4", "00");
    feed(startLine(17, 2));
    proc.state().windowCreated(false);
    EXPECT_TRUE(proc.state().CompetitorFound); // kept across the soft restart
    feed(startLine(17, 2));
    for (int i = 0; i < 3; ++i)
        feed(fin);
    EXPECT_EQ(sheet.EntryRC(3, 11), QString());
}

} // namespace
} // namespace vireth::test
