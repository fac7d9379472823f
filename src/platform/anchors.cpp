/*
 * Moves or stretches child widgets by the amount their parent grew or shrank. Anchors are stored
 * as a dynamic property on each child. An event filter on the parent turns a resize into width and
 * height differences, which are applied to the current geometry of its direct children.
 */
#include "platform/anchors.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

namespace vireth {

namespace {
constexpr const char *AnchorsProperty = "vireth_anchors";
}

void SetAnchors(QWidget *child, Anchors anchors) {
    child->setProperty(AnchorsProperty, int(anchors));
}

Anchors GetAnchors(const QWidget *child) {
    const QVariant v = child->property(AnchorsProperty);
    if (!v.isValid())
        return DefaultAnchors;
    return Anchors(v.toInt());
}

// The axes are handled independently. With left 10, width 80 and dw 30, Left and Right together
// give width 110, while Right alone moves the left edge to 40.
QRect AnchoredGeometry(const QRect &g, Anchors anchors, int dw, int dh) {
    QRect r = g;
    if (anchors.testFlag(Anchor::Right)) {
        if (anchors.testFlag(Anchor::Left))
            r.setWidth(std::max(0, g.width() + dw));
        else
            r.moveLeft(g.left() + dw);
    }
    if (anchors.testFlag(Anchor::Bottom)) {
        if (anchors.testFlag(Anchor::Top))
            r.setHeight(std::max(0, g.height() + dh));
        else
            r.moveTop(g.top() + dh);
    }
    return r;
}

AnchorLayout *AnchorLayout::Install(QWidget *parent, QSize designSize) {
    return new AnchorLayout(parent, designSize);
}

AnchorLayout::AnchorLayout(QWidget *parent, QSize designSize) : QObject(parent), FLastSize(designSize) {
    parent->installEventFilter(this);
}

bool AnchorLayout::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == parent()) {
        auto *w = static_cast<QWidget *>(watched);
        const QSize now = w->size();
        const int dw = now.width() - FLastSize.width();
        const int dh = now.height() - FLastSize.height();
        // Each step is relative to the previous size, so this must advance on every resize or the
        // same change would be applied again.
        FLastSize = now;
        if (dw != 0 || dh != 0) {
            const auto children = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QWidget *child : children) {
                // GetAnchors would report the default for a child without the property, so its
                // presence is tested here.
                if (child->isWindow() || !child->property(AnchorsProperty).isValid())
                    continue;
                child->setGeometry(AnchoredGeometry(child->geometry(), GetAnchors(child), dw, dh));
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vireth
