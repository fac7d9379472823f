/*
 * Saves and opens start lists as real files in a temporary folder, while recorders answer the
 * dialogs and message boxes. The two operations are linked by saveDialog.FileName: a successful
 * open sets it, and a save writes there without asking once it is filled. Saved files are mostly
 * read back with xlrd, a reader independent of the code under test. The failure tests compare what
 * must survive: the bytes on disk, the workbook, its modified flag and the save target, with the
 * log line and the box as the report.
 */
#include "results_sheet/data_file.h"

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook_format.h"
#include "support_sheet.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <csignal>

#include <sys/resource.h>

using namespace vireth;
using ::testing::ElementsAre;

namespace {

// VIRETH_SHARED_DIR has to be a string literal set by the build, since it is joined to the rest at
// compile time.
const QString kFixtures = QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xls/");

// Returns an empty array for a file that cannot be opened as well, so a comparison of before and
// after also works where the target is missing or is a folder.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps GoogleTest from running the test body, so no test goes on
        // without its folder.
        ASSERT_TRUE(dir.isValid());
        docs = dir.filePath("Documents");
        QDir().mkpath(docs);
        book.SetTextRC(1, 1, "Bib");
        book.SetNumberRC(2, 1, 17);
        book.SetTextRC(2, 3, "Rider 17");
        // The cells written above must not count as unsaved changes, or Open would first ask
        // whether to save them.
        book.SetModified(false);
    }

    bool Save() { return SaveDataFile(book, saveDialog, docs, texts, sink); }
    OpenOutcome Open() {
        // The save callback only counts. The tests see from it that Open wanted a save, not that a
        // file was written.
        return OpenDataFile(book, openDialog, saveDialog, docs, texts, sink, [this] { ++saves; });
    }
    QString CopyFixture(const QString &name) {
        const QString path = dir.filePath(name);
        QFile::copy(kFixtures + name, path);
        // QFile::copy takes the permissions of the source along; a copy of a read-only fixture
        // could not be saved over.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
    // Files in a folder other than the expected ones: leftovers of an interrupted replacement.
    QStringList Entries(const QString &folder) const {
        // QDir::Hidden is needed to see a temporary file whose name begins with a dot.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Declared first and so destroyed last: the folder is removed after the other members are
    // gone.
    QTemporaryDir dir;
    QString docs;
    TF1Book book;
    TOpenDialog openDialog;
    TSaveDialog saveDialog;
    DataFileTexts texts;
    QStringList log;
    LogSink sink = [this](const QString &line) { log << line; };
    int saves = 0;
    // A test queues the answers on these two before the call, and shown() tells afterwards what
    // was asked and with which texts.
    MessageBoxRecorder boxes;
    FileDialogRecorder dialogs;
};

TEST_F(DataFileTest, SaveWithoutTargetAndCancelledDialogOnlyLogs) {
    book.SetModified(true);
    // std::nullopt stands for a dialog closed without a choice.
    dialogs.queueAnswer(std::nullopt);

    EXPECT_FALSE(Save());

    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, TFileDialog::Kind::Save);
    EXPECT_EQ(dialogs.shown()[0].initialDir, docs);
    // The name is missing from the line because no target was ever chosen.
    EXPECT_THAT(log, ElementsAre("File NOT saved: "));
    // Cancelling is the operator's own decision and not an error: it is logged, but no box
    // appears.
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_TRUE(saveDialog.FileName.isEmpty());
    EXPECT_TRUE(book.Modified());
}

TEST_F(DataFileTest, SaveThroughDialogWritesAnXlsThatXlrdReads) {
    const QString target = docs + "/results.xls";
    book.SetModified(true);
    dialogs.queueAnswer(target);

    EXPECT_TRUE(Save());

    EXPECT_THAT(log, ElementsAre("File saved: " + target));
    EXPECT_FALSE(book.Modified());
    EXPECT_TRUE(boxes.shown().isEmpty());
    const test::XlrdDump dump = test::DumpWithXlrd(target);
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.cell(1, 1, 1), "text\tBib");
    EXPECT_EQ(dump.cell(1, 2, 1), "number\t17.0");
    EXPECT_EQ(dump.cell(1, 2, 3), "text\tRider 17");
    // A single entry shows that the save left no temporary file beside the target.
    EXPECT_THAT(Entries(docs), ElementsAre("results.xls"));

    // The chosen name is now the target: the next save asks nothing and replaces the file.
    book.SetNumberRC(3, 1, 18);
    EXPECT_TRUE(Save());
    // The count runs over the whole test, so 1 is the dialog of the first save and the second save
    // added none.
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(test::DumpWithXlrd(target).cell(1, 3, 1), "number\t18.0");
    EXPECT_THAT(Entries(docs), ElementsAre("results.xls"));
}

