#pragma once
// Captions of buttons, check boxes and labels are shown whole in every language: a control whose text
// is wider than its designed room grows, and the controls beside it in the two bottom rows of the main
// page make way.

#include <vector>

class TForm1;

namespace vireth {

// One control of a row: its designed left edge and width, and the width its text needs.
struct RowSpan {
    int left = 0;
    int width = 0;
    int needed = 0;
};

// Places a row whose first controls keep their left edges (anchored left) and whose last ones keep
// their right edges (anchored right, the row `rowWidth` wide): each control is as wide as its text
// needs, at least as designed, `gap` pixels from the one it would otherwise run into; where the two
// ends would still meet, the left controls close up to `gap` pixels apart. Returns the left edges and
// widths in the row's order.
std::vector<RowSpan> FitRow(const std::vector<RowSpan> &leftAnchored, const std::vector<RowSpan> &rightAnchored,
                            int rowWidth, int gap);

// Fits the window's captions to their texts (after a language file set them).
void FitControlTexts(TForm1 &form);

} // namespace vireth
