#pragma once
// The main window as the results-sheet logic sees it: the column layout read from the up-down controls at
// the moment of use, the presetting values of the settings store, the message texts of the open/save and
// state operations, and the loading of a start list with what the window remembers of it.

#include "platform/wait_cursor.h"
#include "results_sheet/column_layout.h"
#include "results_sheet/competitor_state.h"
#include "results_sheet/data_file.h"
#include "results_sheet/sort_and_rank.h"
#include "results_sheet/start_list_check.h"
#include "results_sheet/timing_event_host.h"

class QLineEdit;
class TForm1;
class TMessageTexts;
class TUpDown;

namespace vireth {

ColumnLayout ReadColumnLayout(const TForm1 &form);

// The settings store under the program's key, as the presetting logic reads and writes it.
IntegerSettings PresettingSettings();

DataFileTexts DataFileTextsOf(const TMessageTexts &texts);
StateTexts StateTextsOf(const TMessageTexts &texts);
TimingTexts TimingTextsOf(const TMessageTexts &texts);

// The up-down that holds one of the six main columns.
TUpDown *MainColumnUpDown(const TForm1 &form, MainColumn column);

// A column edit changed: the edit shows its up-down's position again, the main column is stored for the
// current presetting, and the settings line is logged. `edit`/`upDown` are the control that changed
// (a first-phase one for the first-phase edits, which share the time and points handling).
void ColumnEdited(TForm1 &form, QLineEdit *edit, TUpDown *upDown, MainColumn column);

// The first-phase labels, edits and up-downs.
void SetPhaseOneControlsEnabled(TForm1 &form, bool enabled);

// After a successful open: the list counts as loaded and nobody is on course; what in it keeps results
// from their riders (start_list_check.h) is logged and shown on the alert strip.
void MarkStartListLoaded(TForm1 &form);

// The alert strip's keys for the start list's faults (start_list_check.h) and for a finish that could not
// be written.
inline const QString kListAlertKey = QStringLiteral("list");
inline const QString kFinishAlertKey = QStringLiteral("finish");
// The check's findings on the alert strip, or the list's alert cleared when there are none.
void ShowStartListCheck(TForm1 &form, const StartListCheck &check);

// Opens a start list named on the command line, as "Open File" opens a chosen file (without its dialog).
bool OpenStartListAtStart(TForm1 &form, const QString &path);

} // namespace vireth
