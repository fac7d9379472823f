/*
 * Shortens a number step by step until the caller's fits test accepts the text: the full General
 * form first, then fixed notation with ever fewer decimals, then scientific notation, and at last
 * a single hash.
 */
#include "spreadsheet/view/fit_number.h"

#include "spreadsheet/number_format.h"

#include <cmath>

namespace vireth {

QString fitGeneralNumber(double value, const QLocale &locale,
                         const std::function<bool(const QString &)> &fits) {
    const QString full = formatGeneral(value, locale);
    if (fits(full))
        return full;
    const double a = std::abs(value);
    if (a >= 1e-9 && a < 1e11) {
        // Fewer decimals, rounded, trailing zeros dropped.
        for (int decimals = 9; decimals >= 0; --decimals) {
            // Rounding restarts from value at each step, so errors do not add up: 1234.5678 is
            // tried as 1234.5678, 1234.568, 1234.57, 1234.6 and 1235.
            QString s = QString::number(value, 'f', decimals);
            // Zeros are cut only behind a decimal point; without this test 100 would shrink to 1.
            if (s.contains(QLatin1Char('.'))) {
                while (s.endsWith(QLatin1Char('0')))
                    s.chop(1);
                if (s.endsWith(QLatin1Char('.')))
                    s.chop(1);
            }
            if (s == QLatin1String("-0"))
                s = QStringLiteral("0");
            s.replace(QLatin1Char('.'), locale.decimalPoint());
            // A value that rounds away entirely would mislead; scientific notation follows instead.
            if (s == QLatin1String("0") && value != 0)
                break;
            if (fits(s))
                return s;
            if (!s.contains(locale.decimalPoint()))
                break; // no decimals left to give up
        }
    }
    for (int decimals = 5; decimals >= 0; --decimals) {
        const NumberFormat f(decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('#')) +
                                                QStringLiteral("E+00")
                                          : QStringLiteral("0E+00"));
        QString s = f.formatNumber(value, locale);
        // When the optional digits all drop out, the bare decimal point before the E goes too.
        if (s.contains(locale.decimalPoint() + QStringLiteral("E")))
            s.remove(s.indexOf(locale.decimalPoint() + QStringLiteral("E")), locale.decimalPoint().size());
        if (fits(s))
            return s;
    }
    return QStringLiteral("#");
}

} // namespace vireth
