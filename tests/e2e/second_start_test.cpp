// The real program started a second time on the same documents folder while the first runs: the second
// brings the first forward and ends, and the first goes on writing the same logs, journal and run marker.

#include "support_show.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace vireth::e2e {
namespace {

// What the documents folder holds: each file's name and bytes.
QMap<QString, QByteArray> Folder(const QString &docs) {
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(docs).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, ReadAll(docs + QLatin1Char('/') + name));
    return files;
}

TEST(SecondStart, LeavesTheRunningProgramItsLogsJournalAndMarker) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ShowSetup setup;
    setup.startList = [](TF1Book &book) { PlainStartList(book, 3); };
    ASSERT_TRUE(PrepareShowFolder(root.path(), setup).isEmpty());
    {
        // No port: neither start waits in a box about one.
        QSettings settings(root.filePath("config/TORVALO/Vireth.conf"), QSettings::IniFormat);
        settings.setValue("Settings/Com Port", 0);
    }
    const QString docs = root.filePath("docs");
    const QString log = docs + QStringLiteral("/TorvaloVirethActivityLog.txt");
    const QString marker = docs + QStringLiteral("/TorvaloVirethRunning.txt");

    QProcess first;
    first.setProcessEnvironment(ShowEnvironment(root.path(), QStringLiteral("C")));
    first.start(QStringLiteral(VIRETH_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return ReadAll(log).contains("Journal: ") && QFile::exists(marker); }, 30000))
        << ReadAll(log).constData();
    const QMap<QString, QByteArray> before = Folder(docs);

    QProcess second;
    second.setProcessEnvironment(ShowEnvironment(root.path(), QStringLiteral("C")));
    second.start(QStringLiteral(VIRETH_PROGRAM), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    // The first hears of it; the second shows its box (nobody is there to press OK offscreen) until it is
    // ended as a session end would.
    const bool heard = WaitUntil(
        [&] { return ReadAll(log).contains("Another start of the program was refused: this one runs on"); },
        20000);
    second.terminate();
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_TRUE(heard) << ReadAll(log).constData();
    EXPECT_EQ(second.exitCode(), 0);

    // Nothing was rotated, replaced or added: the first's files grew by its own lines at most.
    const QMap<QString, QByteArray> after = Folder(docs);
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_TRUE(after.value(it.key()).startsWith(it.value())) << it.key().toStdString();
    EXPECT_EQ(after.value("TorvaloVirethRunning.txt"), before.value("TorvaloVirethRunning.txt"));

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(marker)) << "the first ended in order";
    EXPECT_TRUE(ReadAll(log).contains("Program ended by SIGTERM"));
}

} // namespace
} // namespace vireth::e2e
