#include "app_shell/finish_actions.h"

#include "app_shell/Kxtools.h"
#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/log_files.h"
#include "app_shell/results_window.h"
#include "app_shell/settings_store.h"
#include "app_shell/sheet_grid.h"
#include "results_sheet/data_file.h"
#include "results_sheet/save_writer.h"
#include "timing_link/timing_journal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <utility>

namespace vireth {
namespace {

// What a save handed to the writer was for.
enum SavePurpose { ListSave = 0, ListRetry = 1, CopyBesideLogs = 2 };

} // namespace

FinishActions::FinishActions(TForm1 &form)
    : QObject(&form), FForm(form),
      FWriter(std::make_unique<SaveWriter>([this](const SaveOutcome &o) { SaveReported(o); })) {
    FEditWait.setInterval(EditWaitMs);
    connect(&FEditWait, &QTimer::timeout, this, &FinishActions::editWaitTick);
    FRetry.setInterval(RetryMs);
    connect(&FRetry, &QTimer::timeout, this, &FinishActions::retryTick);
}

FinishActions::~FinishActions() = default;

void FinishActions::ReplaceWriter(std::unique_ptr<SaveWriter> writer) {
    FWriter->WaitUntilIdle();
    FWriter = std::move(writer);
}

void FinishActions::WaitForSaves() {
    FWriter->WaitUntilIdle();
}

void FinishActions::SortAfterFinish() {
    if (SheetGridIsEditing(FForm.DataView)) {
        FSortPending = true;
        startEditWait();
        return;
    }
    FForm.SortDataBClick(&FForm);
}

void FinishActions::SaveAfterFinish() {
    if (SheetGridIsEditing(FForm.DataView) || FSortPending) {
        FSavePending = true;
        startEditWait();
        return;
    }
    trySave();
}

void FinishActions::PrepareSave() {
    // A save that waits for the cell editor comes too late for anything made ready now.
    if (SheetGridIsEditing(FForm.DataView) || FSortPending)
        return;
    if (!FForm.SaveDataDlg->FileName.isEmpty())
        FWriter->Prepare(FForm.SaveDataDlg->FileName);
}

void FinishActions::startEditWait() {
    if (!FEditWait.isActive()) {
        FEditWaitClock.start();
        FEditWait.start();
    }
}

void FinishActions::editWaitTick() {
    if (SheetGridIsEditing(FForm.DataView)) {
        // An edit left open (the operator walked away) must not keep the finishes off the disk: the save
        // goes ahead after a while, which touches nothing the editor shows; the sort still waits, and
        // another save follows it.
        if (FSavePending && FEditWaitClock.elapsed() >= MaxSaveWaitMs) {
            FSavePending = FSortPending;
            FEditWaitClock.start();
            trySave();
        }
        return;
    }
    FEditWait.stop();
    // In the order the finish asked for them.
    if (std::exchange(FSortPending, false))
        FForm.SortDataBClick(&FForm);
    if (std::exchange(FSavePending, false))
        trySave();
}

void FinishActions::retryTick() {
    if (!FForm.Data->Modified()) {
        SaveSucceeded();
        return;
    }
    // A save still on its way reports by itself.
    if (SheetGridIsEditing(FForm.DataView) || FWriter->Busy())
        return;
    trySave(true);
}

void FinishActions::trySave(bool retry) {
    // Only the bytes are made here; the disk is the writer's (SaveReported follows).
    const QString target = FForm.SaveDataDlg->FileName;
    QString reason = QStringLiteral("no file named for the start list");
    QByteArray file;
    if (!target.isEmpty() && SerializeStartList(*FForm.Data, target, &file, &reason)) {
        FWriter->Submit(target, std::move(file), FForm.Data->ChangeCount(), retry ? ListRetry : ListSave);
        HoldScreen();
        return;
    }
    saveFailed(target, reason, retry);
}

void FinishActions::HoldScreen() {
    // The cell editor, if one is open, goes on showing what is typed.
    QList<QWidget *> held;
    held << FForm.LogMemo;
    if (!SheetGridIsEditing(FForm.DataView))
        held << FForm.DataView;
    FScreenHold.Hold(held);
}

void FinishActions::SaveReported(const SaveOutcome &outcome) {
    outcomeReported(outcome);
    if (!FWriter->Busy())
        FScreenHold.Release();
    // The lines behind the result, held back so as not to queue for the disk beside the save.
    if (FForm.Journal)
        FForm.Journal->Sync();
}

void FinishActions::outcomeReported(const SaveOutcome &outcome) {
    if (!outcome.keptChanged.isEmpty()) {
        FForm.AddLogLine(ChangedElsewhereText(outcome.path, outcome.keptChanged));
        AlertChangedElsewhere(outcome.path, outcome.keptChanged);
    }
    if (outcome.purpose == CopyBesideLogs) {
        copyReported(outcome.ok, outcome.reason);
        return;
    }
    if (!outcome.ok) {
        saveFailed(outcome.path, outcome.reason, outcome.purpose == ListRetry);
        return;
    }
    // What was typed or timed after the bytes were taken is not in this file yet.
    if (FForm.Data->ChangeCount() == outcome.changeCount && FForm.SaveDataDlg->FileName == outcome.path)
        FForm.Data->SetModified(false);
    FForm.AddLogLine(DataFileTextsOf(FForm.MessageTexts).fileSaved + QLatin1Char(' ') +
                     QDir::toNativeSeparators(outcome.path));
    FForm.ListSaved(outcome.path, outcome.onDisk);
    SaveSucceeded();
}

void FinishActions::saveFailed(const QString &target, const QString &reason, bool retry) {
    // A retry that fails as the last attempt did adds nothing: the log and the copy already hold it.
    if (retry && FFailing && reason == FLastReason)
        return;
    const DataFileTexts texts = DataFileTextsOf(FForm.MessageTexts);
    FLastReason = reason;
    FFailedTarget = target;
    FForm.AddLogLine(texts.fileNotSaved + QLatin1Char(' ') + QDir::toNativeSeparators(target));
    FForm.AddLogLine(QStringLiteral("Reason: ") + reason);
    FFailing = true;
    if (!FRetry.isActive())
        FRetry.start();
    // The copy goes the writer's way too; the alert names it once it is on disk (or is not).
    const QString copy = CopyPath();
    QDir().mkpath(QFileInfo(copy).absolutePath());
    QByteArray file;
    QString copyReason;
    if (SerializeStartList(*FForm.Data, copy, &file, &copyReason))
        FWriter->Submit(copy, std::move(file), FForm.Data->ChangeCount(), CopyBesideLogs);
    else
        copyReported(false, copyReason);
}

void FinishActions::copyReported(bool written, const QString &reason) {
    const QString copy = QDir::toNativeSeparators(CopyPath());
    if (written)
        FForm.AddLogLine(QStringLiteral("Results copied to: ") + copy);
    else
        FForm.AddLogLine(QStringLiteral("Results NOT copied to: ") + copy + QStringLiteral(" (") + reason +
                         QLatin1Char(')'));
    // A save of the list that succeeded meanwhile has cleared the fault.
    if (!FFailing)
        return;
    QString alert = DataFileTextsOf(FForm.MessageTexts).couldNotSave + QLatin1Char(' ') +
                    QDir::toNativeSeparators(FFailedTarget) + QStringLiteral(" (") + FLastReason +
                    QLatin1Char(')');
    alert +=
        written ? QStringLiteral("\nResults kept in: ") + copy : QStringLiteral("\nResults are NOT on disk!");
    FForm.Alerts->SetAlert(AlertKey, alert);
}

void FinishActions::AlertChangedElsewhere(const QString &list, const QString &copy) {
    FForm.Alerts->SetAlert(ChangedElsewhereKey, ChangedElsewhereText(list, copy));
}

void FinishActions::SaveSucceeded() {
    FFailing = false;
    FLastReason.clear();
    FRetry.stop();
    FForm.Alerts->ClearAlert(AlertKey);
}

QString FinishActions::CopyPath() const {
    const QString target = FForm.SaveDataDlg->FileName;
    const QString name = target.isEmpty()
                             ? QStringLiteral("TorvaloVirethUnsavedData.xls")
                             : QFileInfo(target).completeBaseName() + QStringLiteral("-unsaved.xls");
    return LogFilePath(GetUserDocumentsDir(), name);
}

bool FinishActions::WriteCopy(QString *reason) {
    FWriter->WaitUntilIdle();
    const QString path = CopyPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The copy is no save of the list: the changes are still not in the list's own file.
    const bool modified = FForm.Data->Modified();
    const bool written = WriteStartList(*FForm.Data, path, reason);
    FForm.Data->SetModified(modified);
    return written;
}

bool FinishActions::SaveUnattended() {
    FWriter->WaitUntilIdle();
    const DataFileTexts texts = DataFileTextsOf(FForm.MessageTexts);
    const QString target = FForm.SaveDataDlg->FileName;
    QString reason = QStringLiteral("no file named for the start list");
    if (!target.isEmpty()) {
        FForm.AddLogLine(QStringLiteral("Saving changed data before closing: ") +
                         QDir::toNativeSeparators(target));
        QString kept;
        const bool written = WriteStartList(*FForm.Data, target, &reason, &kept);
        if (!kept.isEmpty()) {
            FForm.AddLogLine(ChangedElsewhereText(target, kept));
            AlertChangedElsewhere(target, kept);
        }
        if (written) {
            FForm.Data->SetModified(false);
            FForm.AddLogLine(texts.fileSaved + QLatin1Char(' ') + QDir::toNativeSeparators(target));
            FForm.ListSaved(target, QDateTime::currentDateTime());
            SaveSucceeded();
            return true;
        }
        FForm.AddLogLine(texts.fileNotSaved + QLatin1Char(' ') + QDir::toNativeSeparators(target));
        FForm.AddLogLine(QStringLiteral("Reason: ") + reason);
    }
    const QString copy = QDir::toNativeSeparators(CopyPath());
    FForm.AddLogLine(QStringLiteral("Saving changed data before closing: ") + copy);
    QString copyReason;
    if (WriteCopy(&copyReason)) {
        FForm.AddLogLine(QStringLiteral("Results copied to: ") + copy);
        return true;
    }
    FForm.AddLogLine(QStringLiteral("Results NOT copied to: ") + copy + QStringLiteral(" (") + copyReason +
                     QLatin1Char(')'));
    return false;
}

} // namespace vireth
