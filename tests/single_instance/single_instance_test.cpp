// One program per documents folder: the first start holds it, a later one is told and asks the first to
// come forward; a folder left by a killed program is free again.

#include "single_instance/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vireth::InstanceClaim;
using vireth::SingleInstance;

// The application is made on the first call and never deleted, so it lasts through every test.
// QCoreApplication keeps references to argc and argv, which is why both are static.
QCoreApplication &App() {
    static int argc = 1;
    static char name[] = "single_instance_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop of the calling thread until done() holds or the time is up. The last done()
// counts a condition that became true during the final round of events.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(root.isValid());
        docs = root.filePath("Documents");
    }
    QTemporaryDir root;
    QString docs;
};

TEST_F(SingleInstanceTest, ALaterStartOnTheSameFolderIsToldAndTheFirstIsAskedForward) {
    SingleInstance first(docs);
    int asked = 0;
    QObject::connect(&first, &SingleInstance::anotherStartRequested, [&] { ++asked; });
    ASSERT_EQ(first.Claim(), InstanceClaim::Alone);
    EXPECT_TRUE(QFile::exists(first.LockFilePath()));
    EXPECT_FALSE(QFileInfo::exists(docs)) << "nothing is made in the documents folder";

    // The same folder however it is written; another folder is another program's.
    const struct {
        QString folder;
        InstanceClaim claim;
    } cases[] = {{docs, InstanceClaim::AlreadyRunning},
                 {docs + "/../Documents/", InstanceClaim::AlreadyRunning},
                 {root.filePath("Other"), InstanceClaim::Alone}};
    // A running total over the cases: 1, 2, then still 2, because the other folder's claim is
    // Alone. It rises once per later object although Claim() is called twice on each.
    int expectedAsks = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        SingleInstance later(c.folder);
        EXPECT_EQ(later.Claim(), c.claim);
        EXPECT_EQ(later.Claim(), c.claim) << "decided once";
        if (c.claim == InstanceClaim::AlreadyRunning)
            ++expectedAsks;
        // The first instance lives in this same thread, so its signal can only arrive while events
        // are processed here.
        EXPECT_TRUE(WaitFor([&] { return asked == expectedAsks; })) << asked;
    }
}

TEST_F(SingleInstanceTest, TheFolderIsFreeAgainAfterAnOrderlyEnd) {
    {
        SingleInstance first(docs);
        ASSERT_EQ(first.Claim(), InstanceClaim::Alone);
    }
    // The first instance has been destroyed at the end of the block above, before this one claims.
    SingleInstance afterOrderlyEnd(docs);
    EXPECT_EQ(afterOrderlyEnd.Claim(), InstanceClaim::Alone);
}

TEST_F(SingleInstanceTest, ALockLeftByAProcessThatIsGoneIsTakenOver) {
    // A killed holder leaves its lock file behind, naming its process, which is gone.
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    // Read while the process is still held as running: QProcess reports 0 once it has finished.
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    // The temporary object only supplies the path and never claims the folder.
    const QString lockPath = SingleInstance(docs).LockFilePath();
    {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // Three lines: process number, program name and this machine's host name, since a process
        // number means something only on its own machine.
        lock.write(QByteArray::number(pid) + "\ntorvalo-vireth\n" + QSysInfo::machineHostName().toUtf8() +
                   "\n");
    }
    SingleInstance next(docs);
    EXPECT_EQ(next.Claim(), InstanceClaim::Alone);
    // next is still in scope and holds the folder, so the taken-over lock must now refuse others.
    SingleInstance another(docs);
    EXPECT_EQ(another.Claim(), InstanceClaim::AlreadyRunning);
}

} // namespace
