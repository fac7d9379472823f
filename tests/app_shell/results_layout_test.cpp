// The column layout on the real window: presettings loaded and stored, column edits, the two-phase switch
// and the settings line, across restarts of the window.

#include "results_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <string>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// The window is not built in SetUp: each test calls Start() itself, so it can put values into the
// store first. A further Start() destroys the old window before building the next, which makes it
// a restart that knows only what was stored.
class ResultsLayout : public results_test::Window {
protected:
    // Read from the up-downs, not the edits, in the order of the settings line. That line also has
    // the presetting in front and the two-phase flag between the state column and the two phase-1
    // columns.
    std::vector<int> Columns() const {
        return {form->StartNumberColUD->Position(), form->HorseColUD->Position(),
                form->RiderColUD->Position(),       form->TimeColUD->Position(),
                form->PointsColUD->Position(),      form->StateColUD->Position(),
                form->TimeColP1UD->Position(),      form->PointsColP1UD->Position()};
    }
    // Setting the index from code does not emit the combo box's activated signal, so the handler
    // is called directly.
    void Choose(int presetting) {
        form->PreSettings->setCurrentIndex(presetting);
        form->PreSettingsChange(form->PreSettings);
    }
    // True only when all six controls are enabled; one disabled control is enough for false.
    bool PhaseOneEnabled() const {
        return form->TimeColP1E->isEnabled() && form->TimeColP1UD->isEnabled() &&
               form->TimeColP1L->isEnabled() && form->PointsColP1E->isEnabled() &&
               form->PointsColP1UD->isEnabled() && form->PointsColP1L->isEnabled();
    }
};

TEST_F(ResultsLayout, EmptyStoreStartsWithNormalCourse) {
    Start();
    EXPECT_EQ(form->PreSettings->currentIndex(), 0);
    EXPECT_THAT(Columns(), ElementsAre(1, 2, 3, 11, 10, 12, 11, 10));
    EXPECT_FALSE(form->TwoPhaseCB->isChecked());
    EXPECT_TRUE(form->PreSettings->isEnabled());
    EXPECT_FALSE(form->TimeColP1E->isEnabled());
    EXPECT_FALSE(form->PointsColP1UD->isEnabled());
    // The start-up's settings line; the journal's name follows it.
    EXPECT_THAT(LogLines(), Contains(QStringLiteral("Settings: 0 1 2 3 11 10 12 0 11 10")));
    // Starting on an empty store also writes the defaults back, so these keys exist without any
    // edit.
    EXPECT_EQ(Stored().value("Presettings0Time"), "11");
    EXPECT_EQ(Stored().value("Two Phases"), "0");
}

struct PresetCase {
    int index;
    int time;
    int points;
};

// GoogleTest finds this by argument-dependent lookup and names the presetting in a failure instead
// of dumping bytes.
void PrintTo(const PresetCase &c, std::ostream *out) {
    *out << "presetting " << c.index;
}

class ResultsPresettings : public ResultsLayout, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(ResultsPresettings, ChoosingLoadsStoresAndLogs) {
    const PresetCase c = GetParam();
    Start();
    const int before = int(LogLines().size());

    Choose(c.index);

    // Only the time and points columns depend on the presetting; the other six keep the same
    // values in every case.
    EXPECT_THAT(Columns(), ElementsAre(1, 2, 3, c.time, c.points, 12, 11, 10));
    EXPECT_EQ(form->TimeColE->text(), QString::number(c.time));
    // Columns are stored per presetting, for example "Presettings3Time" for index 3, while the
    // bare key "Presettings" holds the chosen index.
    const QString prefix = "Presettings" + QString::number(c.index);
    EXPECT_EQ(Stored().value(prefix + "Time"), QString::number(c.time));
    EXPECT_EQ(Stored().value(prefix + "Points"), QString::number(c.points));
    EXPECT_EQ(Stored().value("Presettings"), QString::number(c.index));
    const QString line =
        QStringLiteral("Settings: %1 1 2 3 %2 %3 12 0 11 10").arg(c.index).arg(c.time).arg(c.points);
    EXPECT_EQ(LastLog(), line);
    EXPECT_GT(LogLines().size(), before);
}

// The lambda supplies the test name's suffix, such as "Presetting3"; suffixes must be unique.
INSTANTIATE_TEST_SUITE_P(Presettings, ResultsPresettings,
                         ::testing::Values(PresetCase{1, 14, 13}, PresetCase{3, 18, 17},
                                           PresetCase{5, 22, 21}, PresetCase{6, 11, 10}),
                         [](const auto &info) { return "Presetting" + std::to_string(info.param.index); });

