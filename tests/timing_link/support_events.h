#pragma once
// Records timing events as the text lines of timing_event_format.h, in the order they fire.

#include "timing_link/timing_decoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vireth::test {

struct EventLog {
    QList<QByteArray> lines;
    QList<QObject *> senders;

    // Assigns the chosen events of target to append to lines.
    void hook(TTimingEvents &target, bool string, bool dulvik, bool ziv, bool packet);
    void hookAll(TTimingEvents &target) { hook(target, true, true, true, true); }
};

// A display-board time in 1/10000 s.
constexpr int32_t clockTime(int h, int m, int s, int ms) {
    return ((h * 60 + m) * 60 + s) * 10000 + ms * 10;
}

} // namespace vireth::test
