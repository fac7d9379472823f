// Open, save, state and sort on the real window: the buttons and the handlers the display-board handler
// calls, with the window's fields, controls, boxes, dialogs and log lines.

#include "app_shell/alert_strip.h"
#include "app_shell/finish_actions.h"
#include "app_shell/results_window.h"
#include "results_test_support.h"
#include "timing_link/timing_journal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Columns count from 1 and agree with the headings below: "Points" is the tenth entry, "Time" the
// eleventh. The window's default layout uses the same places for points, time and state.
constexpr int kPoints = 10, kTime = 11, kState = 12, kRank = 6;

// Headings and five competitors 1..5 in rows 2..6: points, times and states of the ranking example.
void FiveCompetitors(TF1Book &book) {
    const QStringList headings = {"Bib", "Horse", "Rider", "",       "",     "Rank",
                                  "",    "",      "",      "Points", "Time", "State"};
    for (int c = 0; c < headings.size(); ++c)
        if (!headings[c].isEmpty())
            book.SetTextRC(1, c + 1, headings[c]);
    // By bib: 17 has 0 points in 70.1, 18 has 4 in 65.0, 19 has 0 in 68.3, 20 has 4 in 65.0, 21
    // has 8 in 80.2. Bibs 18 and 20 tie on purpose, so that a shared rank appears.
    const double points[] = {0, 4, 0, 4, 8};
    const double times[] = {70.1, 65.0, 68.3, 65.0, 80.2};
    for (int i = 0; i < 5; ++i) {
        book.SetNumberRC(i + 2, 1, 17 + i);
        book.SetTextRC(i + 2, 3, QStringLiteral("Rider %1").arg(17 + i));
        book.SetNumberRC(i + 2, kPoints, points[i]);
        book.SetNumberRC(i + 2, kTime, times[i]);
        book.SetTextRC(i + 2, kState, "OK");
    }
}

class ResultsData : public results_test::Window {
protected:
    // Returns the full path, or an empty string when the list could not be written.
    QString List(const QString &name) {
        return results_test::WriteStartList(DocumentsDir() + "/" + name, FiveCompetitors);
    }
    // The answer has to be queued first, because click() runs the handler, and with it the dialog,
    // before it returns.
    void OpenThroughButton(const QString &path) {
        dialogs->queueAnswer(path);
        form->OpenFile->click();
    }
};

TEST_F(ResultsData, SaveBeforeAnyOpenAsksForATargetAndCancelOnlyLogs) {
    Start();
    dialogs->queueAnswer(std::nullopt);
    form->SaveFile->click();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown()[0].objectName, "SaveDataDlg");
    EXPECT_EQ(dialogs->shown()[0].initialDir, DocumentsDir());
    // No file name has been set yet, so nothing follows the colon.
    EXPECT_EQ(LastLog(), "File NOT saved: ");
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_F(ResultsData, OpenMarksTheListLoadedAndSavesGoToItsPath) {
    Start();
    const QString path = List("class.xls");
    // Values left over from an earlier competitor, set so that the reset by the open can be seen.
    form->Timing.state().CurrentStartNumber = 12;
    form->Timing.state().LastMode = 'F';

    OpenThroughButton(path);

    EXPECT_EQ(dialogs->shown()[0].objectName, "OpenDataDlg");
    EXPECT_EQ(dialogs->shown()[0].initialDir, DocumentsDir());
    EXPECT_EQ(LastLog(), "File opened: " + path);
    EXPECT_TRUE(form->Timing.state().DataLoaded);
    EXPECT_EQ(form->Timing.state().CurrentStartNumber, 0);
    EXPECT_EQ(form->Timing.state().LastMode, 0);
    EXPECT_FALSE(form->Data->Modified());
    EXPECT_EQ(form->SaveDataDlg->FileName, path);

    form->Data->SetTextRC(3, 3, "Rider changed");
    form->SaveFile->click();
    // The only dialog is still the one for opening: the save took its target from SaveDataDlg,
    // which the open had filled.
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(LastLog(), "File saved: " + path);
    EXPECT_EQ(results_test::XlrdCell(path, 3, 3), "text\tRider changed");
}

TEST_F(ResultsData, FailedOpenKeepsTheLoadedListAndItsTarget) {
    Start();
    const QString path = List("class.xls");
    OpenThroughButton(path);
    const QString damaged = DocumentsDir() + "/damaged.xls";
    QFile::copy(QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xls/bad_truncated.xls"), damaged);

    OpenThroughButton(damaged);

    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].text, "Could not open data file!");
    EXPECT_EQ(LastLog(), "File open error " + damaged);
    // Both the save target and the cells survive, so a later save still writes the first list to
    // its own path.
    EXPECT_EQ(form->SaveDataDlg->FileName, path);
    EXPECT_TRUE(form->Timing.state().DataLoaded);
    EXPECT_EQ(form->Data->TextRC(2, 3), "Rider 17");
}

