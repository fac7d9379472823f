/*
 * One thread loops in Run, sleeping on FWake until Request leaves a job in FWaiting, and writes
 * the PDF without holding the lock. The single slot, FWriting and FStopping are guarded by FMutex.
 * Outcomes go back as Written through the event loop of the thread this object lives in, and FIdle
 * releases WaitUntilIdle.
 */
#include "publishing/result_list_pdf_worker.h"

#include "publishing/result_list_print.h"

#include <QDateTime>
#include <QMetaObject>

namespace vireth::publishing {

ResultListPdfWorker::ResultListPdfWorker(QObject *parent) : QObject(parent) {
    qRegisterMetaType<vireth::publishing::PdfRequestedBy>("vireth::publishing::PdfRequestedBy");
    FThread = std::thread([this] { Run(); });
}

ResultListPdfWorker::~ResultListPdfWorker() {
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        FWaiting.reset();
    }
    FWake.notify_all();
    FThread.join();
}

void ResultListPdfWorker::Request(SnapshotPtr snapshot, const QString &pdfPath, PdfRequestedBy by) {
    if (!snapshot)
        return;
    {
        std::lock_guard lock(FMutex);
        // An operator's request waiting is answered even when an automatic one comes after it.
        if (FWaiting && FWaiting->by == PdfRequestedBy::Operator)
            by = PdfRequestedBy::Operator;
        FWaiting = Job{std::move(snapshot), pdfPath, by};
    }
    FWake.notify_one();
}

void ResultListPdfWorker::WaitUntilIdle() {
    std::unique_lock lock(FMutex);
    // Written is queued, so it may still be undelivered when this returns.
    FIdle.wait(lock, [this] { return !FWaiting && !FWriting; });
}

void ResultListPdfWorker::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStopping || FWaiting; });
            if (FStopping)
                break;
            job = std::move(*FWaiting);
            FWaiting.reset();
            // Set under the same lock that empties the slot, so WaitUntilIdle cannot see an idle
            // moment between taking the job and writing it.
            FWriting = true;
        }
        QString error;
        // A failure that left no text reports the path, because an empty error means success to
        // the listener.
        if (!SaveResultListPdf(*job.snapshot, job.path, QDateTime::currentDateTime(), &error) && error.isEmpty())
            error = job.path;
        // Queued to the worker's own thread: the listener never runs on this one.
        QMetaObject::invokeMethod(
            this, [this, path = job.path, error, by = job.by] { emit Written(path, error, by); },
            Qt::QueuedConnection);
        {
            std::lock_guard lock(FMutex);
            FWriting = false;
        }
        FIdle.notify_all();
    }
    {
        std::lock_guard lock(FMutex);
        FWriting = false;
    }
    FIdle.notify_all();
}

} // namespace vireth::publishing
