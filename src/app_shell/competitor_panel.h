#pragma once
// The competitor panel as the operator reads it from across the desk: every value whole, long names
// shortened with an ellipsis rather than cut, rows that never run into each other.

#include <QLabel>

class QGroupBox;
class TForm1;

namespace vireth {

// A label that ends its text in an ellipsis where the text is wider than the label; text() stays whole.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Places the labels of the panel and sizes the panel for the window's header font and width (the
// panel part of FormResize).
void LayOutCompetitorPanel(TForm1 &form);

// Lines the labels of a row up on their middle and lays the panel out again whenever one of its texts
// or fonts changes, so a value that grows (a language file, a longer start number) is never cut.
void InstallPanelLayout(TForm1 &form);
// Stops that before the window goes: its labels outlive the window's own part of the destruction.
void UninstallPanelLayout(TForm1 &form);

// While it lives, a font or text set on a label of the panel does not lay the panel out at once; the
// panel is laid out once when it goes (the start-up sets all twelve fonts in a row).
class PanelLayoutBatch {
public:
    explicit PanelLayoutBatch(TForm1 &form);
    ~PanelLayoutBatch();
    PanelLayoutBatch(const PanelLayoutBatch &) = delete;
    PanelLayoutBatch &operator=(const PanelLayoutBatch &) = delete;

private:
    TForm1 &m_form;
};

// The panel's texts with nobody on course: the design's, or those of the language file last loaded.
void RememberBlankPanel(TForm1 &form);
// Shows nobody on course (as after a start): the texts RememberBlankPanel kept.
void ClearCompetitorPanel(TForm1 &form);

} // namespace vireth
