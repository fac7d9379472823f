#include "results_sheet/column_layout.h"

namespace vireth {

int &MainColumns::operator[](MainColumn column) {
    switch (column) {
    case MainColumn::StartNumber:
        return startNumber;
    case MainColumn::Horse:
        return horse;
    case MainColumn::Rider:
        return rider;
    case MainColumn::State:
        return state;
    case MainColumn::Time:
        return time;
    case MainColumn::Points:
        // Points leaves the switch so that every path ends in a returned reference.
        break;
    }
    return points;
}

int MainColumns::operator[](MainColumn column) const {
    // The cast only reuses the lookup above; the result is copied out and nothing is changed.
    return const_cast<MainColumns &>(*this)[column];
}

MainColumns PresettingDefaults(int presetting) {
    // Normal course, second turn, then the jump-offs, each pair of result columns two to the right of the
    // previous one; "User defined" starts like the normal course.
    static constexpr std::array<int, kPresettingCount> kTimeColumn = {11, 14, 16, 18, 20, 22, 11};
    MainColumns columns;
    columns.time =
        presetting >= 0 && presetting < kPresettingCount ? kTimeColumn[presetting] : kTimeColumn[0];
    // Points stand just left of the time: index 0 gives 10 and 11, index 1 gives 13 and 14, which
    // leaves the state column 12 free between them.
    columns.points = columns.time - 1;
    return columns;
}

QString PresettingValueName(int presetting, MainColumn column) {
    const char *word = "";
    switch (column) {
    case MainColumn::StartNumber:
        word = "Startnumber";
        break;
    case MainColumn::Horse:
        word = "Horsename";
        break;
    case MainColumn::Rider:
        word = "Ridername";
        break;
    case MainColumn::State:
        word = "State";
        break;
    case MainColumn::Time:
        word = "Time";
        break;
    case MainColumn::Points:
        word = "Points";
        break;
    }
    // These words are keys of stored values; changing one makes LoadPresetting miss what was saved
    // before.
    return kPresettingsValue + QString::number(presetting) + QLatin1String(word);
}

MainColumns LoadPresetting(const IntegerSettings &settings, int presetting) {
    const MainColumns defaults = PresettingDefaults(presetting);
    MainColumns columns;
    for (MainColumn column : kMainColumnLoadOrder) {
        const QString name = PresettingValueName(presetting, column);
        const int stored = settings.read(name, defaults[column]);
        // A damaged value would be clamped to column 1 by its up-down: every result and reset would then
        // be written over the start numbers. The presetting's own column replaces it, as a value of the
        // wrong type is replaced.
        if (stored >= kMinLayoutColumn && stored <= kMaxLayoutColumn) {
            columns[column] = stored;
        } else {
            columns[column] = defaults[column];
            settings.write(name, defaults[column]);
        }
    }
    return columns;
}

void StoreColumn(const IntegerSettings &settings, int presetting, MainColumn column, int value) {
    settings.write(PresettingValueName(presetting, column), value);
}

QString SettingsLine(const QString &settingsText, int presetting, const ColumnLayout &layout) {
    QString line = settingsText;
    // State comes after points here, unlike in the load order. A default layout with presetting 0
    // adds " 0 1 2 3 11 10 12 0 11 10".
    for (int value : {presetting, layout.startNumber, layout.horse, layout.rider, layout.time, layout.points,
                      layout.state, layout.twoPhase ? 1 : 0, layout.timePhase1, layout.pointsPhase1}) {
        line += QLatin1Char(' ') + QString::number(value);
    }
    return line;
}

} // namespace vireth
