#include "app_shell/finish_actions.h"

#include "app_shell/Kxtools.h"
#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/log_files.h"
#include "app_shell/results_window.h"
#include "app_shell/settings_store.h"
#include "app_shell/sheet_grid.h"
#include "results_sheet/data_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace vireth {

FinishActions::FinishActions(TForm1 &form) : QObject(&form), FForm(form) {
    FEditWait.setInterval(EditWaitMs);
    connect(&FEditWait, &QTimer::timeout, this, &FinishActions::editWaitTick);
    FRetry.setInterval(RetryMs);
    connect(&FRetry, &QTimer::timeout, this, &FinishActions::retryTick);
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
    if (SheetGridIsEditing(FForm.DataView))
        return;
    trySave(true);
}

bool FinishActions::trySave(bool retry) {
    const WaitCursor wait;
    const DataFileTexts texts = DataFileTextsOf(FForm.MessageTexts);
    const QString target = FForm.SaveDataDlg->FileName;
    QString reason = QStringLiteral("no file named for the start list");
    if (!target.isEmpty() && WriteStartList(*FForm.Data, target, &reason)) {
        FForm.Data->SetModified(false);
        FForm.AddLogLine(texts.fileSaved + QLatin1Char(' ') + target);
        FForm.ListSaved(target, QDateTime::currentDateTime());
        SaveSucceeded();
        return true;
    }
    // A retry that fails as the last attempt did adds nothing: the log and the copy already hold it.
    if (retry && FFailing && reason == FLastReason)
        return false;
    FLastReason = reason;
    FForm.AddLogLine(texts.fileNotSaved + QLatin1Char(' ') + target);
    FForm.AddLogLine(QStringLiteral("Reason: ") + reason);
    QString copyReason;
    QString alert = texts.couldNotSave + QLatin1Char(' ') + QDir::toNativeSeparators(target) +
                    QStringLiteral(" (") + reason + QLatin1Char(')');
    if (WriteCopy(&copyReason)) {
        const QString copy = QDir::toNativeSeparators(CopyPath());
        FForm.AddLogLine(QStringLiteral("Results copied to: ") + copy);
        alert += QStringLiteral("\nResults kept in: ") + copy;
    } else {
        FForm.AddLogLine(QStringLiteral("Results NOT copied to: ") + QDir::toNativeSeparators(CopyPath()) +
                         QStringLiteral(" (") + copyReason + QLatin1Char(')'));
        alert += QStringLiteral("\nResults are NOT on disk!");
    }
    FForm.Alerts->SetAlert(AlertKey, alert);
    FFailing = true;
    if (!FRetry.isActive())
        FRetry.start();
    return false;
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
    const QString path = CopyPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The copy is no save of the list: the changes are still not in the list's own file.
    const bool modified = FForm.Data->Modified();
    const bool written = WriteStartList(*FForm.Data, path, reason);
    FForm.Data->SetModified(modified);
    return written;
}

bool FinishActions::SaveUnattended() {
    const DataFileTexts texts = DataFileTextsOf(FForm.MessageTexts);
    const QString target = FForm.SaveDataDlg->FileName;
    QString reason = QStringLiteral("no file named for the start list");
    if (!target.isEmpty()) {
        FForm.AddLogLine(QStringLiteral("Saving changed data before closing: ") +
                         QDir::toNativeSeparators(target));
        if (WriteStartList(*FForm.Data, target, &reason)) {
            FForm.Data->SetModified(false);
            FForm.AddLogLine(texts.fileSaved + QLatin1Char(' ') + target);
            FForm.ListSaved(target, QDateTime::currentDateTime());
            SaveSucceeded();
            return true;
        }
        FForm.AddLogLine(texts.fileNotSaved + QLatin1Char(' ') + target);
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
