#include "app_shell/control_fit.h"

#include "app_shell/Unit1.h"
#include "platform/anchors.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

#include <algorithm>
#include <climits>

namespace vireth {

std::vector<RowSpan> FitRow(const std::vector<RowSpan> &leftAnchored, const std::vector<RowSpan> &rightAnchored,
                            int rowWidth, int gap) {
    std::vector<RowSpan> placed;
    int end = INT_MIN / 2;
    for (const RowSpan &s : leftAnchored) {
        RowSpan p = s;
        p.width = std::max(s.width, s.needed);
        p.left = std::max(s.left, end + gap);
        end = p.left + p.width;
        placed.push_back(p);
    }
    std::vector<RowSpan> right(rightAnchored.size());
    int start = rowWidth + gap;
    for (size_t i = rightAnchored.size(); i-- > 0;) {
        const RowSpan &s = rightAnchored[i];
        RowSpan p = s;
        p.width = std::max(s.width, s.needed);
        const int r = std::min(s.left + s.width, start - gap);
        p.left = r - p.width;
        start = p.left;
        right[i] = p;
    }
    // Where the two ends meet, the left controls give up the spare room between them first.
    if (!placed.empty() && !right.empty() && placed.back().left + placed.back().width + gap > right.front().left) {
        for (size_t i = 1; i < placed.size(); ++i)
            placed[i].left = placed[i - 1].left + placed[i - 1].width + gap;
    }
    placed.insert(placed.end(), right.begin(), right.end());
    return placed;
}

namespace {

constexpr const char *DesignedGeometry = "vireth_designed_geometry";

// The geometry a control was designed with, moved by the anchors for the present size of its parent.
QRect Designed(QWidget *w, int parentDw) {
    QVariant v = w->property(DesignedGeometry);
    if (!v.isValid()) {
        w->setProperty(DesignedGeometry, w->geometry());
        v = w->geometry();
    }
    QRect r = v.toRect();
    const Anchors a = GetAnchors(w);
    if (a.testFlag(Anchor::Right) && !a.testFlag(Anchor::Left))
        r.moveLeft(r.left() + parentDw);
    r.moveTop(w->y());
    return r;
}

int NeededWidth(QWidget *w) {
    // A push button's size hint carries the style's minimum width; its caption needs only its text and
    // the bevel around it.
    if (auto *button = qobject_cast<QPushButton *>(w))
        return button->fontMetrics().horizontalAdvance(button->text()) + 16;
    return w->sizeHint().width();
}

} // namespace

void FitControlTexts(TForm1 &f) {
    // The bottom row of the main page: file, save and sort controls from the left, state controls
    // from the right.
    const int dw = f.MainSheet->width() - TForm1::DesignPageWidth;
    QWidget *const leftRow[] = {f.OpenFile, f.SaveFile, f.SaveAutomatic, f.SortDataB, f.AutoSortCB};
    QWidget *const rightRow[] = {f.State, f.ApplyState, f.AppStateAtFinish};
    std::vector<RowSpan> left, right;
    for (QWidget *w : leftRow) {
        const QRect d = Designed(w, dw);
        left.push_back({d.left(), d.width(), NeededWidth(w)});
    }
    for (QWidget *w : rightRow) {
        const QRect d = Designed(w, dw);
        right.push_back({d.left(), d.width(), NeededWidth(w)});
    }
    const std::vector<RowSpan> placed = FitRow(left, right, f.MainSheet->width(), 4);
    size_t i = 0;
    for (QWidget *w : leftRow)
        w->setGeometry(placed[i].left, w->y(), placed[i].width, w->height()), ++i;
    for (QWidget *w : rightRow)
        w->setGeometry(placed[i].left, w->y(), placed[i].width, w->height()), ++i;

    // The row above it: the printed list and the arena screen, all from the left.
    QWidget *const publishingRow[] = {f.PrintResults, f.SavePdf, f.PdfAutomatic, f.ArenaScreenB};
    std::vector<RowSpan> publishing;
    for (QWidget *w : publishingRow) {
        const QRect d = Designed(w, dw);
        publishing.push_back({d.left(), d.width(), NeededWidth(w)});
    }
    const std::vector<RowSpan> placedAbove = FitRow(publishing, {}, f.MainSheet->width(), 4);
    i = 0;
    for (QWidget *w : publishingRow)
        w->setGeometry(placedAbove[i].left, w->y(), placedAbove[i].width, w->height()), ++i;

    // Everywhere else a caption grows to the right (to the left when anchored on the right only).
    const auto fitOne = [](QWidget *w, int parentDw) {
        const QRect d = Designed(w, parentDw);
        const int width = std::max(d.width(), NeededWidth(w));
        const Anchors a = GetAnchors(w);
        const int left = a.testFlag(Anchor::Right) && !a.testFlag(Anchor::Left) ? d.right() + 1 - width : d.left();
        w->setGeometry(left, w->y(), width, w->height());
    };
    for (QWidget *parent : {f.SettingsSheet, static_cast<QWidget *>(f.DataSettingsGB), static_cast<QWidget *>(f.ZIVGB)}) {
        for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w))
                fitOne(w, 0);
        }
    }
}

} // namespace vireth