TEST_F(ResultsLayout, ColumnChangedUnderAPresettingComesBackWithIt) {
    Start();
    // setText emits no editingFinished, so the change of text alone has to move the up-down, store
    // the column and log the line.
    form->RiderColE->setText("7");
    EXPECT_EQ(form->RiderColUD->Position(), 7);
    EXPECT_EQ(Stored().value("Presettings0Ridername"), "7");
    EXPECT_EQ(LastLog(), "Settings: 0 1 2 7 11 10 12 0 11 10");

    // Presetting 2 still has its own rider column 3, because the 7 was stored under presetting 0
    // only.
    Choose(2);
    EXPECT_EQ(form->RiderColUD->Position(), 3);
    Choose(0);
    EXPECT_EQ(form->RiderColUD->Position(), 7);

    Start(); // and after a restart
    EXPECT_EQ(form->RiderColUD->Position(), 7);
}

TEST_F(ResultsLayout, EditThatIsNoColumnShowsThePositionAgain) {
    Start();
    // 0 and 101 lie just outside the accepted columns; each refused text is replaced by the last
    // valid position, 12.
    for (const char *typed : {"abc", "0", "101", "-4"}) {
        form->StateColE->setText(typed);
        EXPECT_EQ(form->StateColE->text(), "12") << typed;
        EXPECT_EQ(form->StateColUD->Position(), 12);
    }
    form->StateColE->setText(""); // replacing the number: left for the next key
    EXPECT_EQ(form->StateColE->text(), "");
    form->StateColE->setText("13");
    EXPECT_EQ(form->StateColUD->Position(), 13);
    EXPECT_EQ(Stored().value("Presettings0State"), "13");
}

TEST_F(ResultsLayout, DamagedStoredColumnsFallBackToThePresettingsOwn) {
    // Stored before Start(), since the window reads its columns while starting.
    Store(QStringLiteral("Presettings0Time"), 0);
    Store(QStringLiteral("Presettings0Points"), 101);
    Store(QStringLiteral("Presettings0State"), -7);
    Start();
    EXPECT_THAT(Columns(), ElementsAre(1, 2, 3, 11, 10, 12, 11, 10));
    // The store is mended as well.
    EXPECT_EQ(Stored().value("Presettings0Time"), "11");
    EXPECT_EQ(Stored().value("Presettings0Points"), "10");
    EXPECT_EQ(Stored().value("Presettings0State"), "12");
}

TEST_F(ResultsLayout, TwoPhasesForceFirstJumpOffAndSurviveARestart) {
    Start();
    // Starting from a presetting other than 2 makes the forced change visible.
    Choose(4);
    // click() toggles the box and emits clicked as a user's press does, which setChecked() would
    // not.
    form->TwoPhaseCB->click();

    EXPECT_EQ(form->PreSettings->currentIndex(), 2);
    EXPECT_FALSE(form->PreSettings->isEnabled());
    EXPECT_TRUE(PhaseOneEnabled());
    EXPECT_THAT(Columns(), ElementsAre(1, 2, 3, 16, 15, 12, 11, 10));
    EXPECT_EQ(Stored().value("Two Phases"), "1");
    EXPECT_EQ(Stored().value("Presettings"), "2");
    // The eighth number is the two-phase flag, now 1; the phase-1 columns 11 and 10 follow it.
    EXPECT_EQ(LastLog(), "Settings: 2 1 2 3 16 15 12 1 11 10");

    Start();
    EXPECT_TRUE(form->TwoPhaseCB->isChecked());
    EXPECT_EQ(form->PreSettings->currentIndex(), 2);
    EXPECT_FALSE(form->PreSettings->isEnabled());
    EXPECT_TRUE(PhaseOneEnabled());

    form->TwoPhaseCB->click(); // off again: the presetting stays, the phase-1 controls go
    EXPECT_TRUE(form->PreSettings->isEnabled());
    EXPECT_EQ(form->PreSettings->currentIndex(), 2);
    EXPECT_FALSE(PhaseOneEnabled());
    EXPECT_EQ(Stored().value("Two Phases"), "0");
    EXPECT_EQ(LastLog(), "Settings: 2 1 2 3 16 15 12 0 11 10");
}

TEST_F(ResultsLayout, PhaseOneColumnsAreLoggedButNeverStored) {
    Start();
    // Comparing the whole map catches a phase-1 value stored under any key, not just an expected
    // one.
    const QMap<QString, QString> storedBefore = Stored();
    form->TimeColP1E->setText("21");
    form->PointsColP1E->setText("20");
    EXPECT_EQ(LastLog(), "Settings: 0 1 2 3 11 10 12 0 21 20");
    EXPECT_EQ(Stored(), storedBefore);

    // With nothing stored, the restart brings back the defaults 11 and 10 in place of 21 and 20.
    Start();
    EXPECT_EQ(form->TimeColP1UD->Position(), 11);
    EXPECT_EQ(form->PointsColP1UD->Position(), 10);
}

} // namespace
