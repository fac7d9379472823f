// The arithmetic of the competitor panel and the clipboard-key decisions, without a window.

#include "app_shell/panel_layout.h"
#include "app_shell/shortcut_keys.h"

#include <Qt>

#include <gtest/gtest.h>

namespace {

using vireth::ClipboardAction;
namespace vk = vireth::vk;

// Three groups of checks pin pure functions down by value. The layout tests feed
// ComputePanelLayout and ComputeSheetPlacement sizes and compare whole-number positions, so a
// change in rounding shows as one pixel. The key tests pass ClipboardShortcut a pair of codes, the
// previous key and the present one, and then check that VirtualKeyFromQtKey turns Qt keys into the
// codes those pairs are made of. The tests share no state and can run in any order.
TEST(PanelLayout, RowsAndHeightFollowTheHeaderSizeWithTruncatedFactors) {
    struct Case {
        int size, height, row1, row2, row3;
    };
    // The rows fit factors of 5, 0.8, 2 and 3.3: size 16 gives 80, 12.8 cut to 12, 32, and 52.8
    // cut to 52. The 65 and 98 are sensitive to precision: in plain double arithmetic 20 * 3.3
    // rounds up to 66.0 before it can be truncated.
    const Case cases[] = {
        {16, 80, 12, 32, 52},
        {20, 100, 16, 40, 65}, // 20 * 3.3 is just below 66
        {30, 150, 24, 60, 98}, // 30 * 3.3 is just below 99
        {1, 5, 0, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const vireth::PanelLayout p = vireth::ComputePanelLayout(c.size, 812, 56);
        EXPECT_EQ(p.panelHeight, c.height);
        EXPECT_EQ(p.row1Top, c.row1);
        EXPECT_EQ(p.row2Top, c.row2);
        EXPECT_EQ(p.row3Top, c.row3);
    }
}

TEST(PanelLayout, RightColumnStartsAtElevenTwentiethsOfTheWidth) {
    EXPECT_EQ(vireth::ComputePanelLayout(16, 812, 56).captionLeft, 446);
    EXPECT_EQ(vireth::ComputePanelLayout(16, 812, 56).valueLeft, 446 + 56 + 10);
    // 39 / 20 is 1 and 39 / 2 is 19, together 20, while 39 * 11 / 20 in one division would give
    // 21.
    EXPECT_EQ(vireth::ComputePanelLayout(16, 39, 10).captionLeft, 1 + 19) << "each division truncates";
    const vireth::SheetPlacement s = vireth::ComputeSheetPlacement(8, 80, 575);
    EXPECT_EQ(s.top, 95);
    EXPECT_EQ(s.height, 575 - 95 - 72);
}

TEST(ClipboardShortcut, DecidesOnThePreviousUnhandledKeyAlone) {
    struct Case {
        uint16_t last, key;
        ClipboardAction action;
    };
    // The None rows matter as much as the others: Shift pairs with Insert and Delete but not with
    // C, and Control with Insert but not with Delete.
    const Case cases[] = {
        {vk::Control, vk::C, ClipboardAction::Copy},
        {vk::Control, vk::Insert, ClipboardAction::Copy},
        {vk::Control, vk::V, ClipboardAction::Paste},
        {vk::Shift, vk::Insert, ClipboardAction::Paste},
        {vk::Control, vk::X, ClipboardAction::Cut},
        {vk::Shift, vk::Delete, ClipboardAction::Cut},
        {vk::Shift, vk::C, ClipboardAction::None},
        {vk::Control, vk::Delete, ClipboardAction::None},
        {vk::C, vk::C, ClipboardAction::None},
        {0, vk::V, ClipboardAction::None},
        {vk::Control, vk::Control, ClipboardAction::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " then " << c.key);
        EXPECT_EQ(vireth::ClipboardShortcut(c.last, c.key), c.action);
    }
}

TEST(VirtualKeyFromQtKey, MapsTheKeysTheShortcutsUse) {
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_Control), vk::Control);
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_Shift), vk::Shift);
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_Insert), vk::Insert);
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_Delete), vk::Delete);
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_C), vk::C);
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_V), vk::V);
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_X), vk::X);
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_F1), 0x70);
    // A key without a code gives 0, which as the previous key leads to no clipboard action, as the
    // {0, V} row above shows.
    EXPECT_EQ(vireth::VirtualKeyFromQtKey(Qt::Key_unknown), 0);
}

} // namespace
