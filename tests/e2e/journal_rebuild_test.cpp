// After a crash, the journal brings the results back: a class run with "Save Automatic" off and ended by
// kill -9, then `torvalo-vireth --rebuild JOURNAL LIST`, gives the list that the same class run to its
// end and saved gives. A journal cut off inside a line rebuilds what is whole; a list or journal that
// cannot be read ends with exit 2 and leaves the list as it was.

#include "support_show.h"

#include "scenario.h"
#include "spreadsheet/f1_book.h"
#include "timing_link/timing_journal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vireth::e2e {
namespace {

// The tests prepare a show folder in a temporary directory, put a journal in it, start the built
// program through Rebuild and read the list file back. The first test takes its journal from a
// killed run and measures the result against a run that ended normally; the others build theirs in
// memory with JournalOf and StateNote. ClassSetup and StartList give them a common starting list,
// so the expected values rest on the results placed there for bibs 2, 5 and 6. Rebuild reports
// exit code and output, and the list itself is judged from the file, since the program runs as a
// separate process.
constexpr int kPoints = 10, kTime = 11;

// Row 1 is left to the headings, so before any sorting bib n stands in row n + 1: bib 2 with 8
// points and 50.3 is in row 3. Later tests rely on both that row and those exact values.
void StartList(TF1Book &book) {
    PlainStartList(book, 8);
    const struct {
        int bib;
        double points, time;
    } earlier[] = {{2, 8, 50.3}, {5, 0, 61.0}, {6, 4, 66.0}};
    for (const auto &e : earlier) {
        book.SetNumberRC(e.bib + 1, kPoints, e.points);
        book.SetNumberRC(e.bib + 1, kTime, e.time);
        book.SetTextRC(e.bib + 1, 12, QStringLiteral("OK"));
    }
}

// Finishes (one over a minute), a restart that deletes a result, changed points, all sorted as they come.
const char *const kClass = R"(interval 20
start 1 rank 0
run 0 2 step 0.5
start 1 rank 2
repeat 4 finish 45.12 4
start 5 rank 0
repeat 6 running 2.0
start 3 rank 0
run 0 1 step 0.5
start 3 rank 1
repeat 3 finish 1:05.23 0
repeat 3 finish 1:05.23 4
start 4 rank 0
repeat 3 finish 38.5 0
)";

struct ProgramRun {
    // Stays -1 when the program hangs, does not start or crashes, so such a run can't be taken for
    // exit 0 or for the exit 2 of unreadable input.
    int exitCode = -1;
    QString out, err;
};

