#pragma once
// The sort and the save that follow a finish, run so that nothing in the timing path waits for a person
// and no finish exists only in memory:
//   - while the operator edits a cell (the cell editor or the edit bar), the sort and the save wait until
//     the edit ends, so no row moves under the editor; the finish itself is already in the sheet;
//   - the sort keeps the operator's selection on the same competitor, wherever the row moves;
//   - the save hands the file's bytes to a writer thread (results_sheet/save_writer.h) and returns: the
//     "File saved:" line, the saved time on the main page and the cleared modified mark follow once the
//     file is on disk, and the mark is cleared only if nothing changed since the bytes were taken; the grid
//     and the log memo repaint once it is there too (screen_hold.h), and the journal is synced then;
//   - a save that fails opens no box: the main page's alert strip shows the reason and the file name until
//     a save succeeded, the sheet stays modified, the save is retried on a timer and after every later
//     finish, and each time a copy of the results is written beside the logs, named after the list;
//   - a save that found the list changed by another program, and kept that version beside it first,
//     says so in the log and on the alert strip.
// "Save File" pressed by the operator goes through the operator's save (data_file.h) with its boxes.

#include "app_shell/screen_hold.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class TForm1;

namespace vireth {

class SaveWriter;
struct SaveOutcome;

class FinishActions : public QObject {
    Q_OBJECT
public:
    static constexpr int EditWaitMs = 200;
    static constexpr int RetryMs = 10000;
    static constexpr int MaxSaveWaitMs = 30000;
    static inline const QString AlertKey = QStringLiteral("save");
    // The alert that a save kept the version another program had written into the list first; it stands
    // until another list is opened.
    static inline const QString ChangedElsewhereKey = QStringLiteral("changed-elsewhere");

    explicit FinishActions(TForm1 &form);
    ~FinishActions() override;

    void SortAfterFinish();
    void SaveAfterFinish();
    // A finish is being written and will be saved: the writer gets the list's file ready meanwhile.
    void PrepareSave();
    // Holds the grid's and the log memo's repainting until the save on its way is on disk (or briefly):
    // from before the sort on, since what a change has marked for repainting is painted even if the
    // repainting is stopped after it.
    void HoldScreen();

    // A save of the list's own file succeeded elsewhere (the operator's Save File, a save at close).
    void SaveSucceeded();
    // A save kept the version of list that another program had written as copy before replacing it:
    // the main page's alert says so (the log line is the save's own).
    void AlertChangedElsewhere(const QString &list, const QString &copy);
    bool SaveFailing() const { return FFailing; }
    bool Waiting() const { return FSortPending || FSavePending; }

    // Returns once every save handed to the writer is on disk or failed, and reported. Whatever reads or
    // replaces the list's file next (a close, another list, the operator's save) waits here first.
    void WaitForSaves();
    // The writer thread in use; a test may replace its disk (before the first save) to slow it or fail.
    SaveWriter &Writer() { return *FWriter; }
    void ReplaceWriter(std::unique_ptr<SaveWriter> writer);
    // The writer's report for the window: what the writer of ReplaceWriter must be built with.
    void SaveReported(const SaveOutcome &outcome);

    // The copy beside the logs: "<list name>-unsaved.xls" in the log folder, or
    // "TorvaloVirethUnsavedData.xls" when no list file is named.
    QString CopyPath() const;
    // Writes the copy; false (and reason) when it could not be written.
    bool WriteCopy(QString *reason = nullptr);

    // The save at an unattended close: the list's own file, else the copy beside the logs. Returns false
    // only when the changes are on disk nowhere.
    bool SaveUnattended();

    void SetRetryInterval(int ms) { FRetry.setInterval(ms); }

private:
    void startEditWait();
    void editWaitTick();
    void retryTick();
    void trySave(bool retry = false);
    void saveFailed(const QString &target, const QString &reason, bool retry);
    void copyReported(bool written, const QString &reason);
    void outcomeReported(const SaveOutcome &outcome);

    TForm1 &FForm;
    QTimer FEditWait;
    QTimer FRetry;
    QElapsedTimer FEditWaitClock;
    bool FSortPending = false;
    bool FSavePending = false;
    bool FFailing = false;
    QString FLastReason;
    QString FFailedTarget;
    ScreenHold FScreenHold;
    std::unique_ptr<SaveWriter> FWriter;
};

} // namespace vireth
