/*
 * Checks how the column numbers of a presetting are read from and written to a settings store, and
 * how a layout is printed as one line. MemorySettings takes the place of the store: its view()
 * hands out a read and a write function over one map, so a test can look at the stored values and
 * the order of reads afterwards. LoadPresetting and StoreColumn meet only in that map, under names
 * made of "Presettings", the index and a word for the column.
 */
#include "results_sheet/column_layout.h"

#include <QMap>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>

using namespace vireth;
using ::testing::ElementsAre;

namespace {

// A settings store in memory that behaves as the real one: a read of a missing value writes the default.
struct MemorySettings {
    QMap<QString, int> values;
    QStringList reads;

    // Both functions capture this, so the store must outlive the view. Each call gives a view of
    // the same map, which is why a test may ask for a new one every time.
    IntegerSettings view() {
        return {[this](const QString &name, int defaultValue) {
                    // Noted before the lookup, so reads holds each request in order, whether the
                    // value was there or not.
                    reads << name;
                    if (!values.contains(name))
                        values.insert(name, defaultValue);
                    return values.value(name);
                },
                [this](const QString &name, int value) { values.insert(name, value); }};
    }
};

struct PresetCase {
    int index;
    MainColumns columns; // start number, horse, rider, time, points, state
};

// GoogleTest finds this by argument-dependent lookup and prints it in failure messages instead of
// the raw bytes.
void PrintTo(const PresetCase &c, std::ostream *out) {
    *out << "presetting " << c.index;
}

class PresettingDefaultsTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresettingDefaultsTest, EmptyStoreGivesTheTableAndStoresIt) {
    const PresetCase &c = GetParam();
    MemorySettings store;
    EXPECT_EQ(LoadPresetting(store.view(), c.index), c.columns);
    const QString prefix = QStringLiteral("Presettings") + QString::number(c.index);
    EXPECT_EQ(store.values.value(prefix + "Time"), c.columns.time);
    EXPECT_EQ(store.values.value(prefix + "Points"), c.columns.points);
    EXPECT_EQ(store.values.value(prefix + "Startnumber"), 1);
    EXPECT_EQ(store.values.value(prefix + "Horsename"), 2);
    EXPECT_EQ(store.values.value(prefix + "Ridername"), 3);
    EXPECT_EQ(store.values.value(prefix + "State"), 12);
    // Six values and no more: each default is stored under its own name and nothing else is
    // written.
    EXPECT_EQ(store.values.size(), 6);
}

// Presettings 1 to 5 have their points in column 11 + 2 * index and the time one to the right:
// index 3 gives 17 and 18. Presettings 0 and 6 and the indexes outside the list use 10 and 11.
INSTANTIATE_TEST_SUITE_P(
    AllPresettings, PresettingDefaultsTest,
    ::testing::Values(PresetCase{0, {1, 2, 3, 11, 10, 12}}, PresetCase{1, {1, 2, 3, 14, 13, 12}},
                      PresetCase{2, {1, 2, 3, 16, 15, 12}}, PresetCase{3, {1, 2, 3, 18, 17, 12}},
                      PresetCase{4, {1, 2, 3, 20, 19, 12}}, PresetCase{5, {1, 2, 3, 22, 21, 12}},
                      PresetCase{6, {1, 2, 3, 11, 10, 12}},
                      // nothing selected, or an index the list does not have
                      PresetCase{-1, {1, 2, 3, 11, 10, 12}}, PresetCase{7, {1, 2, 3, 11, 10, 12}}),
    [](const auto &info) {
        // A test name may hold letters and digits but no minus sign, so -1 becomes "Minus1".
        const int index = info.param.index;
        return (index < 0 ? "Minus" : "") + std::to_string(index < 0 ? -index : index);
    });

TEST(PresettingStoreTest, ColumnsAreReadInLoadOrderUnderComposedNames) {
    MemorySettings store;
    LoadPresetting(store.view(), 3);
    EXPECT_THAT(store.reads,
                ElementsAre("Presettings3Startnumber", "Presettings3Horsename", "Presettings3Ridername",
                            "Presettings3State", "Presettings3Time", "Presettings3Points"));
    store.reads.clear();
    LoadPresetting(store.view(), -1);
    // An index outside the list goes into the name as it is, so its defaults are not stored over
    // those of a real presetting.
    EXPECT_EQ(store.reads.first(), "Presettings-1Startnumber");
}

TEST(PresettingStoreTest, StoredColumnComesBackForItsPresettingOnly) {
    MemorySettings store;
    StoreColumn(store.view(), 0, MainColumn::Rider, 7);
    StoreColumn(store.view(), 0, MainColumn::Time, 31);
    EXPECT_EQ(store.values.value("Presettings0Ridername"), 7);

    const MainColumns normal = LoadPresetting(store.view(), 0);
    EXPECT_EQ(normal.rider, 7);
    EXPECT_EQ(normal.time, 31);
    EXPECT_EQ(normal.points, 10); // nothing stored: the default, not derived from the stored time
    EXPECT_EQ(LoadPresetting(store.view(), 2).rider, 3);
}

// A damaged store must not put results into the start-number column: a stored column the controls
// cannot take reads as the presetting's own.
TEST(PresettingStoreTest, StoredColumnOutsideTheControlsRangeReadsAsTheDefault) {
    // A read of -1 means that the presetting's own columns are expected. Columns 1 to 100 are
    // kept, both ends included.
    struct {
        int stored;
        int read; // the stored value itself when it is kept
    } cases[] = {{0, -1}, {-3, -1}, {101, -1}, {2147483647, -1}, {1, 1}, {100, 100}};
    for (const auto &c : cases) {
        MemorySettings store;
        for (const char *word : {"Startnumber", "Horsename", "Ridername", "Time", "Points", "State"})
            store.values.insert(QStringLiteral("Presettings3") + QLatin1String(word), c.stored);
        const MainColumns columns = LoadPresetting(store.view(), 3);
        const int v = c.stored;
        const MainColumns expected =
            c.read == v ? MainColumns{v, v, v, v, v, v} : MainColumns{1, 2, 3, 18, 17, 12};
        EXPECT_EQ(columns, expected) << v;
    }
}

TEST(SettingsLineTest, NumbersInTheirOrder) {
    // The order is presetting, start number, horse, rider, time, points, state, the two-phase flag
    // as 0 or 1, then the pair for the first phase.
    EXPECT_EQ(SettingsLine("Settings:", 0, ColumnLayout{}), "Settings: 0 1 2 3 11 10 12 0 11 10");

    ColumnLayout layout{4, 5, 6, 16, 15, 13, 21, 20, true};
    // No two numbers in this line are equal, so two swapped fields would show. The flag is last in
    // the initializer but printed before the last pair.
    EXPECT_EQ(SettingsLine("Einstellungen:", 2, layout), "Einstellungen: 2 4 5 6 16 15 13 1 21 20");
}

} // namespace
