// Replacing a file whole: what the name holds afterwards, what is kept of the old file, and that a
// failure leaves the old file and no temporary file behind.

#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <unistd.h>

namespace {

QByteArray Contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool Put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The process's open files: a save that leaves one behind runs out of them over a long show.
int OpenFiles() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

struct ReplaceCase {
    const char *name;
    // Prepares the folder; returns the name handed to ReplaceFileContents.
    std::function<QString(const QString &folder)> prepare;
    bool ok;
    QString readBack;         // the file the new bytes must be in (ok), or the old bytes (failure)
    QStringList entriesAfter; // everything in the folder afterwards: nothing temporary left
    bool needsPermissions;    // the case relies on a folder the user cannot write to
};

TEST(FileReplace, TheNameHoldsTheWholeNewFileOrTheOldOne) {
    const QByteArray fresh(70000, 'n');
    const ReplaceCase cases[] = {
        {"a new file",
         [](const QString &d) { return d + "/list.xls"; },
         true,
         "list.xls",
         {"list.xls"},
         false},
        {"an old file with its permissions",
         [](const QString &d) {
             Put(d + "/list.xls", "old");
             QFile::setPermissions(d + "/list.xls",
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
             return d + "/list.xls";
         },
         true,
         "list.xls",
         {"list.xls"},
         false},
        {"through a link",
         [](const QString &d) {
             QDir(d).mkdir("real");
             Put(d + "/real/list.xls", "old");
             QFile::link(d + "/real/list.xls", d + "/link.xls");
             return d + "/link.xls";
         },
         true,
         "real/list.xls",
         {"link.xls", "real"},
         false},
        {"a name as long as the system allows",
         [](const QString &d) {
             Put(d + "/" + QString(251, 'x') + ".xls", "old");
             return d + "/" + QString(251, 'x') + ".xls";
         },
         true,
         QString(251, 'x') + ".xls",
         {QString(251, 'x') + ".xls"},
         false},
        {"a folder by that name",
         [](const QString &d) {
             QDir(d).mkdir("list.xls");
             return d + "/list.xls";
         },
         false,
         {},
         {"list.xls"},
         false},
        {"a folder that is not there",
         [](const QString &d) { return d + "/gone/list.xls"; },
         false,
         {},
         {},
         false},
        {"a folder the user cannot write to",
         [](const QString &d) {
             Put(d + "/list.xls", "old");
             QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             return d + "/list.xls";
         },
         false,
         "list.xls",
         {"list.xls"},
         true},
    };
    for (const ReplaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsPermissions && ::geteuid() == 0)
            continue; // the superuser writes anywhere
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = c.prepare(dir.path());
        const QFileDevice::Permissions before = QFileInfo(dir.filePath(c.readBack)).permissions();
        const bool existed = !c.readBack.isEmpty() && QFileInfo::exists(dir.filePath(c.readBack));
        const QByteArray old = existed ? Contents(dir.filePath(c.readBack)) : QByteArray();
        QString error;
        const int openBefore = OpenFiles();
        EXPECT_EQ(vireth::ReplaceFileContents(path, fresh, &error), c.ok) << qPrintable(error);
        EXPECT_EQ(OpenFiles(), openBefore);
        if (c.ok) {
            EXPECT_TRUE(error.isEmpty());
            EXPECT_EQ(Contents(dir.filePath(c.readBack)), fresh);
            if (existed) {
                EXPECT_EQ(QFileInfo(dir.filePath(c.readBack)).permissions(), before);
            }
        } else {
            EXPECT_TRUE(error.startsWith("cannot create " + path + ": ")) << qPrintable(error);
            if (!c.readBack.isEmpty()) {
                EXPECT_EQ(Contents(dir.filePath(c.readBack)), old);
            }
        }
        if (path.endsWith("link.xls")) {
            EXPECT_TRUE(QFileInfo(path).isSymLink());
        }
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(Entries(dir.path()), c.entriesAfter);
    }
}

} // namespace
