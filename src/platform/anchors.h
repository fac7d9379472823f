#pragma once
// Anchored placement of child widgets: a child anchored to an edge of its parent keeps its distance to
// that edge when the parent is resized; anchored to both opposite edges it stretches. Children are
// placed at fixed positions (no layouts), as on a designed form.

#include <QFlags>
#include <QObject>
#include <QSize>

class QWidget;

namespace vireth {

enum class Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

inline constexpr Anchors DefaultAnchors = Anchors(int(Anchor::Left) | int(Anchor::Top));
inline constexpr Anchors AllAnchors =
    Anchors(int(Anchor::Left) | int(Anchor::Top) | int(Anchor::Right) | int(Anchor::Bottom));

// Records the anchors of a child (kept as a property of the widget, so other code can ask for them).
void SetAnchors(QWidget *child, Anchors anchors);
// The anchors of a child; left and top when none were set.
Anchors GetAnchors(const QWidget *child);

// The geometry of a child after its parent changed size by (dw, dh). Children anchored to neither of
// two opposite edges keep their place along that axis.
QRect AnchoredGeometry(const QRect &geometry, Anchors anchors, int dw, int dh);

// Watches a parent's size and moves its anchored children by the change. The parent's size at
// installation is the size the children were placed for. Owned by the parent.
class AnchorLayout : public QObject {
    Q_OBJECT
public:
    static AnchorLayout *Install(QWidget *parent, QSize designSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AnchorLayout(QWidget *parent, QSize designSize);
    QSize FLastSize;
};

} // namespace vireth
