/*
 * Translates Qt key numbers into virtual-key codes and decides from two such codes, the previous
 * and the current, which clipboard action is meant. Neither function keeps state, so the caller
 * holds the previous code; a key translated to 0 matches no shortcut.
 */
#include "app_shell/shortcut_keys.h"

#include <Qt>

namespace vireth {

ClipboardAction ClipboardShortcut(uint16_t lastKeyCode, uint16_t keyCode) {
    if (lastKeyCode == vk::Control && (keyCode == vk::C || keyCode == vk::Insert))
        return ClipboardAction::Copy;
    // Insert depends on the key before it: 16 then 45 pastes, while 17 then 45 was already taken
    // as copy above.
    if ((lastKeyCode == vk::Control && keyCode == vk::V) ||
        (lastKeyCode == vk::Shift && keyCode == vk::Insert))
        return ClipboardAction::Paste;
    if ((lastKeyCode == vk::Control && keyCode == vk::X) ||
        (lastKeyCode == vk::Shift && keyCode == vk::Delete))
        return ClipboardAction::Cut;
    return ClipboardAction::None;
}

uint16_t VirtualKeyFromQtKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<uint16_t>(key); // same codes as the characters
    // Qt numbers the function keys in one unbroken run, so the offset carries over: F5 lies 4 past
    // F1 and gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    // Qt reports Tab pressed with Shift as a key of its own, so both must map to the one code.
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return vk::Delete;
    case Qt::Key_Meta:
        return 0x5B;
    case Qt::Key_Menu:
        return 0x5D;
    case Qt::Key_NumLock:
        return 0x90;
    case Qt::Key_ScrollLock:
        return 0x91;
    case Qt::Key_Semicolon:
        return 0xBA;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 0xBB;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Minus:
        return 0xBD;
    case Qt::Key_Period:
        return 0xBE;
    default:
        return 0;
    }
}

} // namespace vireth
