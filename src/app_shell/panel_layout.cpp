#include "app_shell/panel_layout.h"

namespace vireth {

PanelLayout ComputePanelLayout(int s, int w, int captionWidth) {
    PanelLayout p;
    p.panelHeight = 5 * s;
    p.row1Top = static_cast<int>(s * 0.8);
    p.row2Top = 2 * s;
    p.row3Top = static_cast<int>(s * 3.3);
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
