// A save of a list that another program changed since it was read or last written keeps that version
// beside the list first: a file rewritten, or rewritten at the same size, is kept; a file merely touched,
// or gone, is not; a version that cannot be kept stops the save with the list left as it was.

#include "results_sheet/data_file.h"
#include "results_sheet/list_file_version.h"

#include "spreadsheet/f1_book.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

using namespace vireth;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// What another program does: plain writes, none of the program's own saving.
void WriteElsewhere(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
void MoveTimeOn(const QString &path, int seconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime now = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    ASSERT_TRUE(f.setFileTime(now.addSecs(seconds), QFileDevice::FileModificationTime));
}

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kRead = "the list as the program read it";

class ListChangedElsewhere : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        list = dir.filePath("class.xls");
        book.SetTextRC(1, 1, "Bib");
        book.SetNumberRC(2, 1, 17);
        ASSERT_TRUE(book.Serialize(list, TF1Book::FileTypeExcel97, &ours));
        WriteElsewhere(list, kRead);
        RememberListFileRead(list);
    }
    bool Save() {
        reason.clear();
        return WriteStartList(book, list, &reason, &kept);
    }

    QTemporaryDir dir;
    QString list;
    TF1Book book;
    QByteArray ours; // what a save of the book writes
    QString reason, kept;
};

TEST_F(ListChangedElsewhere, ASaveKeepsWhatAnotherProgramWroteSinceTheListWasSeen) {
    const struct {
        const char *what;
        std::function<void(const QString &)> change;
        QByteArray keptVersion; // empty: nothing is kept
    } cases[] = {
        {"unchanged", [](const QString &) {}, {}},
        {"rewritten", [](const QString &p) { WriteElsewhere(p, "results typed in another program"); },
         "results typed in another program"},
        {"rewritten at the same size",
         [](const QString &p) {
             WriteElsewhere(p, "THE LIST AS THE PROGRAM READ IT");
             MoveTimeOn(p, 3);
         },
         "THE LIST AS THE PROGRAM READ IT"},
        {"touched only", [](const QString &p) { MoveTimeOn(p, 3); }, {}},
        {"deleted", [](const QString &p) { QFile::remove(p); }, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.change(list);

        ASSERT_TRUE(Save()) << reason.toStdString();
        EXPECT_EQ(ReadAll(list), ours);
        const QStringList copies = QDir(dir.path()).entryList({"class-changed-*.xls"});
        if (c.keptVersion.isEmpty()) {
            EXPECT_THAT(copies, IsEmpty());
            EXPECT_TRUE(kept.isEmpty()) << kept.toStdString();
        } else {
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(kept, dir.filePath(copies[0]));
            EXPECT_EQ(ReadAll(kept), c.keptVersion);
        }

        // The program's own file is the version seen now: the next save keeps nothing more.
        book.SetNumberRC(3, 1, 18);
        ASSERT_TRUE(book.Serialize(list, TF1Book::FileTypeExcel97, &ours));
        ASSERT_TRUE(Save()) << reason.toStdString();
        EXPECT_TRUE(kept.isEmpty()) << kept.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList({"class-changed-*.xls"}), copies);
        EXPECT_EQ(ReadAll(list), ours);

        dir.remove();
        dir = QTemporaryDir();
    }
}

// A version that cannot be kept (here: the disk takes no file that large) is not replaced.
TEST_F(ListChangedElsewhere, AVersionThatCannotBeKeptIsNotReplaced) {
    const QByteArray theirs(256 * 1024, 'x');
    WriteElsewhere(list, theirs);
    bool saved = true;
    {
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        saved = Save();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(reason.startsWith("the list was changed on disk by another program and that version could "
                                  "not be kept as " +
                                  QDir::toNativeSeparators(dir.filePath("class-changed-"))))
        << reason.toStdString();
    EXPECT_EQ(ReadAll(list), theirs);
    EXPECT_THAT(Entries(dir.path()), ElementsAre("class.xls"));

    // Once the disk takes it, the save keeps it and goes ahead.
    ASSERT_TRUE(Save()) << reason.toStdString();
    EXPECT_EQ(ReadAll(kept), theirs);
    EXPECT_EQ(ReadAll(list), ours);
}

TEST(ChangedListCopyPath, BesideTheListAndNeverOverAnotherCopy) {
    const QDateTime when(QDate(2026, 12, 16), QTime(14, 2, 17));
    EXPECT_EQ(ChangedListCopyPath("/shows/list.xls", when), "/shows/list-changed-20261216-140217.xls");
    EXPECT_EQ(ChangedListCopyPath("/shows/list.v2.xlsx", when),
              "/shows/list.v2-changed-20261216-140217.xlsx");
    QTemporaryDir dir;
    const QString list = dir.filePath("list.xls");
    for (const char *taken : {"list-changed-20261216-140217.xls", "list-changed-20261216-140217-2.xls"})
        WriteElsewhere(dir.filePath(taken), "an earlier copy");
    EXPECT_EQ(ChangedListCopyPath(list, when), dir.filePath("list-changed-20261216-140217-3.xls"));
}

} // namespace