ProgramRun Rebuild(const QString &root, const QStringList &arguments) {
    QProcess program;
    program.setProcessEnvironment(ShowEnvironment(root, QStringLiteral("C")));
    program.start(QStringLiteral(VIRETH_PROGRAM), QStringList{QStringLiteral("--rebuild")} + arguments);
    ProgramRun run;
    // False also when the program could not be started, so the text below covers that case too.
    // While it waits, QProcess collects the output, which is why both streams can be read
    // afterwards.
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        run.err = QStringLiteral("the rebuild did not end");
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

// Keeps the order of the lines, so comparing two results also compares the sequence of events. The
// break lists a line once even if several prefixes fit it.
QStringList LinesStartingWith(const QStringList &lines, const QStringList &prefixes) {
    QStringList found;
    for (const QString &line : lines) {
        for (const QString &prefix : prefixes) {
            if (line.startsWith(prefix)) {
                found << line;
                break;
            }
        }
    }
    return found;
}

// The file is flushed and closed when f goes out of scope, before the caller can start the program
// that reads it. An existing file is replaced, not appended to.
bool WriteAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns a new setup on each call, so a test can alter its copy. With automatic saving off, the
// file changes only through the save at a normal close, which is what makes a killed run lose its
// results.
ShowSetup ClassSetup() {
    ShowSetup setup;
    setup.startList = StartList;
    setup.scenario = kClass;
    setup.saveAutomatic = false;
    setup.sortAutomatic = true;
    setup.processAfterMs = 700;
    return setup;
}

TEST(JournalRebuild, ClassEndedByKillIsRebuiltAsARunToTheEndWithASaveWritesIt) {
    // The class run to its end: the close saves the list.
    const ShowResult reference = RunShow(ClassSetup());
    ASSERT_TRUE(reference.ran) << qPrintable(reference.failure);
    const QStringList resultLines = {QStringLiteral("Time added:"), QStringLiteral("Points added:"),
                                     QStringLiteral("Deleted ")};
    const QStringList written = LinesStartingWith(reference.log, resultLines);
    // A floor under the comparison further down: two empty lists of result lines would also be
    // equal.
    ASSERT_GE(written.size(), 8) << qPrintable(reference.log.join('\n'));

    // The same class ended by kill -9: nothing was saved.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ShowSetup crashed = ClassSetup();
    // The folder belongs to the test, so the journal and list of the killed run are still there
    // for the rebuild after RunShow returns.
    crashed.root = root.path();
    crashed.killHard = true;
    const ShowResult crash = RunShow(crashed);
    ASSERT_TRUE(crash.ran) << qPrintable(crash.failure);
    QTemporaryDir untouchedDir;
    // A second folder is prepared the same way and never run, which gives the starting list as a
    // dump to compare with.
    ASSERT_TRUE(PrepareShowFolder(untouchedDir.path(), ClassSetup()).isEmpty());
    const QByteArray untouched = DumpWorkbook(untouchedDir.path() + QStringLiteral("/startlist.xls"));
    // An empty dump must stop the test here, or a failed dump on both sides would pass as equal.
    ASSERT_FALSE(untouched.isEmpty());
    ASSERT_EQ(crash.dump, untouched) << "the killed program saved nothing";
    // If the class changed nothing, a rebuild that did nothing would pass as well.
    ASSERT_NE(reference.dump, untouched);

    // The name varies after the dash, so it is matched by pattern. Exactly one journal is expected
    // because the folder was new and only one run wrote to it.
    const QStringList journals =
        QDir(crash.documentsDir).entryList({QStringLiteral("TorvaloVirethJournal-*.txt")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const QString journal = crash.documentsDir + QLatin1Char('/') + journals[0];

    const ProgramRun rebuilt = Rebuild(root.path(), {journal, crash.startListPath});
    ASSERT_EQ(rebuilt.exitCode, 0) << qPrintable(rebuilt.out + rebuilt.err);
    EXPECT_EQ(rebuilt.err, QString());
    EXPECT_EQ(DumpWorkbook(crash.startListPath), reference.dump);
    // It tells what it wrote, as the live run logged it.
    const QStringList out = rebuilt.out.split(QLatin1Char('\n'));
    EXPECT_EQ(LinesStartingWith(out, resultLines), written);
    // QString::arg replaces every occurrence of the lowest marker, so the first number fills both
    // the finishes and the states written; the next two calls fill %2 and %3. The expected counts
    // come from the live log, not from fixed numbers, and follow a change of the class by
    // themselves.
    const QString counts =
        QStringLiteral(": %1 finishes, %1 states written, %2 results deleted, %3 states deleted")
            .arg(LinesStartingWith(written, {QStringLiteral("Time added:")}).size())
            .arg(LinesStartingWith(written, {QStringLiteral("Deleted Time+Points")}).size())
            .arg(LinesStartingWith(written, {QStringLiteral("Deleted State")}).size());
    EXPECT_TRUE(rebuilt.out.contains(counts)) << qPrintable(rebuilt.out);
}

// A journal written as the program writes it, from a script of board lines.
QByteArray JournalOf(const QByteArray &script) {
    const sim::ParseResult parsed = sim::ParseScenario(script);
    QByteArray text = QByteArray(JournalHeaderStart) + " 2026-12-16\n";
    // The clock starts at 10:00 and moves on 100 ms before each board line, so the first is
    // stamped 10:00:00.100. Tests that add notes by hand or pass --from depend on this start time.
    int ms = 10 * 3600 * 1000;
    for (const sim::SimLine &line : parsed.lines)
        text += FormatJournalRecords(QTime::fromMSecsSinceStartOfDay(ms += 100), line.bytes);
    return text;
}

TEST(JournalRebuild, JournalCutInsideALineRebuildsWhatIsWholeAndASecondRunWritesNothing) {
    // Bib 2 gets exactly two finish lines, so losing one leaves a single whole line, and the cut
    // case expects that this is not enough for a result. Bib 1 has three and comes earlier, so the
    // cut doesn't touch it.
    const QByteArray journal =
        JournalOf("start 1\nrun 0 1 step 0.5\nstart 1 rank 1\nrepeat 3 finish 45.12 4\n"
                  "start 2\nrun 0 1 step 0.5\nstart 2 rank 1\nrepeat 2 finish 47.5 8\n");
    // The last record ends in "\x0d\n": cut inside the CR's escape, 2's second finish line is not whole.
    const struct {
        const char *name;
        QByteArray journal;
        bool secondWritten;
    } cases[] = {{"whole", journal, true}, {"cut", journal.chopped(3), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(PrepareShowFolder(root.path(), ClassSetup()).isEmpty());
        const QString journalPath = root.filePath(QStringLiteral("journal.txt"));
        const QString list = root.filePath(QStringLiteral("startlist.xls"));
        ASSERT_TRUE(WriteAll(journalPath, c.journal));
        const ProgramRun run = Rebuild(root.path(), {journalPath, list});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
        TF1Book book;
        ASSERT_NE(book.ReadEx(list), TF1Book::FileTypeFailure);
        int row1 = 0, row2 = 0;
        // Rows 2 to 9 hold the eight competitors. They are searched by start number because
        // sorting may have moved them away from bib + 1.
        for (int row = 2; row <= 9; ++row) {
            if (book.NumberRC(row, 1) == 1)
                row1 = row;
            if (book.NumberRC(row, 1) == 2)
                row2 = row;
        }
        EXPECT_DOUBLE_EQ(book.NumberRC(row1, kTime), 45.12) << qPrintable(run.out + run.err);
        EXPECT_DOUBLE_EQ(book.NumberRC(row1, kPoints), 4);
        // An exact comparison works here because 47.5 has an exact binary form. The value is
        // printed as well, since the comparison alone would only show true or false.
        EXPECT_EQ(book.NumberRC(row2, kTime) == 47.5, c.secondWritten) << book.NumberRC(row2, kTime);

        // The same journal over the rebuilt list finds every result in place and writes nothing.
        const QByteArray rebuiltBytes = ReadAll(list);
        const ProgramRun again = Rebuild(root.path(), {journalPath, list});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_TRUE(again.out.contains(QLatin1String("0 finishes"))) << qPrintable(again.out);
        EXPECT_TRUE(again.out.contains(QLatin1String("nothing changed, the list is left as it was")));
        EXPECT_TRUE(ReadAll(list) == rebuiltBytes);
    }
}

// A state note as the program writes it when the operator applies a state.
QByteArray StateNote(const char *time, int startNumber, const QString &state) {
    // The time is given by the caller and not taken from JournalOf's clock, so a note can be
    // placed before or after the board lines. The result has no header and can't stand as a
    // journal alone.
    return QByteArray("# ") + time + ' ' + FormatStateAppliedNote({startNumber, state}) + '\n';
}

QString StateOf(const TF1Book &book, int startNumber) {
    for (int row = 2; row <= 9; ++row) {
        if (book.NumberRC(row, 1) == startNumber)
            return book.EntryRC(row, 12);
    }
    // Differs from an empty string, which is the expected answer for a competitor who is present
    // but has no state.
    return QStringLiteral("(no row)");
}

TEST(JournalRebuild, StatesTheListHoldsStayAndStatesAppliedByHandAreAppliedAgain) {
    // Bib 2's finish (8 points, 50.3) is in the list, disqualified by the operator after the save.
    const auto finish = [](int bib, const char *result) {
        return QByteArray("start ") + QByteArray::number(bib) + "\nrun 0 1 step 0.5\nstart " +
               QByteArray::number(bib) + " rank 1\nrepeat 3 finish " + result + "\n";
    };
    // Bib 2's 50.3 and 8 are the very values StartList puts in the list, so this finish counts as
    // already held, while bib 1's is new. The expected states are therefore OK for 1 and an
    // unchanged DISQ for 2.
    const QByteArray newFinishThenHeldOne = JournalOf(finish(1, "45.12 4") + finish(2, "50.3 8"));
    // The notes at 10:10 come after the board lines, which start at 10:00 and take 100 ms each, so
    // bib 3's state by hand has the last word over its finish. Bib 4 has no finish at all, and its
    // state contains an accent, quotes and a backslash to show that such text survives the way
    // through the journal into the cell.
    const QByteArray byHand = JournalOf(finish(3, "47.5 0")) + StateNote("10:10:00.000", 3, "Uitgesl.") +
                              StateNote("10:10:01.000", 4, QString::fromUtf8("Disqualifi\xc3\xa9 \"\\\""));
    const struct {
        const char *name;
        QByteArray journal;
        QStringList options;
        QMap<int, QString> states;
    } cases[] = {
        {"HeldFinishKeepsItsState", newFinishThenHeldOne, {}, {{1, "OK"}, {2, "DISQ"}}},
        {"StatesByHandAtTheirPlace",
         byHand,
         {},
         {{3, "Uitgesl."}, {4, QString::fromUtf8("Disqualifi\xc3\xa9 \"\\\"")}, {2, "DISQ"}}},
        {"StateByHandBeforeFromIsLeft",
         StateNote("09:00:00.000", 4, "DISQ") +
             newFinishThenHeldOne.mid(newFinishThenHeldOne.indexOf('\n') + 1),
         {"--from", "10:00"},
         {{1, "OK"}, {2, "DISQ"}, {4, ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShowSetup setup = ClassSetup();
        // StartList comes first because it writes OK for bib 2; the DISQ then replaces it in row
        // 3, which is bib 2 before any sorting.
        setup.startList = [](TF1Book &book) {
            StartList(book);
            book.SetTextRC(3, 12, QStringLiteral("DISQ"));
        };
        QTemporaryDir root;
        ASSERT_TRUE(PrepareShowFolder(root.path(), setup).isEmpty());
        const QString journalPath = root.filePath(QStringLiteral("journal.txt"));
        const QString list = root.filePath(QStringLiteral("startlist.xls"));
        QByteArray journal = c.journal;
        // Only the --from case needs this: it drops the header to put the 09:00 note in front, and
        // the header must be the first line again. With --from 10:00 the note is passed over and
        // bib 4 stays empty, while the finishes from 10:00:00.100 on still count.
        if (!journal.startsWith(JournalHeaderStart))
            journal.prepend(QByteArray(JournalHeaderStart) + " 2026-12-16\n");
        ASSERT_TRUE(WriteAll(journalPath, journal));
        const ProgramRun run = Rebuild(root.path(), QStringList{journalPath, list} + c.options);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
        TF1Book book;
        ASSERT_NE(book.ReadEx(list), TF1Book::FileTypeFailure);
        // Only the bibs named in a case are checked. The conversion to std::string lets a failure
        // print the states as text.
        for (auto it = c.states.begin(); it != c.states.end(); ++it)
            EXPECT_EQ(StateOf(book, it.key()).toStdString(), it.value().toStdString())
                << "bib " << it.key() << "\n"
                << qPrintable(run.out);
    }
}

TEST(JournalRebuild, WhatCannotBeReadEndsWithExitTwoAndTheListAsItWas) {
    QTemporaryDir root;
    ASSERT_TRUE(PrepareShowFolder(root.path(), ClassSetup()).isEmpty());
    const QString list = root.filePath(QStringLiteral("startlist.xls"));
    const QString journal = root.filePath(QStringLiteral("journal.txt"));
    const QString capture = root.filePath(QStringLiteral("capture.bin"));
    const QString notAList = root.filePath(QStringLiteral("notes.xls"));
    // This journal and the list are both readable, so in the cases that use them the exit code can
    // come only from the one thing that is wrong.
    ASSERT_TRUE(WriteAll(journal, JournalOf("start 1\nrepeat 2 finish 45.12 4\n")));
    ASSERT_TRUE(WriteAll(capture, "A  1     00:00:00.000  \r"));
    // Plain text under a workbook's name: the file exists, so this case differs from the missing
    // list and shows that the contents decide.
    ASSERT_TRUE(WriteAll(notAList, "Start No;Horse;Rider\n1;Horse 1;Rider 1\n"));
    // Read once before the loop, as the cases share the folder: each is compared with the first
    // state of the files, not with what the case before it left.
    const QByteArray listBefore = ReadAll(list);
    const QByteArray notAListBefore = ReadAll(notAList);

    const struct {
        const char *name;
        QStringList arguments;
        const char *message;
    } cases[] = {
        {"MissingJournal", {root.filePath("none.txt"), list}, "cannot read the journal"},
        {"RawCaptureIsNoJournal", {capture, list}, "is not a journal of Torvalo Vireth"},
        {"MissingList", {journal, root.filePath("none.xls")}, "cannot open the start list"},
        {"ListIsNoWorkbook", {journal, notAList}, "cannot open the start list"},
        {"BadFromTime", {journal, list, "--from", "25:00"}, "--from takes a time of day"},
        {"OneFileOnly", {journal}, "usage: torvalo-vireth --rebuild JOURNAL LIST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Rebuild(root.path(), c.arguments);
        // Exactly 2 is required, since -1 from Rebuild would mean a crash or a hang and not an
        // orderly refusal.
        EXPECT_EQ(run.exitCode, 2) << qPrintable(run.out + run.err);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << qPrintable(run.err);
        EXPECT_TRUE(ReadAll(list) == listBefore);
        EXPECT_TRUE(ReadAll(notAList) == notAListBefore);
    }
}

} // namespace
} // namespace vireth::e2e
