#include "app_shell/font_when_shown.h"

#include <QEvent>
#include <QWidget>

namespace vireth {

namespace {

// Holds the font until its control is shown; then sets it and goes.
class WaitingFont : public QObject {
public:
    WaitingFont(QWidget *control, const QFont &font) : QObject(control), FFont(font) {
        control->installEventFilter(this);
    }

    QFont FFont;
    bool FSet = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!FSet && watched == parent() && event->type() == QEvent::Show) {
            FSet = true;
            auto *control = static_cast<QWidget *>(watched);
            control->removeEventFilter(this);
            // Before the control's first paint. The filter goes once the event is done (or with the
            // control, whichever comes first).
            control->setFont(FFont);
            deleteLater();
        }
        return false;
    }
};

WaitingFont *WaitingFontOf(const QWidget *control) {
    for (QObject *child : control->children()) {
        auto *waiting = dynamic_cast<WaitingFont *>(child);
        if (waiting && !waiting->FSet)
            return waiting;
    }
    return nullptr;
}

} // namespace

void SetFontWhenShown(QWidget *control, const QFont &font) {
    WaitingFont *waiting = WaitingFontOf(control);
    if (control->isVisible()) {
        delete waiting;
        control->setFont(font);
    } else if (waiting) {
        waiting->FFont = font;
    } else {
        new WaitingFont(control, font);
    }
}

QFont FontWhenShown(const QWidget *control) {
    const WaitingFont *waiting = WaitingFontOf(control);
    return waiting ? waiting->FFont : control->font();
}

} // namespace vireth
