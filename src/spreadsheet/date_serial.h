#pragma once
// Date serials: the day counts spreadsheets store for dates and times (whole days, and the time of day as
// the fraction). Two calendars are in use: the 1900 system, which counts a 29 February 1900 that never
// was, and the 1904 system of older Macintosh workbooks. Both file formats and the number formats share
// this one calendar.

namespace vireth {

// Date serials beyond 31.12.9999 have no calendar date; Excel shows them as a row of hashes.
inline constexpr double MaxDateSerial1900 = 2958466.0;
inline constexpr double MaxDateSerial1904 = MaxDateSerial1900 - 1462.0;

// The days of a date serial in the 1900 system (with its phantom 29 February 1900) or the 1904 system.
struct SerialDateTime {
    int year = 1900, month = 1, day = 0; // day 0 of January 1900 is serial 0 in the 1900 system
    int dayOfWeek = 6;                   // 0 = Sunday
    int hour = 0, minute = 0, second = 0;
    double subSecond = 0; // fraction of the second, 0 <= x < 1
};
// False for serials before the start of the date system or past the year 9999.
bool serialToDateTime(double serial, bool date1904, SerialDateTime &out);
// The serial of a calendar date (time 0:00); the inverse of serialToDateTime for valid dates.
double dateToSerial(int year, int month, int day, bool date1904);

} // namespace vireth
