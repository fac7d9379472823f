#include "platform/up_down.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

TUpDown::TUpDown(QWidget *parent) : QWidget(parent) {
    FUp = new QToolButton(this);
    FDown = new QToolButton(this);
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(FUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
    resize(17, 21);
}

void TUpDown::SetPosition(int position) {
    position = std::clamp(position, FMin, std::max(FMin, FMax));
    const bool changed = position != FPosition;
    FPosition = position;
    if (FBuddy && FBuddy->text() != QString::number(position))
        FBuddy->setText(QString::number(position));
    if (changed)
        emit positionChanged(position);
}

void TUpDown::SetMin(int min) {
    FMin = min;
    SetPosition(FPosition);
}

void TUpDown::SetMax(int max) {
    FMax = max;
    SetPosition(FPosition);
}

void TUpDown::SetAssociate(QLineEdit *buddy) {
    if (FBuddy)
        disconnect(FBuddy, nullptr, this, nullptr);
    FBuddy = buddy;
    if (!buddy)
        return;
    connect(buddy, &QLineEdit::textChanged, this, &TUpDown::BuddyTextChanged);
    // The buddy's text is the position the control starts from, as for an associated edit box.
    bool ok = false;
    const int value = buddy->text().toInt(&ok);
    if (ok)
        FPosition = std::clamp(value, FMin, std::max(FMin, FMax));
    buddy->setText(QString::number(FPosition));
    if (parentWidget() == buddy->parentWidget()) {
        const QRect g = buddy->geometry();
        setGeometry(g.right() + 1, g.top(), width(), g.height());
    }
    setEnabled(buddy->isEnabled());
}

void TUpDown::SetHint(const QString &hint) {
    setToolTip(hint);
}

void TUpDown::changeEvent(QEvent *event) {
    // An up-down and its buddy are enabled and disabled together.
    if (event->type() == QEvent::EnabledChange && FBuddy)
        FBuddy->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void TUpDown::resizeEvent(QResizeEvent *event) {
    const int h = height() / 2;
    FUp->setGeometry(0, 0, width(), h);
    FDown->setGeometry(0, h, width(), height() - h);
    QWidget::resizeEvent(event);
}

void TUpDown::Step(int delta) {
    SetPosition(FPosition + delta);
}

void TUpDown::BuddyTextChanged(const QString &text) {
    // A typed number within the range moves the position; anything else leaves it where it was, so the
    // column-change handling can write the valid position back into the edit.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < FMin || value > FMax || value == FPosition)
        return;
    FPosition = value;
    emit positionChanged(value);
}
