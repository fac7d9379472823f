#pragma once
// Geometry of the competitor panel, which follows the header font size (readable from across the timing
// desk) and the panel's width. The row factors are double constants and each product is truncated toward
// zero, so 20 * 3.3 gives 65. Those rows and the right column's place are where the panel is laid out as
// long as the fonts leave room there; a font taller than the row step or a value wider than the room
// to the panel's edge moves its row down or its column left, so every text is shown whole.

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

// What the fonts and texts of the panel need, in pixels.
struct PanelRoom {
    int titleBottom = 0;       // the group box's own caption ends here; rows start below it
    int rowHeight = 0;         // the tallest label of a row
    int leftCaptionWidth = 0;  // widest of "Start Number:", "Rank:", "Competitor:"
    int rightCaptionWidth = 0; // widest of "Time:", "Points:", "Horse:"
    int leftValueWidth = 0;    // start number and rank, whole
    int rightValueWidth = 0;   // time and points, whole
};

// Spacing of the panel's design: the left captions end at 129 and their values start 7 pixels further;
// the columns keep 8 pixels from each other and from the panel's edges.
inline constexpr int PanelLeftCaptionRight = 129;
inline constexpr int PanelValueGap = 7;
inline constexpr int PanelMargin = 8;

struct PanelPlan {
    PanelLayout layout;
    int leftCaptionLeft = 0; // StNrL, RgL, CompL (right-aligned, one width)
    int leftValueLeft = 0;   // StartNumberL, RankL, CompetitorL
    int leftValueWidth = 0;  // room of the left values up to the right column
    int rightValueWidth = 0; // room of the right values up to the panel's edge
};

// The panel laid out for header size s and width w: ComputePanelLayout where the room allows it.
PanelPlan PlanPanel(int s, int w, const PanelRoom &room);

struct SheetPlacement {
    int top = 0;
    int height = 0;
};
// The sheet below the panel: 7 pixels under it, 72 pixels left free at the bottom of the page for the
// two rows of buttons (the list's, and the printed list's and arena screen's above them).
SheetPlacement ComputeSheetPlacement(int panelTop, int panelHeight, int pageHeight);

} // namespace vireth
