/*
 * Connects the window's controls with the results-sheet code, which takes plain structs and
 * functions and not the form. Column positions are read from the up-downs when asked for, and an
 * edited column is written back to the stored presetting. A list named on the command line is
 * loaded first and then marked as loaded, which resets what belonged to the list before, checks
 * the new one and shows the findings. That marking relies on the save dialog already holding the
 * new file name.
 */
#include "app_shell/results_window.h"

#include "app_shell/Unit1.h"
#include "app_shell/alert_strip.h"
#include "app_shell/competitor_panel.h"
#include "app_shell/finish_actions.h"
#include "app_shell/list_status.h"
#include "app_shell/message_texts.h"
#include "app_shell/run_marker.h"
#include "app_shell/settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

namespace vireth {

// The result is a copy: a column changed afterwards shows only in the next call. The first-phase
// positions are filled in even when two-phase jumping is off, so twoPhase has to be looked at as
// well.
ColumnLayout ReadColumnLayout(const TForm1 &form) {
    ColumnLayout layout;
    layout.startNumber = form.StartNumberColUD->Position();
    layout.horse = form.HorseColUD->Position();
    layout.rider = form.RiderColUD->Position();
    layout.time = form.TimeColUD->Position();
    layout.points = form.PointsColUD->Position();
    layout.state = form.StateColUD->Position();
    layout.timePhase1 = form.TimeColP1UD->Position();
    layout.pointsPhase1 = form.PointsColP1UD->Position();
    layout.twoPhase = form.TwoPhaseCB->isChecked();
    return layout;
}

// Needs no form, so the rebuild, which has no window, loads its presetting through the same
// functions.
IntegerSettings PresettingSettings() {
    return {[](const QString &name, int defaultValue) {
                return int(ReadRegistryInteger(settings::Key, name, defaultValue));
            },
            [](const QString &name, int value) { WriteRegistryInteger(settings::Key, name, value); }};
}

DataFileTexts DataFileTextsOf(const TMessageTexts &texts) {
    DataFileTexts t;
    t.couldNotOpen = texts[msg::CouldNotOpenDataFile];
    t.fileOpenError = texts[msg::FileOpenError];
    t.fileOpened = texts[msg::FileOpened];
    t.fileSaved = texts[msg::FileSaved];
    t.fileNotSaved = texts[msg::FileNotSaved];
    t.couldNotSave = texts[msg::CouldNotSaveDataFile];
    t.fileSaveError = texts[msg::FileSaveError];
    t.dataChangedSave = texts[msg::DataChangedSave];
    t.saveDataCaption = texts[msg::SaveData];
    return t;
}

TimingTexts TimingTextsOf(const TMessageTexts &t) {
    TimingTexts texts;
    texts.dataReceiveTimeout = t[msg::DataReceiveTimeout];
    texts.noCompetitorName = t[msg::NoCompetitorName];
    texts.noHorseName = t[msg::NoHorseName];
    // RebuildHost recognises a finish by a log line that starts with msg::TimeAdded. With another
    // text here a rebuild would count no finishes and write no "OK" states for them.
    texts.timeAdded = t[msg::TimeAdded];
    texts.pointsAdded = t[msg::PointsAdded];
    texts.atStartNumber = t[msg::AtStartNumber];
    texts.startNumberChanged = t[msg::StartNumberChanged];
    return texts;
}

StateTexts StateTextsOf(const TMessageTexts &texts) {
    StateTexts t;
    t.stateSaved = texts[msg::StateSaved];
    t.atStartNumber = texts[msg::AtStartNumber];
    return t;
}

TUpDown *MainColumnUpDown(const TForm1 &form, MainColumn column) {
    switch (column) {
    case MainColumn::StartNumber:
        return form.StartNumberColUD;
    case MainColumn::Horse:
        return form.HorseColUD;
    case MainColumn::Rider:
        return form.RiderColUD;
    case MainColumn::State:
        return form.StateColUD;
    case MainColumn::Time:
        return form.TimeColUD;
    // Leaves the switch so that the last return serves points and the function returns a control
    // on every path. Without a default label, the compiler can warn when a new column is not
    // handled.
    case MainColumn::Points:
        break;
    }
    return form.PointsColUD;
}

void ColumnEdited(TForm1 &form, QLineEdit *edit, TUpDown *upDown, MainColumn column) {
    // A text that is not a column number goes back to the position; an empty edit is left alone while
    // the operator is replacing the number, so that typing a new one is possible.
    const QString position = QString::number(upDown->Position());
    // With the position at 5, "5x" turns back into "5" while an empty edit stays empty. Setting
    // the text only when it differs also ends the cycle if the change calls this function again.
    if (!edit->text().isEmpty() && edit->text() != position)
        edit->setText(position);
    TUpDown *main = MainColumnUpDown(form, column);
    QLineEdit *mainEdit = main->Associate();
    // For a first-phase edit, main is the other up-down, the one of the main column, and its edit
    // is brought in line too. An up-down without an associated edit is passed over.
    if (main != upDown && mainEdit && mainEdit->text() != QString::number(main->Position()))
        mainEdit->setText(QString::number(main->Position()));
    // Stores the main column's position whichever control changed: with first-phase time at 7 and
    // main time at 5, an edit of the first-phase column stores 5.
    StoreColumn(PresettingSettings(), form.PreSettings->currentIndex(), column, main->Position());
    form.LogSettings();
}

void SetPhaseOneControlsEnabled(TForm1 &form, bool enabled) {
    // The casts give the braced list a single element type, which the loop needs because the
    // controls are of different classes.
    for (QWidget *w : {static_cast<QWidget *>(form.TimeColP1L), static_cast<QWidget *>(form.TimeColP1E),
                       static_cast<QWidget *>(form.TimeColP1UD), static_cast<QWidget *>(form.PointsColP1L),
                       static_cast<QWidget *>(form.PointsColP1E), static_cast<QWidget *>(form.PointsColP1UD)})
        w->setEnabled(enabled);
}

// Call this only after a successful load, when SaveDataDlg holds the new list's name; the run
// marker and the status label both take it from there.
void MarkStartListLoaded(TForm1 &form) {
    if (form.RunMarker)
        form.RunMarker->SetStartList(form.SaveDataDlg->FileName);
    form.Timing.state().startListOpened();
    // The rider of the list before is not on course in this one.
    ClearCompetitorPanel(form);
    form.ListStatusL->ListOpened(form.SaveDataDlg->FileName);
    // The alert of a finish in the list before belongs to that list, and what a save of the list before
    // kept is no news about this one.
    form.Alerts->ClearAlert(kFinishAlertKey);
    form.Alerts->ClearAlert(FinishActions::ChangedElsewhereKey);
    // Checks against the start number column as set now, so the findings depend on the layout in
    // use when the list is opened.
    const StartListCheck check = CheckStartList(*form.Data, ReadColumnLayout(form).startNumber);
    form.AddLogLines(StartListCheckLines(check));
    ShowStartListCheck(form, check);
}

// All findings share one key, so those of a new list replace the old ones, and a list without
// findings clears the alert.
void ShowStartListCheck(TForm1 &form, const StartListCheck &check) {
    const QString alert = StartListCheckAlert(check);
    if (alert.isEmpty())
        form.Alerts->ClearAlert(kListAlertKey);
    else
        form.Alerts->SetAlert(kListAlertKey, alert);
}

bool OpenStartListAtStart(TForm1 &form, const QString &path) {
    const auto log = [&form](const QString &line) { form.AddLogLine(line); };
    // On failure this returns before the open dialog's name, the loaded mark and the alerts are
    // touched.
    if (!LoadDataFile(*form.Data, path, *form.SaveDataDlg, DataFileTextsOf(form.MessageTexts), log))
        return false;
    // Takes the name the load left in the save dialog, so that both dialogs agree on the file.
    form.OpenDataDlg->FileName = form.SaveDataDlg->FileName;
    MarkStartListLoaded(form);
    return true;
}

} // namespace vireth
