#include "app_shell/panel_layout.h"

#include <algorithm>
#include <cmath>

namespace vireth {

namespace {
// s * c truncated toward zero as if the product were formed without rounding: a double product of 20
// and 3.3 rounds up to 66.0, while the exact product lies just below it.
int TruncExactProduct(int s, double c) {
    const double p = s * c;
    const double error = std::fma(static_cast<double>(s), c, -p); // exact product = p + error
    double t = std::trunc(p);
    if (t == p) {
        if (p > 0 && error < 0)
            t -= 1;
        else if (p < 0 && error > 0)
            t += 1;
    }
    return static_cast<int>(t);
}
} // namespace

PanelLayout ComputePanelLayout(int s, int w, int captionWidth) {
    PanelLayout p;
    p.panelHeight = 5 * s;
    p.row1Top = TruncExactProduct(s, 0.8);
    p.row2Top = 2 * s;
    p.row3Top = TruncExactProduct(s, 3.3);
    p.captionLeft = w / 20 + w / 2;
    p.valueLeft = p.captionLeft + captionWidth + 10;
    return p;
}

PanelPlan PlanPanel(int s, int w, const PanelRoom &room) {
    PanelPlan plan;
    PanelLayout &p = plan.layout;
    p = ComputePanelLayout(s, w, room.rightCaptionWidth);

    // Rows: never above the group box's caption, never into the row above.
    p.row1Top = std::max(p.row1Top, room.titleBottom);
    p.row2Top = std::max(p.row2Top, p.row1Top + room.rowHeight);
    p.row3Top = std::max(p.row3Top, p.row2Top + room.rowHeight);
    p.panelHeight = std::max(p.panelHeight, p.row3Top + room.rowHeight + PanelMargin);

    // Left column: captions end at their designed edge unless a longer caption needs more room.
    const int captionRight = std::max(PanelLeftCaptionRight, PanelMargin + room.leftCaptionWidth);
    plan.leftCaptionLeft = captionRight - room.leftCaptionWidth;
    plan.leftValueLeft = captionRight + PanelValueGap;

    // Right column: at its designed place, moved left as far as the time needs, but never onto the
    // start number.
    const int fitsLeftOf = w - PanelMargin - room.rightValueWidth - 10 - room.rightCaptionWidth;
    const int mostLeft = plan.leftValueLeft + room.leftValueWidth + PanelMargin;
    p.captionLeft = std::max(std::min(p.captionLeft, fitsLeftOf), mostLeft);
    p.valueLeft = p.captionLeft + room.rightCaptionWidth + 10;

    plan.leftValueWidth = std::max(0, p.captionLeft - PanelMargin - plan.leftValueLeft);
    plan.rightValueWidth = std::max(0, w - PanelMargin - p.valueLeft);
    return plan;
}

SheetPlacement ComputeSheetPlacement(int panelTop, int panelHeight, int pageHeight) {
    SheetPlacement s;
    s.top = panelTop + panelHeight + 7;
    s.height = pageHeight - s.top - 72;
    return s;
}

} // namespace vireth
