#pragma once
// Rebuilding a start list from the journal after a crash: `torvalo-vireth --rebuild JOURNAL LIST
// [--from TIME]` opens the list as "Open File" does, feeds the journal's bytes through the timing port's
// decoder and the display-board handler with the user's stored settings, saves the list with the
// program's one save (a complete new file replaces the old one) and tells what it wrote. No window.

#include "results_sheet/column_layout.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace vireth {

inline constexpr char RebuildOption[] = "--rebuild";

// Whether the command line asks for a rebuild (its first argument is --rebuild).
bool IsRebuildCommand(int argc, char **argv);

// The column layout and check boxes as the window sets them up at start from the stored settings.
struct StoredTimingSettings {
    ColumnLayout columns;
    bool sortAutomatic = false;
    bool saveAutomatic = true;
};
StoredTimingSettings ReadStoredTimingSettings();

// Runs the rebuild for the program's arguments (arguments[1] is --rebuild); what it wrote goes to out,
// problems to err. 0: the list was saved; 2: bad arguments, or a journal or list that could not be read
// or saved (the list on disk is then as it was).
int RunRebuild(const QStringList &arguments, std::FILE *out, std::FILE *err);

} // namespace vireth
