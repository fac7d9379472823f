// Competitors whom the list does not name for certain: a start number that is not in it, typed as a text,
// or in two rows. A finish for nobody is logged and shown, never lost without a word, and what such a
// competitor's lines leave behind does not change what the next competitor's lines do.

#include "timing_event_fake_host.h"

#include "spreadsheet/f1_book.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

namespace vireth::test {
namespace {

constexpr int kTime = 11, kPoints = 10;

// One competitor's round as the board repeats it: named, running without a rank, ranked, the finish
// three times (the first arms, the second writes, the third is ignored).
std::vector<ZivEvent> Round(int bib, const char *clock, const char *pointsHead = " 0") {
    std::vector<ZivEvent> lines{startLine(bib, 0)};
    for (int i = 0; i < 5; ++i)
        lines.push_back(runningLine("00:00:12.300"));
    lines.push_back(startLine(bib, 2));
    for (int i = 0; i < 3; ++i)
        lines.push_back(finishLine(clock, pointsHead, "00"));
    return lines;
}

// A list of 5, 17 and 23 in rows 2..4 and the handler that receives the board's lines.
struct Desk {
    Desk() {
        sheet.SetTextRC(1, 1, QStringLiteral("Bib"));
        const int bibs[] = {5, 17, 23};
        for (int i = 0; i < 3; ++i)
            sheet.SetNumberRC(i + 2, 1, bibs[i]);
        proc.state().startListOpened();
    }
    void Play(const std::vector<ZivEvent> &lines) {
        for (const ZivEvent &line : lines)
            proc.lineReceived(host, sheet, host.settings(), line);
    }

    TF1Book sheet;
    FakeTimingHost host;
    TimingEventProcessor proc;
};

class UnlistedCompetitor : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

// 17 rides again after others: its result goes on the fourth running line, whether the rider before was
// in the list (23) or a late entry that is not (77) and finished clear, as the running lines before.
TEST_F(UnlistedCompetitor, ARerideDeletesTheResultWhoeverRodeBefore) {
    for (const int before : {23, 77}) {
        SCOPED_TRACE(before);
        Desk desk;
        desk.Play(Round(17, "00:00:45.120"));
        desk.Play(Round(5, "00:00:50.000"));
        desk.Play(Round(before, "00:00:48.000"));
        ASSERT_DOUBLE_EQ(desk.sheet.NumberRC(3, kTime), 45.12);
        desk.host.activityLog.clear();

        std::vector<ZivEvent> again{startLine(17, 0)};
        for (int i = 0; i < 5; ++i)
            again.push_back(runningLine("00:00:00.500"));
        desk.Play(again);

        EXPECT_EQ(desk.sheet.EntryRC(3, kTime), "");
        EXPECT_EQ(desk.host.activityLog.count("Deleted Time+Points Nr. 17"), 1);
    }
}

struct RowCase {
    const char *name;
    std::function<void(TF1Book &)> fill; // changes to the list of 5, 17 and 23 in rows 2..4
    bool written;                        // the finish of 17 lands in row 3
    const char *report;                  // otherwise this line is logged and shown
};

TEST_F(UnlistedCompetitor, AFinishIsWrittenToTheOneRowOfItsNumberOrReported) {
    const RowCase cases[] = {
        {"NumberInTheList", [](TF1Book &) {}, true, ""},
        {"NumberTypedAsText", [](TF1Book &b) { b.SetTextRC(3, 1, "17"); }, true, ""},
        {"TextWithSpaces", [](TF1Book &b) { b.SetTextRC(3, 1, " 17 "); }, true, ""},
        {"TextThatIsNoWholeNumber", [](TF1Book &b) { b.SetTextRC(3, 1, "17a"); }, false,
         "Finish not written: start number 17 is not in the list (time 45.12, points 4)"},
        {"NumberMissing", [](TF1Book &b) { b.SetTextRC(3, 1, ""); }, false,
         "Finish not written: start number 17 is not in the list (time 45.12, points 4)"},
        {"NumberInTwoRows", [](TF1Book &b) { b.SetNumberRC(5, 1, 17); }, false,
         "Finish not written: start number 17 is in rows 3 and 5 (time 45.12, points 4)"},
        {"TextAndNumberInTwoRows",
         [](TF1Book &b) {
             b.SetTextRC(3, 1, "17");
             b.SetNumberRC(5, 1, 17);
         },
         false, "Finish not written: start number 17 is in rows 3 and 5 (time 45.12, points 4)"},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        c.fill(desk.sheet);

        desk.Play(Round(17, "00:00:45.120", " 4"));

        EXPECT_EQ(desk.sheet.NumberRC(3, kTime), c.written ? 45.12 : 0.0);
        EXPECT_EQ(desk.sheet.NumberRC(3, kPoints), c.written ? 4.0 : 0.0);
        EXPECT_EQ(desk.sheet.EntryRC(5, kTime), "");
        EXPECT_EQ(desk.host.activityLog.filter("Finish not written").size(), c.written ? 0 : 1);
        if (!c.written) {
            EXPECT_THAT(desk.host.activityLog, ::testing::Contains(QString::fromLatin1(c.report)));
        }
        EXPECT_EQ(desk.host.finishAlert, QString::fromLatin1(c.report));
        // Sort and save follow either way; the state is applied to the finisher's row only.
        EXPECT_TRUE(desk.host.calls.contains("sort"));
        EXPECT_EQ(desk.host.calls.contains("state"), c.written);

        // The report stays until the next finish is written.
        desk.Play(Round(23, "00:00:50.000"));
        EXPECT_EQ(desk.host.finishAlert, "");
    }
}

// A finish for nobody in two phases (the first phase is timed without a rank) is reported as well; a
// running time is no finish.
TEST_F(UnlistedCompetitor, TwoPhaseFinishesForNobodyAreReportedRunningTimesAreNot) {
    Desk desk;
    desk.host.layout.twoPhase = true;
    desk.host.layout.time = 16;
    desk.host.layout.points = 15;
    std::vector<ZivEvent> lines{startLine(99, 0)};
    for (int i = 0; i < 5; ++i)
        lines.push_back(runningLine("00:00:12.300"));
    for (int i = 0; i < 3; ++i)
        lines.push_back(finishLine("00:00:45.120", " 4", "00"));
    desk.Play(lines);
    EXPECT_THAT(desk.host.activityLog.filter("Finish not written"),
                ::testing::ElementsAre("Finish not written: start number 99 is not in the list (time 45.12, "
                                       "points 4)"));
}

} // namespace
} // namespace vireth::test
