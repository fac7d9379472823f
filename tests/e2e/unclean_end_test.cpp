// A run that is killed leaves its marker; the next start says in the activity log that the previous run
// did not end normally, naming the journal and the rebuild command for the list it had open. A run that
// ends in order leaves nothing, and the start after it says nothing.

#include "support_show.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

namespace vireth::e2e {
namespace {

// One run of the real program. Runs given the same root share its settings, documents, marker and
// activity log, so what one leaves behind is there for the next.
class Program {
public:
    Program(const QString &root, const QStringList &arguments) {
        m_process.setProcessEnvironment(ShowEnvironment(root, QStringLiteral("C")));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VIRETH_PROGRAM), arguments);
    }
    // A failed ASSERT returns from the test at once; killing here keeps a still running program
    // from outliving it.
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    qint64 pid() const { return m_process.processId(); }
    // Sends the signal and waits up to 30 seconds for the exit; false when the program has not
    // ended by then. Call it while the program runs, as processId() is 0 otherwise.
    bool end(int signal) {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        return m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

// Three runs over one folder, whose order matters: killed with the list open, started again and
// ended in order, then started once more.
TEST(UncleanEnd, NextStartNamesTheJournalAndTheRebuildOfTheOpenList) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ShowSetup setup;
    setup.startList = [](TF1Book &book) { PlainStartList(book, 3); };
    ASSERT_TRUE(PrepareShowFolder(root.path(), setup).isEmpty());
    {
        // No port: nothing to wait for at start.
        QSettings settings(root.filePath(QStringLiteral("config/TORVALO/Vireth.conf")), QSettings::IniFormat);
        // The block ends before the first run starts, so the destructor of settings has written
        // the value to the file by then.
        settings.setValue(QStringLiteral("Settings/Com Port"), 0);
    }
    const QString docs = root.filePath(QStringLiteral("docs"));
    const QString marker = docs + QStringLiteral("/TorvaloVirethRunning.txt");
    const QString activityLog = docs + QStringLiteral("/TorvaloVirethActivityLog.txt");
    const QString list = root.filePath(QStringLiteral("startlist.xls"));

    {
        Program crashed(root.path(), {list});
        // Waits for the list's path, not just for the file: killed sooner, the run could leave a
        // marker without the list that the rebuild command must name.
        ASSERT_TRUE(WaitUntil([&] { return ReadAll(marker).contains("list=" + list.toUtf8()); }, 30000))
            << ReadAll(marker).toStdString();
        ASSERT_TRUE(crashed.end(SIGKILL));
    }
    ASSERT_TRUE(QFile::exists(marker)) << "a killed run leaves its marker";

    {
        Program next(root.path(), {});
        // The killed run's marker still exists, so only the new process number shows that this run
        // has written its own.
        ASSERT_TRUE(WaitUntil(
            [&] { return ReadAll(marker).contains("process=" + QByteArray::number(next.pid())); }, 30000));
        ASSERT_TRUE(next.end(SIGTERM));
    }
    EXPECT_FALSE(QFile::exists(marker)) << "an orderly end removes the marker";
    const QStringList log = QString::fromLatin1(ReadAll(activityLog)).split(QStringLiteral("\r\n"));
    const QStringList told = log.filter(QStringLiteral("The previous run (started "));
    ASSERT_EQ(told.size(), 1) << qPrintable(log.join('\n'));
    // The first match by name; value(0) gives an empty string when there is none, which the next
    // assertion catches.
    const QString journal = QDir(docs).entryList({QStringLiteral("TorvaloVirethJournal-*.txt")}).value(0);
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_TRUE(told[0].contains(
        QStringLiteral(") did not end normally: results not saved then are in the journal ") + docs +
        QLatin1Char('/') + journal))
        << qPrintable(told[0]);
    // What follows --from is left unchecked.
    EXPECT_TRUE(told[0].contains(
        QStringLiteral("To write them into the start list: torvalo-vireth --rebuild \"") + docs +
        QLatin1Char('/') + journal + QStringLiteral("\" \"") + list + QStringLiteral("\" --from ")))
        << qPrintable(told[0]);

    {
        Program after(root.path(), {});
        // The marker was gone after the second run, so here its existence is enough.
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(marker); }, 30000));
        ASSERT_TRUE(after.end(SIGTERM));
    }
    // This also needs the log to start afresh with each run, since the second run's log held that
    // line.
    EXPECT_FALSE(ReadAll(activityLog).contains("The previous run")) << "the run before ended in order";
}

} // namespace
} // namespace vireth::e2e