struct FailureCase {
    const char *name;
    // Prepares the target under the given folder and returns its path.
    std::function<QString(const QString &folder)> prepare;
};

void PrintTo(const FailureCase &c, std::ostream *out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in ::testing::Test a
// second time, next to the one from DataFileTest.
class SaveFailureTest : public DataFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SaveFailureTest, ReportsKeepsModifiedAndLeavesTheFileAsItWas) {
    // A folder of its own, so that a listing afterwards shows just what the save left in it.
    const QString folder = dir.filePath("target");
    QDir().mkpath(folder);
    saveDialog.FileName = GetParam().prepare(folder);
    const QByteArray before = ReadAll(saveDialog.FileName);
    book.SetModified(true);
    // The log holds the failure while the box still stands (nobody may be there to answer it).
    QStringList logWhileShown;
    boxes.setWhileShown([&](const ShownMessage &) { logWhileShown = log; });

    EXPECT_FALSE(Save());

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Could not save data file!");
    EXPECT_EQ(boxes.shown()[0].caption, "File save error");
    EXPECT_EQ(boxes.shown()[0].flags, MB_OK);
    EXPECT_THAT(logWhileShown, ElementsAre("File NOT saved: " + saveDialog.FileName));
    EXPECT_THAT(log, ElementsAre("File NOT saved: " + saveDialog.FileName));
    EXPECT_TRUE(book.Modified());
    // A target is set, and its failure does not lead to a question for another name.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(ReadAll(saveDialog.FileName), before);
    // In FolderVanished there may be no folder left to list. In the other cases only list.xls may
    // be there; NameIsAFolder gives an empty list, since Entries leaves out folders.
    if (QDir(folder).exists()) {
        const QStringList leftovers = Entries(folder);
        EXPECT_TRUE(leftovers.isEmpty() || leftovers == QStringList{"list.xls"})
            << leftovers.join(", ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveFailureTest,
                         ::testing::Values(FailureCase{"ReadOnlyFile",
                                                       [](const QString &folder) {
                                                           const QString path = folder + "/list.xls";
                                                           QFile file(path);
                                                           file.open(QIODevice::WriteOnly);
                                                           file.write("the start list of yesterday");
                                                           file.close();
                                                           // On POSIX systems a rename over a file needs write
                                                           // permission for the folder, not for the file. A
                                                           // save that replaces the file that way has to look
                                                           // at the file's own permission to fail here.
                                                           QFile::setPermissions(path,
                                                                                 QFileDevice::ReadOwner |
                                                                                     QFileDevice::ReadGroup);
                                                           return path;
                                                       }},
                                           FailureCase{"FolderVanished",
                                                       [](const QString &folder) {
                                                           // The test has just made this folder; removing it
                                                           // again is like a drive or share that has gone since
                                                           // the list was opened.
                                                           QDir(folder).removeRecursively();
                                                           return folder + "/list.xls";
                                                       }},
                                           FailureCase{"NameIsAFolder",
                                                       [](const QString &folder) {
                                                           QDir().mkpath(folder + "/list.xls");
                                                           return folder + "/list.xls";
                                                       }}),
                         [](const auto &info) { return info.param.name; });

// A disk that fills up in the middle of the write: the process may write only a few kilobytes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write returns an error instead, and the save can report it.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler, so the signal stays ignored for as long as the
        // low limit holds.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

TEST_F(DataFileTest, WriteFailingHalfwayLeavesTheOldFileWhole) {
    const QString target = docs + "/list.xls";
    saveDialog.FileName = target;
    ASSERT_TRUE(Save());
    const QByteArray before = ReadAll(target);
    // 1998 long names make the new file far larger than the old one, so a limit of the old size
    // plus 1024 bytes is reached in the middle of the write.
    for (int row = 3; row <= 2000; ++row)
        book.SetTextRC(row, 3, QStringLiteral("Rider with a long name %1").arg(row));
    log.clear();

    bool saved = true;
    {
        // The limit holds for the whole process and is inherited by programs it starts, so this
        // block ends it before the checks run.
        FileSizeLimit limit(before.size() + 1024);
        ASSERT_TRUE(limit.ok());
        saved = Save();
    }

    EXPECT_FALSE(saved);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Could not save data file!");
    EXPECT_THAT(log, ElementsAre("File NOT saved: " + target));
    // The changes exist only in memory now; a cleared flag would let the next open drop them
    // without a question.
    EXPECT_TRUE(book.Modified());
    EXPECT_EQ(ReadAll(target), before);
    EXPECT_THAT(Entries(docs), ElementsAre("list.xls"));
    EXPECT_EQ(test::DumpWithXlrd(target).exitCode, 0);
}

TEST_F(DataFileTest, OpenCancelledChangesNothing) {
    // A target from an earlier open, to show that a cancelled dialog leaves it in place.
    saveDialog.FileName = "/somewhere/first.xls";
    dialogs.queueAnswer(std::nullopt);

    EXPECT_EQ(Open(), OpenOutcome::Cancelled);

    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, TFileDialog::Kind::Open);
    EXPECT_EQ(dialogs.shown()[0].initialDir, docs);
    EXPECT_EQ(saveDialog.FileName, "/somewhere/first.xls");
    EXPECT_EQ(book.TextRC(2, 3), "Rider 17");
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DataFileTest, OpenLoadsTheFileAndMakesItTheSaveTarget) {
    const QString path = CopyFixture("gen_startlist_xlwt.xls");
    // Switched off first, so the check below proves that opening a file brings the edit bar back.
    book.SetShowEditBar(false);
    dialogs.queueAnswer(path);

    EXPECT_EQ(Open(), OpenOutcome::Opened);

    EXPECT_THAT(log, ElementsAre("File opened: " + path));
    EXPECT_EQ(saveDialog.FileName, path);
    EXPECT_FALSE(book.Modified());
    EXPECT_TRUE(book.ShowEditBar());
    EXPECT_EQ(book.TextRC(1, 1), "Bib");
    EXPECT_EQ(book.TextRC(2, 2), QString::fromUtf8("Anna Müller"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DataFileTest, FailedOpenReportsTheCaptionAndKeepsTheWorkbook) {
    QStringList logWhileShown;
    boxes.setWhileShown([&](const ShownMessage &) { logWhileShown = log; });
    // Three fixtures that the reader refuses, and a path with no file behind it.
    for (const QString &name : {QStringLiteral("bad_truncated.xls"), QStringLiteral("not_xls_bmp.xls"),
                                QStringLiteral("enc_rc4.xls"), QStringLiteral("no_such_file.xls")}) {
        SCOPED_TRACE(name.toStdString());
        log.clear();
        boxes.clear();
        const QString path = name == "no_such_file.xls" ? dir.filePath(name) : CopyFixture(name);
        saveDialog.FileName = "/somewhere/first.xls";
        book.SetModified(false);
        dialogs.queueAnswer(path);

        EXPECT_EQ(Open(), OpenOutcome::Failed);

        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, "Could not open data file!");
        EXPECT_EQ(boxes.shown()[0].caption, "File open error");
        EXPECT_EQ(boxes.shown()[0].flags, MB_OK);
        EXPECT_THAT(log, ElementsAre("File open error " + path));
        EXPECT_THAT(logWhileShown, ElementsAre("File open error " + path));
        // The earlier target stays, so a save after the failed open cannot overwrite the file that
        // would not open.
        EXPECT_EQ(saveDialog.FileName, "/somewhere/first.xls");
        // The text from SetUp is still there after each failed read: the old list is not lost
        // before the new one is known to be readable.
        EXPECT_EQ(book.TextRC(2, 3), "Rider 17");
    }
}

struct SaveQuestionCase {
    const char *name;
    bool modified;
    int answer;
    int expectedSaves;
};

void PrintTo(const SaveQuestionCase &c, std::ostream *out) {
    *out << c.name;
}

class OpenSaveQuestionTest : public DataFileTest, public ::testing::WithParamInterface<SaveQuestionCase> {};

TEST_P(OpenSaveQuestionTest, AsksOnlyForAModifiedWorkbook) {
    const SaveQuestionCase &c = GetParam();
    book.SetModified(c.modified);
    // For the unmodified workbook no box comes up and the answer stays unused in the queue.
    boxes.queueAnswer(c.answer);
    // The open itself is cancelled, so the number of saves shows the effect of the question alone.
    dialogs.queueAnswer(std::nullopt);

    EXPECT_EQ(Open(), OpenOutcome::Cancelled);

    EXPECT_EQ(saves, c.expectedSaves);
    if (c.modified) {
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, "Data changed. Save?");
        EXPECT_EQ(boxes.shown()[0].caption, "Save Data?");
        EXPECT_EQ(boxes.shown()[0].flags, 36);
    } else {
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    EXPECT_EQ(dialogs.shown().size(), 1); // the open dialog follows whatever the answer
    EXPECT_EQ(book.TextRC(2, 3), "Rider 17");
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenSaveQuestionTest,
                         ::testing::Values(SaveQuestionCase{"ModifiedYes", true, IDYES, 1},
                                           SaveQuestionCase{"ModifiedNo", true, IDNO, 0},
                                           SaveQuestionCase{"Unmodified", false, IDYES, 0}),
                         [](const auto &info) { return info.param.name; });

TEST_F(DataFileTest, SaveRightAfterOpenWritesBiff8ToTheOpenedPath) {
    const QString path = CopyFixture("biff5_cp1251_ru.xls");
    ASSERT_TRUE(LoadDataFile(book, path, saveDialog, texts, sink));
    // Proves that the file starts out in the older format, so the 80 further down comes from the
    // save.
    ASSERT_TRUE(test::DumpWithXlrd(path).info.join("\n").contains("biff=70"));
    // Text outside Latin script, added after the load, has to come back unchanged from the newly
    // written file.
    book.SetTextRC(40, 2, QString::fromUtf8("Проверка"));

    EXPECT_TRUE(Save());

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_THAT(log, ElementsAre("File opened: " + path, "File saved: " + path));
    const test::XlrdDump dump = test::DumpWithXlrd(path);
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_TRUE(dump.info.join("\n").contains("biff=80"));
    EXPECT_EQ(dump.cell(1, 40, 2), QString::fromUtf8("text\tПроверка"));
}

TEST_F(DataFileTest, RelativePathIsLoggedAndKeptInFull) {
    const QString path = CopyFixture("gen_startlist_xlwt.xls");
    // The current folder belongs to the whole process. It is put back before the checks, so later
    // tests do not run in a folder that is about to be removed.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const bool loaded = LoadDataFile(book, "gen_startlist_xlwt.xls", saveDialog, texts, sink);
    QDir::setCurrent(previous);

    EXPECT_TRUE(loaded);
    // The target is kept as a full path: the current folder has changed since the load, and a
    // later save must still reach the same file.
    EXPECT_EQ(saveDialog.FileName, path);
    EXPECT_THAT(log, ElementsAre("File opened: " + path));
}

TEST_F(DataFileTest, ADamagedFileReadAnywayIsCopiedAsideBeforeAnySaveAndTheOperatorIsTold) {
    // Its shared string table declares more strings than it holds: the reader takes what is there.
    const QString path = CopyFixture("bad_sst_unique_count.xls");
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Taken before the load, to show that the copy set aside is the file as it was and not a newly
    // written one.
    const QByteArray bytes = original.readAll();
    original.close();

    ASSERT_TRUE(LoadDataFile(book, path, saveDialog, texts, sink));
    // The time of reading is part of the copy's name, so it is found by a pattern.
    const QStringList copies = QDir(dir.path()).entryList({"bad_sst_unique_count-damaged-*.xls"});
    ASSERT_EQ(copies.size(), 1);
    QFile copy(dir.filePath(copies[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "File opened: " + path);
    EXPECT_TRUE(log[1].startsWith("Damaged file read anyway: " + path + " (the shared string table holds"));
    EXPECT_TRUE(log[1].endsWith(", original kept as " + dir.filePath(copies[0])));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(boxes.shown()[0].modal) << "the class goes on while the notice is up";
    EXPECT_TRUE(boxes.shown()[0].text.contains(dir.filePath(copies[0])));
    // Reading around the damage does not count as a change, so the operator is not asked to save a
    // list nobody has edited.
    EXPECT_FALSE(book.Modified());

    // A sound file: no copy, no notice.
    log.clear();
    boxes.clear();
    const QString sound = CopyFixture("gen_startlist_xlwt.xls");
    ASSERT_TRUE(LoadDataFile(book, sound, saveDialog, texts, sink));
    EXPECT_TRUE(boxes.shown().isEmpty());
    // Still the one copy from the damaged file.
    EXPECT_EQ(QDir(dir.path()).entryList({"*-damaged-*"}).size(), 1);
}

// The stamp goes in front of the last extension only: "list.v2.xlsx" keeps ".v2" in its name, and
// "list" without an extension gets the stamp at its end. The time is passed in, which makes the
// result predictable here.
TEST(DamagedOriginalPath, BesideTheFileWithTheTimeOfReading) {
    const QDateTime when(QDate(2026, 12, 16), QTime(14, 2, 17));
    EXPECT_EQ(DamagedOriginalPath("/shows/list.xls", when), "/shows/list-damaged-20261216-140217.xls");
    EXPECT_EQ(DamagedOriginalPath("/shows/list.v2.xlsx", when),
              "/shows/list.v2-damaged-20261216-140217.xlsx");
    EXPECT_EQ(DamagedOriginalPath("/shows/list", when), "/shows/list-damaged-20261216-140217");
}

} // namespace

namespace {

// A list keeps the format of its name: an .xlsx opened is saved as .xlsx in its place, and a target
// named .xlsx in the save dialog turns an .xls list into an .xlsx one.
TEST_F(DataFileTest, XlsxListIsSavedAsXlsxUnderItsOwnName) {
    const QString path = dir.filePath("class.xlsx");
    QFile::copy(QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xlsx/lo_gen_startlist_xlwt.xlsx"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // This filter offers .xls alone; the one shown has an entry for all formats put before it and
    // one for the newer workbooks after it.
    openDialog.Filter = "Excel Files|*.xls";
    dialogs.queueAnswer(path);
    ASSERT_EQ(Open(), OpenOutcome::Opened);
    EXPECT_EQ(dialogs.shown()[0].filter,
              "All start lists|*.xls;*.xlsx;*.xlsm|Excel Files|*.xls|Excel Workbooks|*.xlsx;*.xlsm");
    book.SetNumberRC(2, 11, 45.12);

    EXPECT_TRUE(Save());

    EXPECT_THAT(log, ElementsAre("File opened: " + path, "File saved: " + path));
    EXPECT_EQ(sniffWorkbookFile(path).format, WorkbookFormat::Xlsx);
    // A second book reads the file, so 45.12 has to come from the disk and not from the first
    // book's memory.
    TF1Book back;
    EXPECT_EQ(back.ReadEx(path), TF1Book::FileTypeXlsx);
    EXPECT_EQ(back.NumberRC(2, 11), 45.12);
}

// Only the last extension counts, in upper or lower case: "a.XLSX" is an xlsx file, while
// "a.xlsx.bak" and a name without an extension are written as Excel 97.
TEST_F(DataFileTest, FileTypeFollowsTheTargetsName) {
    const struct {
        const char *name;
        short type;
    } cases[] = {{"a.xls", TF1Book::FileTypeExcel97},
                 {"a.XLSX", TF1Book::FileTypeXlsx},
                 {"a.xlsm", TF1Book::FileTypeXlsx},
                 {"a", TF1Book::FileTypeExcel97},
                 {"a.xlsx.bak", TF1Book::FileTypeExcel97}};
    for (const auto &c : cases)
        EXPECT_EQ(StartListFileType(QString::fromLatin1(c.name)), c.type) << c.name;
    // Filters from a language file get both formats once, however often the dialogs are shown.
    const QString open = OpenFilterWithAllFormats(QStringLiteral("Excel-Dateien|*.xls"));
    // The extended filter goes in again and must come out the same, or the entries would pile up.
    EXPECT_EQ(OpenFilterWithAllFormats(open), open);
    EXPECT_TRUE(open.startsWith(QLatin1String("All start lists|*.xls;*.xlsx;*.xlsm|Excel-Dateien|*.xls")));
    // Unlike the open filter, this one has no entry for all formats together, as the name chosen
    // decides on a single format; .xlsm is not offered.
    EXPECT_EQ(SaveFilterWithAllFormats(QStringLiteral("Excel-Dateien|*.xls")),
              QStringLiteral("Excel-Dateien|*.xls|Excel Workbook|*.xlsx"));
}

} // namespace
