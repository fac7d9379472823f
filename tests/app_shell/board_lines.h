#pragma once
// Display-board lines as the timing device sends them, for the tests that feed the main window's
// handler: a competitor named (with their place), the running clock, a finish with its faults.

#include <QByteArray>
#include <QString>

namespace vireth::test::board {

// The board's clock text of a time in seconds: "00:01:05.230".
inline QByteArray Clock(double seconds) {
    const int hundredths = int(seconds * 100 + 0.5);
    const int s = hundredths / 100;
    return QStringLiteral("%1:%2:%3.%40")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'))
        .toLatin1();
}
inline QByteArray StartLine(int bib, int place) {
    return "A" + QByteArray::number(bib).rightJustified(3, '0') + "     00:00:00.000" +
           QByteArray::number(place).rightJustified(2, ' ') + "\r";
}
inline QByteArray RunningLine(double seconds) {
    return "   .    " + Clock(seconds) + "  \r";
}
inline QByteArray FinishLine(double seconds, int points) {
    const QByteArray p = QByteArray::number(points).rightJustified(2, ' ');
    return " " + p + "C    " + Clock(seconds) + "00\r";
}
} // namespace vireth::test::board
