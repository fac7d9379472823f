#include "spreadsheet/date_serial.h"

#include <QDate>

#include <cmath>

namespace vireth {

bool serialToDateTime(double serial, bool date1904, SerialDateTime &out) {
    if (!std::isfinite(serial) || serial < 0 || serial >= (date1904 ? MaxDateSerial1904 : MaxDateSerial1900))
        return false;
    const qint64 days = qint64(std::floor(serial));
    double fraction = serial - double(days);
    if (date1904) {
        const QDate d = QDate(1904, 1, 1).addDays(days);
        out.year = d.year();
        out.month = d.month();
        out.day = d.day();
        out.dayOfWeek = int((days + 5) % 7); // 1 January 1904 was a Friday
    } else {
        // The 1900 system counts a 29 February 1900 that never was (serial 60), and serial 0 is
        // "January 0"; the weekdays follow that count, so serial 1 is a Sunday.
        out.dayOfWeek = int((days + 6) % 7);
        if (days == 0) {
            out.year = 1900, out.month = 1, out.day = 0;
        } else if (days == 60) {
            out.year = 1900, out.month = 2, out.day = 29;
        } else {
            const QDate d = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
            out.year = d.year();
            out.month = d.month();
            out.day = d.day();
        }
    }
    const double secs = fraction * 86400.0;
    const qint64 whole = qint64(std::floor(secs));
    out.hour = int(whole / 3600);
    out.minute = int(whole / 60 % 60);
    out.second = int(whole % 60);
    out.subSecond = secs - double(whole);
    return true;
}

double dateToSerial(int year, int month, int day, bool date1904) {
    const QDate d(year, month, day);
    if (date1904)
        return double(QDate(1904, 1, 1).daysTo(d));
    const qint64 n = QDate(1899, 12, 31).daysTo(d);
    // Dates from 1 March 1900 on are one further because of the phantom leap day.
    return double(n >= 60 ? n + 1 : n);
}

} // namespace vireth
