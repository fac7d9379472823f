// The PDF written off the timing path: a request returns at once, the PDF and its outcome come later on
// the requester's thread, and a failure is reported with its reason instead of being lost.

#include "publishing/result_list_pdf_worker.h"
#include "publishing_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vireth::publishing;

namespace {

class PdfWorker : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApp(); }
};

TEST_F(PdfWorker, WritesOnItsOwnThreadAndReportsOnTheRequestersThread) {
    QTemporaryDir dir;
    ResultListPdfWorker worker;
    QThread *reportedOn = nullptr;
    QString reportedError = QStringLiteral("none yet");
    QObject::connect(&worker, &ResultListPdfWorker::Written, &worker,
                     [&](const QString &, const QString &error, PdfRequestedBy) {
                         reportedOn = QThread::currentThread();
                         reportedError = error;
                     });
    QSignalSpy written(&worker, &ResultListPdfWorker::Written);
    const QString path = dir.filePath(QStringLiteral("class.pdf"));
    worker.Request(std::make_shared<const ResultsSnapshot>(LargeClass(20)), path, PdfRequestedBy::Automatic);
    ASSERT_TRUE(written.wait(20000));
    EXPECT_EQ(reportedOn, QThread::currentThread());
    EXPECT_TRUE(reportedError.isEmpty()) << reportedError.toStdString();
    EXPECT_EQ(written.at(0).at(0).toString(), path);
    EXPECT_TRUE(PdfText(path).contains(QStringLiteral("Rider 1020")));
}

TEST_F(PdfWorker, AFailureComesBackWithItsReasonAndWhoAsked) {
    QTemporaryDir dir;
    ResultListPdfWorker worker;
    QSignalSpy written(&worker, &ResultListPdfWorker::Written);
    const QString path = dir.filePath(QStringLiteral("no such folder/class.pdf"));
    worker.Request(std::make_shared<const ResultsSnapshot>(LargeClass(2)), path, PdfRequestedBy::Operator);
    ASSERT_TRUE(written.wait(20000));
    EXPECT_FALSE(written.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(written.at(0).at(2).value<PdfRequestedBy>(), PdfRequestedBy::Operator);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PdfWorker, RequestsWhileBusyCollapseIntoTheLatestAndKeepTheOperatorsAnswer) {
    QTemporaryDir dir;
    ResultListPdfWorker worker;
    QSignalSpy written(&worker, &ResultListPdfWorker::Written);
    const QString path = dir.filePath(QStringLiteral("class.pdf"));
    // The first keeps the thread busy for a while; the operator's and the automatic ones wait behind it.
    worker.Request(std::make_shared<const ResultsSnapshot>(LargeClass(1000)), path, PdfRequestedBy::Automatic);
    for (int i = 1; i <= 5; ++i) {
        ResultsSnapshot s = LargeClass(3);
        s.title = QStringLiteral("Version %1").arg(i);
        worker.Request(std::make_shared<const ResultsSnapshot>(s), path,
                       i == 2 ? PdfRequestedBy::Operator : PdfRequestedBy::Automatic);
    }
    worker.WaitUntilIdle();
    QCoreApplication::processEvents();
    // However the requests met the thread, the last PDF is the latest snapshot's, and the operator who
    // asked in between hears of it.
    EXPECT_LE(written.size(), 3);
    EXPECT_TRUE(PdfText(path).contains(QStringLiteral("Version 5")));
    // When the thread takes its first request late (a loaded machine), the operator's may go with it and
    // the later ones be the automatic answer: the operator hears once, not necessarily last.
    const bool operatorHeard = std::any_of(written.begin(), written.end(), [](const QList<QVariant> &w) {
        return w.at(2).value<PdfRequestedBy>() == PdfRequestedBy::Operator;
    });
    EXPECT_TRUE(operatorHeard);
}

} // namespace
