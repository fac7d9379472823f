/*
 * Places twelve labels in three rows, each with two pairs of caption and value, from the measured
 * widths of their texts. InstallPanelLayout puts one event filter on the panel and its labels; the
 * filter calls LayOutCompetitorPanel on a change, and PanelLayoutBatch suspends it through a
 * counter. The filter object is a child of the panel and is looked up there each time, so a batch
 * or UninstallPanelLayout without an installed filter does nothing.
 */
#include "app_shell/competitor_panel.h"

#include "app_shell/Unit1.h"
#include "app_shell/panel_layout.h"

#include <QEvent>
#include <QGroupBox>
#include <QLocale>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <initializer_list>

namespace vireth {

QSize ElidingLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    // Capped at one letter and the ellipsis, so a long name cannot force a layout to keep the
    // label wide; a shorter text keeps its own smaller width.
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("M…"))), full.height()};
}

void ElidingLabel::paintEvent(QPaintEvent *event) {
    const QRect room = contentsRect();
    if (fontMetrics().horizontalAdvance(text()) <= room.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The text is shortened only for this paint, so a label that grows later shows more of it
    // again.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

namespace {

int WidestText(std::initializer_list<const QLabel *> labels) {
    int width = 0;
    for (const QLabel *l : labels)
        width = std::max(width, l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 1);
    return width;
}

int WidestSample(const QLabel *label, std::initializer_list<QString> samples) {
    int width = 0;
    for (const QString &s : samples)
        width = std::max(width, label->fontMetrics().horizontalAdvance(s) + 1);
    return width;
}

void Put(QLabel *label, int left, int top, int width, int height) {
    // A plan for a narrow panel may leave a negative width, which becomes zero here.
    label->setGeometry(left, top, std::max(0, width), height);
}

class PanelTextWatcher : public QObject {
public:
    PanelTextWatcher(TForm1 &form) : QObject(form.CompInfoGB), m_form(form), m_panel(form.CompInfoGB) {}

    // Called by the window's destructor: the labels still send events while Qt destroys them, after the
    // window itself is gone, and none of them may reach the window then.
    void Stop() { m_stopped = true; }
    // A counter, so that batches can nest: two holds make 2, the inner release leaves 1 and
    // returns false, the outer one reaches 0 and returns true.
    void Hold() { ++m_held; }
    // Whether the last hold ended.
    bool Release() { return m_held > 0 && --m_held == 0; }

protected:
    // Only observes: every path returns false, so the event still reaches its receiver. Resizes of
    // labels are not acted on, so the geometry a layout gives them does not itself start another
    // layout.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A label whose text changed asks its parent for a new layout; a font change comes to the label.
        // The panel's own resize comes after its page has moved the anchored panel to its new width,
        // which the page's resize itself does not yet show.
        if (m_stopped || m_held > 0)
            return false;
        const QEvent::Type t = event->type();
        const bool panel = watched == m_panel;
        if ((panel && (t == QEvent::LayoutRequest || t == QEvent::Resize)) || (!panel && t == QEvent::FontChange))
            LayOutCompetitorPanel(m_form);
        return false;
    }

private:
    TForm1 &m_form;
    const QObject *m_panel;
    bool m_stopped = false;
    int m_held = 0;
};

// The watcher class has no Q_OBJECT, so qobject_cast cannot find it and dynamic_cast is used.
PanelTextWatcher *WatcherOf(TForm1 &f) {
    for (QObject *child : f.CompInfoGB->children())
        if (auto *watcher = dynamic_cast<PanelTextWatcher *>(child))
            return watcher;
    return nullptr;
}

} // namespace

void LayOutCompetitorPanel(TForm1 &f) {
    QGroupBox *panel = f.CompInfoGB;
    const QString point = QLocale().decimalPoint();
    PanelRoom room;
    room.titleBottom = panel->fontMetrics().height();
    for (const QLabel *l : {f.StNrL, f.StartNumberL, f.RgL, f.RankL, f.CompL, f.CompetitorL, f.SnL, f.TimeL,
                            f.PtL, f.PointsL, f.HL, f.HorseL})
        room.rowHeight = std::max(room.rowHeight, l->fontMetrics().height());
    // One width per caption column, the widest of its three, so the values beside them start on a
    // common left edge.
    room.leftCaptionWidth = WidestText({f.StNrL, f.RgL, f.CompL});
    room.rightCaptionWidth = WidestText({f.SnL, f.PtL, f.HL});
    // Start numbers and ranks of up to four digits, and the board's time (six digits and two decimals)
    // and points, always have their room; the names take what is left.
    room.leftValueWidth = std::max({WidestText({f.StartNumberL, f.RankL}),
                                    WidestSample(f.StartNumberL, {QStringLiteral("0000")}),
                                    WidestSample(f.RankL, {QStringLiteral("000.")})});
    // The samples are a lower bound: the column keeps its width while the time counts up and grows
    // only for a text wider than they are.
    room.rightValueWidth =
        std::max({WidestText({f.TimeL, f.PointsL}),
                  WidestSample(f.TimeL, {QStringLiteral("000000") + point + QStringLiteral("00")}),
                  WidestSample(f.PointsL, {QStringLiteral("00") + point + QStringLiteral("00")})});

    // The start number's font size alone goes into the plan, while the row height above comes from
    // the tallest of all twelve fonts.
    const int s = f.StartNumberL->font().pointSize();
    const PanelPlan plan = PlanPanel(s, panel->width(), room);
    const PanelLayout &p = plan.layout;
    // On a visible panel a changed height sends a Resize event, which the filter answers with a
    // nested layout; that ends once the planned height equals the present one.
    panel->resize(panel->width(), p.panelHeight);

    const int h = room.rowHeight;
    const int rows[] = {p.row1Top, p.row2Top, p.row3Top};
    // Index i is the row in each of these arrays: 0 holds start number and time, 1 rank and
    // points, 2 competitor and horse.
    QLabel *const leftCaptions[] = {f.StNrL, f.RgL, f.CompL};
    QLabel *const leftValues[] = {f.StartNumberL, f.RankL, f.CompetitorL};
    QLabel *const rightCaptions[] = {f.SnL, f.PtL, f.HL};
    QLabel *const rightValues[] = {f.TimeL, f.PointsL, f.HorseL};
    for (int i = 0; i < 3; ++i) {
        Put(leftCaptions[i], plan.leftCaptionLeft, rows[i], room.leftCaptionWidth, h);
        Put(leftValues[i], plan.leftValueLeft, rows[i], plan.leftValueWidth, h);
        Put(rightCaptions[i], p.captionLeft, rows[i], room.rightCaptionWidth, h);
        Put(rightValues[i], p.valueLeft, rows[i], plan.rightValueWidth, h);
    }
}

namespace {
constexpr const char *BlankText = "vireth_blank_text";

QList<QLabel *> PanelValues(TForm1 &f) {
    return {f.StartNumberL, f.RankL, f.CompetitorL, f.TimeL, f.PointsL, f.HorseL};
}
} // namespace

// Takes whatever the labels show at the moment, so call it only while no competitor's data is in
// them.
void RememberBlankPanel(TForm1 &f) {
    for (QLabel *l : PanelValues(f))
        l->setProperty(BlankText, l->text());
}

void ClearCompetitorPanel(TForm1 &f) {
    for (QLabel *l : PanelValues(f)) {
        const QVariant blank = l->property(BlankText);
        // Without a remembered text the label keeps what it shows; a remembered empty text is
        // still valid and clears it.
        if (blank.isValid())
            l->setText(blank.toString());
    }
}

void UninstallPanelLayout(TForm1 &f) {
    if (PanelTextWatcher *watcher = WatcherOf(f))
        watcher->Stop();
}

PanelLayoutBatch::PanelLayoutBatch(TForm1 &form) : m_form(form) {
    if (PanelTextWatcher *watcher = WatcherOf(m_form))
        watcher->Hold();
}

PanelLayoutBatch::~PanelLayoutBatch() {
    PanelTextWatcher *watcher = WatcherOf(m_form);
    // Lays out even if nothing changed during the batch, but only when the outermost batch ends.
    if (watcher && watcher->Release())
        LayOutCompetitorPanel(m_form);
}

// Call once per form: WatcherOf returns the first watcher it finds, so a second one would never be
// held or stopped.
void InstallPanelLayout(TForm1 &f) {
    auto *watcher = new PanelTextWatcher(f);
    f.CompInfoGB->installEventFilter(watcher);
    for (QLabel *l : {f.StNrL, f.StartNumberL, f.RgL, f.RankL, f.CompL, f.CompetitorL, f.SnL, f.TimeL, f.PtL,
                      f.PointsL, f.HL, f.HorseL}) {
        // Replaces only the vertical part; the horizontal alignment stays as designed.
        l->setAlignment((l->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        l->installEventFilter(watcher);
    }
    RememberBlankPanel(f);
}

} // namespace vireth
