#pragma once
// Geometry of the competitor panel, which follows the header font size (readable from across the timing
// desk) and the panel's width. Integer arithmetic exactly as the window has always done it: the row
// factors are double constants and each product is truncated toward zero, so 20 * 3.3 gives 65.

namespace vireth {

struct PanelLayout {
    int panelHeight = 0; // CompInfoGB
    int row1Top = 0;     // StNrL, StartNumberL, SnL, TimeL
    int row2Top = 0;     // RgL, RankL, PtL, PointsL
    int row3Top = 0;     // CompL, CompetitorL, HL, HorseL
    int captionLeft = 0; // SnL, PtL, HL
    int valueLeft = 0;   // TimeL, PointsL, HorseL
};

// s: point size of the header font; w: panel width; captionWidth: width of the "Points:" caption.
PanelLayout ComputePanelLayout(int s, int w, int captionWidth);

struct SheetPlacement {
    int top = 0;
    int height = 0;
};
// The sheet below the panel: 7 pixels under it, 40 pixels left free at the bottom of the page.
SheetPlacement ComputeSheetPlacement(int panelTop, int panelHeight, int pageHeight);

} // namespace vireth
