#pragma once
// Where each competitor field stands in the start list. A start list has no fixed format: the operator
// names the column of every field, and seven named presettings remember the six main columns, so that one
// sheet can carry the normal course, a second turn and up to four jump-offs side by side.
//
// A ColumnLayout is read from the window's controls at the moment it is needed and never kept: the next
// timing line, state or sort must see a change at once.

#include <QString>

#include <array>
#include <functional>

namespace vireth {

// Ranks always go to this column, whatever the layout.
constexpr int kRankColumn = 6;

// Column numbers that the layout controls accept.
constexpr int kMinLayoutColumn = 1;
constexpr int kMaxLayoutColumn = 100;

// The presettings of the "PreSettings" list; only the index is stored.
constexpr int kPresettingCount = 7;
constexpr int kFirstJumpOffPresetting = 2; // forced while two-phase jumping is on

struct ColumnLayout {
    int startNumber = 1;
    int horse = 2;
    int rider = 3;
    int time = 11;
    int points = 10;
    int state = 12;
    // First phase of two-phase jumping; the main time and points columns then hold the second phase.
    int timePhase1 = 11;
    int pointsPhase1 = 10;
    bool twoPhase = false;
};

// The six columns that a presetting remembers, in the order they are loaded.
enum class MainColumn { StartNumber, Horse, Rider, State, Time, Points };
constexpr std::array<MainColumn, 6> kMainColumnLoadOrder = {MainColumn::StartNumber, MainColumn::Horse,
                                                            MainColumn::Rider,       MainColumn::State,
                                                            MainColumn::Time,        MainColumn::Points};

struct MainColumns {
    int startNumber = 1;
    int horse = 2;
    int rider = 3;
    int time = 11;
    int points = 10;
    int state = 12;

    int &operator[](MainColumn column);
    int operator[](MainColumn column) const;
    bool operator==(const MainColumns &) const = default;
};

// Columns used when nothing is stored for a presetting; an index outside 0..6 uses those of index 0.
MainColumns PresettingDefaults(int presetting);

// Settings value names: "Presettings" then the index in decimal (-1 when nothing is selected), then the
// column's word, e.g. "Presettings2Time".
QString PresettingValueName(int presetting, MainColumn column);
inline const QString kPresettingsValue = QStringLiteral("Presettings");
inline const QString kTwoPhasesValue = QStringLiteral("Two Phases");

// The integer values of the settings store, as the window hands them over (a read names its default and
// writes it back when the value is missing).
struct IntegerSettings {
    std::function<int(const QString &name, int defaultValue)> read;
    std::function<void(const QString &name, int value)> write;
};

// Reads the six columns stored for a presetting, in kMainColumnLoadOrder, with that presetting's defaults;
// a stored column outside kMinLayoutColumn..kMaxLayoutColumn reads as the default, which replaces it.
MainColumns LoadPresetting(const IntegerSettings &settings, int presetting);
// Stores one main column under the presetting's name.
void StoreColumn(const IntegerSettings &settings, int presetting, MainColumn column, int value);

// The activity-log settings line: the "Settings:" text, then each after one blank: presetting index, start
// number, horse, rider, time, points and state columns, two-phase flag 1/0, phase-1 time and points columns.
QString SettingsLine(const QString &settingsText, int presetting, const ColumnLayout &layout);

} // namespace vireth
