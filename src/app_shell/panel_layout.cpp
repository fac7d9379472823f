#include "app_shell/panel_layout.h"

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

SheetPlacement ComputeSheetPlacement(int panelTop, int panelHeight, int pageHeight) {
    SheetPlacement s;
    s.top = panelTop + panelHeight + 7;
    s.height = pageHeight - s.top - 40;
    return s;
}

} // namespace vireth
