#pragma once
// What a start-up child says on its standard output: "painting" when its window's first paint event
// comes, which opens the pass that paints every control, and "painted" once that pass is over and the
// event loop runs again (the first whole frame is on the screen then); then it ends. Shared by the
// children that link the program and by the one that links Qt alone, so all are timed alike.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>

class EndAtFirstFrame : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !FPainted) {
            FPainted = true;
            std::fputs("painting\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool FPainted = false;
};