TEST_F(ResultsData, OpeningAnotherListSavesTheChangedOneOnYes) {
    Start();
    const QString first = List("first.xls");
    const QString second = List("second.xls");
    OpenThroughButton(first);
    form->Data->SetTextRC(2, 3, "Changed in first");

    // The Yes has to be waiting before the open, since the question comes up inside that click.
    boxes->queueAnswer(vireth::IDYES);
    OpenThroughButton(second);

    EXPECT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown()[0].caption, "Save Data?");
    // The order matters: the changed list is written to its own path before the second one
    // replaces it in the window.
    EXPECT_THAT(LogLines().mid(LogLines().size() - 2),
                ElementsAre("File saved: " + first, "File opened: " + second));
    EXPECT_EQ(results_test::XlrdCell(first, 2, 3), "text\tChanged in first");
    EXPECT_EQ(form->SaveDataDlg->FileName, second);
}

TEST_F(ResultsData, StateByOperatorSavesAndLogsByTimingPortOnlyWrites) {
    Start();
    const QString path = List("class.xls");
    OpenThroughButton(path);
    ASSERT_TRUE(form->SaveAutomatic->isChecked());
    // Bibs start at 17 in row 2, so 19 is found in row 4.
    form->StartNumberL->setText("19");

    form->State->setCurrentIndex(3); // "DNF"
    form->ApplyState->click();
    EXPECT_EQ(form->Data->EntryRC(4, kState), "DNF");
    EXPECT_EQ(LastLog(), "State saved: DNF @Start number:19");
    // The file is saved before the state line is logged, so the save is the last line but one.
    EXPECT_THAT(LogLines().mid(LogLines().size() - 2, 1), ElementsAre("File saved: " + path));
    EXPECT_EQ(results_test::XlrdCell(path, 4, kState), "text\tDNF");
    EXPECT_EQ(form->State->currentIndex(), 0);

    const int lines = int(LogLines().size());
    form->State->setCurrentIndex(2); // "DISQ", as the display-board handler applies it after a finish
    // The sender decides what happens. With the timing port as sender the cell is written and the
    // list stays modified, but no save and no log line follow, although automatic saving is on.
    form->ApplyStateClick(form->TimingPort.get());
    EXPECT_EQ(form->Data->EntryRC(4, kState), "DISQ");
    EXPECT_TRUE(form->Data->Modified());
    EXPECT_EQ(LogLines().size(), lines);
    EXPECT_EQ(form->State->currentIndex(), 0);

    // This text names no bib, so nothing is logged, yet the state box still returns to its first
    // entry.
    form->StartNumberL->setText("???");
    form->State->setCurrentIndex(4);
    form->ApplyState->click();
    EXPECT_EQ(LogLines().size(), lines);
    EXPECT_EQ(form->State->currentIndex(), 0);
}

TEST_F(ResultsData, StatesTheBoardCannotTellGoToTheJournalWithTheirStartNumber) {
    Start();
    OpenThroughButton(List("class.xls"));
    ASSERT_TRUE(form->Journal && form->Journal->IsOpen());
    const struct {
        const char *startNumber;
        int stateIndex;
        bool byOperator;
        const char *journalled; // empty: nothing journalled
    } cases[] = {
        {"19", 3, true, "DNF"},   // by hand
        {"20", 0, true, "OK"},    // by hand, even the first item
        {"18", 0, false, ""},     // at a finish: the rebuild applies "OK" itself
        {"21", 2, false, "DISQ"}, // at a finish, a state the operator had chosen
        {"???", 2, true, ""},     // nobody on course: nothing applied
        {"99", 2, true, ""},      // no such competitor
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.startNumber);
        form->StartNumberL->setText(c.startNumber);
        form->State->setCurrentIndex(c.stateIndex);
        form->ApplyStateClick(c.byOperator ? static_cast<QObject *>(form->ApplyState)
                                           : form->TimingPort.get());
        QFile file(form->Journal->FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<vireth::JournalNote> notes = vireth::ReadJournal(file.readAll()).notes;
        ASSERT_FALSE(notes.isEmpty());
        const std::optional<vireth::AppliedState> last = vireth::ParseStateAppliedNote(notes.last().text);
        if (*c.journalled == 0) {
            EXPECT_TRUE(!last || last->startNumber != QString(c.startNumber).toInt())
                << notes.last().text.data();
        } else {
            ASSERT_TRUE(last) << notes.last().text.data();
            EXPECT_EQ(last->startNumber, QString(c.startNumber).toInt());
            EXPECT_EQ(last->state.toStdString(), c.journalled);
        }
    }
}

