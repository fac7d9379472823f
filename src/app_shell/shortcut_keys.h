#pragma once
// The clipboard keys of the main window. The decision rests on the current key and the previous
// unhandled key only, not on the state of the modifier keys: Ctrl pressed (and perhaps released), then
// "C", copies.

#include <cstdint>

namespace vireth {

// Virtual-key codes the keys are decided on.
namespace vk {
inline constexpr uint16_t Shift = 16;
inline constexpr uint16_t Control = 17;
inline constexpr uint16_t Insert = 45;
inline constexpr uint16_t Delete = 46;
inline constexpr uint16_t C = 67;
inline constexpr uint16_t V = 86;
inline constexpr uint16_t X = 88;
} // namespace vk

enum class ClipboardAction { None, Copy, Paste, Cut };

ClipboardAction ClipboardShortcut(uint16_t lastKeyCode, uint16_t keyCode);

// The virtual-key code of a Qt key (Qt::Key): letters and digits by their character, the modifiers, the
// editing and function keys by their desktop codes; 0 for keys without one.
uint16_t VirtualKeyFromQtKey(int qtKey);

} // namespace vireth
