#pragma once
// A face for a control that may stay out of sight: loading a face reads and parses its font file,
// which the window's first picture need not wait for when the control is not in it (the display-board
// memo is on the settings page, and hidden unless debugging is on).

#include <QFont>

class QWidget;

namespace vireth {

// Gives `control` the font now if it is visible, otherwise the moment it is first shown. A later
// call replaces a font still waiting.
void SetFontWhenShown(QWidget *control, const QFont &font);

// The font `control` has, or the one waiting for it to be shown.
QFont FontWhenShown(const QWidget *control);

} // namespace vireth