// The documents folder gone under the running program: the journal and the activity log say so on the
// main page, not only in a log nobody reads; the journal's alert goes once it writes again.
TEST_F(ResultsData, AJournalOrLogThatCannotBeWrittenStandsOnTheAlertStrip) {
    Start();
    ASSERT_TRUE(form->Journal->IsOpen());
    ASSERT_TRUE(form->Alerts->Alerts().isEmpty());
    const QString docs = DocumentsDir();
    ASSERT_TRUE(QDir(docs).removeRecursively());
    {
        QFile blocker(docs); // a file where the folder was: neither file can be made again
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    form->Journal->Append("A 17     00:00:00.000 0\r");
    EXPECT_TRUE(form->Alerts->AlertText("journal").startsWith("Journal not written: " + docs + "/"))
        << form->Alerts->Alerts().join('\n').toStdString();
    EXPECT_TRUE(form->Alerts->AlertText("log Activity log")
                    .startsWith("Activity log not written: " + docs + "/TorvaloVirethActivityLog.txt ("))
        << form->Alerts->Alerts().join('\n').toStdString();

    ASSERT_TRUE(QFile::remove(docs));
    form->Journal->Append("A 18     00:00:00.000 0\r");
    EXPECT_FALSE(form->Alerts->HasAlert("journal"));
    EXPECT_TRUE(form->Alerts->HasAlert("log Activity log"))
        << "its lines are written from the screen at the close";
}

TEST_F(ResultsData, SortButtonRanksTheFiveCompetitorsWithTheLayoutOfTheMoment) {
    Start();
    OpenThroughButton(List("class.xls"));
    const int before = int(LogLines().size());

    form->SortDataB->click();

    std::vector<double> bibs, ranks;
    for (int row = 2; row <= 6; ++row) {
        bibs.push_back(form->Data->NumberRC(row, 1));
        ranks.push_back(form->Data->NumberRC(row, kRank));
    }
    // Fewer points come first, then the shorter time: 19 (0, 68.3) beats 17 (0, 70.1). 18 and 20
    // are equal in both and share rank 3, so rank 4 is left out and 21 gets 5.
    EXPECT_THAT(bibs, ElementsAre(19, 17, 18, 20, 21));
    EXPECT_THAT(ranks, ElementsAre(1, 2, 3, 3, 5));
    EXPECT_THAT(LogLines().mid(before, 5),
                ElementsAre("Sort1 Started", "Amount of Bibs:5", "Time Format set, start sorting",
                            "Amount of Results:5", "Finished sorting"));

    // A changed points column applies to the next sort at once: column 9 is empty, so times decide.
    form->PointsColE->setText("9");
    form->SortDataB->click();
    bibs.clear();
    for (int row = 2; row <= 6; ++row)
        bibs.push_back(form->Data->NumberRC(row, 1));
    // By time alone: 18 and 20 with 65.0, 19 with 68.3, 17 with 70.1, 21 with 80.2. The equal pair
    // keeps its order.
    EXPECT_THAT(bibs, ElementsAre(18, 20, 19, 17, 21));
}

TEST_F(ResultsData, StartListNamedAtStartOpensWithoutADialog) {
    Start();
    const QString path = List("class.xls");
    EXPECT_TRUE(vireth::OpenStartListAtStart(*form, path));
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_EQ(LastLog(), "File opened: " + path);
    EXPECT_TRUE(form->Timing.state().DataLoaded);
    EXPECT_EQ(form->SaveDataDlg->FileName, path);
    EXPECT_EQ(form->OpenDataDlg->FileName, path);

    // A fresh window, so that the loaded flag and the save target of the first one cannot carry
    // over into the checks on a failed open.
    Start();
    EXPECT_FALSE(vireth::OpenStartListAtStart(*form, DocumentsDir() + "/missing.xls"));
    EXPECT_EQ(boxes->shown().size(), 1);
    EXPECT_FALSE(form->Timing.state().DataLoaded);
    EXPECT_TRUE(form->SaveDataDlg->FileName.isEmpty());
}

// What in a list keeps results from their riders is told at the open and at every sort, in the log and on
// the main page; a finish for nobody stays on the main page until the next finish is written.
TEST_F(ResultsData, ListFaultsAndFinishesForNobodyAreShownOnTheMainPage) {
    Start();
    const QString path = results_test::WriteStartList(DocumentsDir() + "/groups.xls", [](TF1Book &book) {
        FiveCompetitors(book);
        book.SetTextRC(7, 1, "--- Group B ---");
        book.SetNumberRC(8, 1, 30);
        book.SetNumberRC(9, 1, 18); // 18 stands in row 3 as well
    });
    const QString doubled = "Start number 18 is in rows 3 and 9: its finishes are not written";
    const QString leftOut = "Rows 8 to 9 are below a row without a start number: not sorted or ranked";
    ASSERT_TRUE(vireth::OpenStartListAtStart(*form, path));
    EXPECT_THAT(LogLines().mid(LogLines().indexOf("File opened: " + path) + 1),
                ElementsAre(doubled, leftOut));
    EXPECT_EQ(form->Alerts->AlertText(vireth::kListAlertKey), leftOut + "\n" + doubled);

    form->SortDataB->click();
    EXPECT_TRUE(LogLines().contains(leftOut));
    EXPECT_EQ(LogLines().at(LogLines().indexOf("Amount of Bibs:5") + 1), leftOut);
    EXPECT_TRUE(form->Alerts->HasAlert(vireth::kListAlertKey));

    const auto round = [&](const QByteArray &bib) {
        for (const QByteArray &line :
             {"A " + bib + "     00:00:00.000 0\r", QByteArray("   .    00:00:01.000  \r"),
              "A " + bib + "     00:00:00.000 2\r", QByteArray("  4C    00:00:45.12000\r"),
              QByteArray("  4C    00:00:45.12000\r")})
            form->TimingPort->ProcessChunk(form->TimingPort.get(), line);
    };
    round("99");
    const QString unwritten = "Finish not written: start number 99 is not in the list (time 45.12, points 4)";
    EXPECT_TRUE(LogLines().contains(unwritten));
    EXPECT_EQ(form->Alerts->AlertText(vireth::kFinishAlertKey), unwritten);
    round("18"); // moved to row 4 by the sort
    EXPECT_EQ(form->Alerts->AlertText(vireth::kFinishAlertKey),
              "Finish not written: start number 18 is in rows 4 and 9 (time 45.12, points 4)");
    round("17");
    EXPECT_FALSE(form->Alerts->HasAlert(vireth::kFinishAlertKey));

    // Once the list is mended, the next sort clears its alert.
    form->Data->SetTextRC(7, 1, "");
    form->Data->SetNumberRC(7, 1, 29);
    form->Data->SetNumberRC(9, 1, 31);
    form->SortDataB->click();
    EXPECT_FALSE(form->Alerts->HasAlert(vireth::kListAlertKey));
    form->Finish->WaitForSaves();
}

// The journal is named at start; a line that writes a result has its bytes on the disk when it is done, or,
// with automatic saving, right after the save that follows it (the two syncs would queue for the disk);
// other lines wait for the sync within the second.
TEST_F(ResultsData, JournalIsNamedAtStartAndSyncedAfterALineThatWritesAResult) {
    Start();
    ASSERT_TRUE(form->Journal);
    const QString journal = DocumentsDir() + "/" + vireth::JournalFileName(QDate::currentDate());
    EXPECT_EQ(form->Journal->FilePath(), journal);
    EXPECT_TRUE(LogLines().contains("Journal: " + journal));
    ASSERT_TRUE(vireth::OpenStartListAtStart(*form, List("class.xls")));

    // As the receive step does it: into the journal, then through the decoder.
    const auto receive = [&](const QByteArray &line) {
        form->Journal->Append(line);
        form->TimingPort->ProcessChunk(form->TimingPort.get(), line);
    };
    for (const bool saveAutomatic : {false, true}) {
        SCOPED_TRACE(saveAutomatic ? "automatic save" : "no automatic save");
        form->SaveAutomatic->setChecked(saveAutomatic);
        // Each pass uses a bib of its own, so the log line expected below cannot come from the
        // pass before.
        const QByteArray bib = saveAutomatic ? "18" : "17";
        receive("A " + bib + "     00:00:00.000 0\r");
        receive("   .    00:00:01.000  \r");
        receive("A " + bib + "     00:00:00.000 2\r");
        receive("  4C    00:00:45.12000\r");
        EXPECT_TRUE(form->Journal->SyncPending()) << "the first finish line only arms";
        // The repeated finish line is the one that writes the time: 00:00:45.12000 is logged as
        // 000045.12.
        receive("  4C    00:00:45.12000\r");
        ASSERT_TRUE(LogLines().contains("Time added: 000045.12 @Start number:" + bib))
            << LogLines().join('\n').toStdString();
        if (saveAutomatic) {
            EXPECT_TRUE(form->Journal->SyncPending()) << "synced beside the save";
            // The sync of the journal belongs to the running save here, so the pending flag may be
            // checked for false only after waiting for it.
            form->Finish->WaitForSaves();
        }
        EXPECT_FALSE(form->Journal->SyncPending());
    }

    // After a crash the next start tells it in the log and on the main page.
    form->ReportUncleanEnd("The previous run did not end normally");
    EXPECT_EQ(LastLog(), "The previous run did not end normally");
    // The alert is looked up by its identifier, not by the text shown.
    EXPECT_TRUE(form->Alerts->HasAlert("unclean-end"));
}

} // namespace
