#pragma once
// The application object: an exception that escapes a handler is shown in the standard exception box and
// the program goes on (the silent abort shows nothing).

#include <QApplication>

namespace vireth {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace vireth
