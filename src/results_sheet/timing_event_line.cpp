#include "results_sheet/timing_event_line.h"

#include <QLocale>

#include <cmath>

namespace vireth {

bool ZivLineText::spacesAt(std::initializer_list<int> positions) const {
    for (int p : positions) {
        if (at(p) != ' ')
            return false;
    }
    return true;
}

bool ZivLineText::isBlankBoard() const {
    return spacesAt({0, 1, 2, 3, 4, 14, 15, 16, 17, 18, 20, 21});
}

bool ZivLineText::isStandingTime() const {
    return spacesAt({0, 1, 2, 3, 4, 20, 21});
}

bool ZivLineText::isIgnoredStandingTime() const {
    return spacesAt({14, 15, 16, 17}) && at(18) != ' ';
}

namespace {
// Appends the character at a position; a position past the end of the line (NUL) adds nothing.
void appendAt(QString &out, char c) {
    if (c != '\0')
        out += QLatin1Char(c);
}
} // namespace

QString ZivLineText::timeText(const QString &decimalSeparator) const {
    QString t;
    for (int p : {8, 9, 11, 12, 14, 15}) {
        char c = at(p);
        if (p == 12 && c == 'C')
            c = ' ';
        appendAt(t, c);
    }
    t += decimalSeparator;
    appendAt(t, at(17));
    appendAt(t, at(18));
    return t;
}

QString ZivLineText::pointsText(const QString &decimalSeparator) const {
    if (at(2) == ' ' || at(20) == ' ')
        return QStringLiteral("0");
    QString t;
    appendAt(t, at(1));
    appendAt(t, at(2));
    t += decimalSeparator;
    appendAt(t, at(20));
    appendAt(t, at(21));
    return t;
}

double shownNumber(const QString &text) {
    // Blanks stand in for leading zeros on the board. (The locale's reading also passes over the carriage
    // return that ends the points text of a short line.)
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    QLocale locale;
    // A thousands separator is not part of a shown number: "1.234" under a comma locale is no number.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = locale.toDouble(QStringView(text).mid(first, last - first), &ok);
    return ok ? v : 0.0;
}

double shownTimeSeconds(const QString &timeText) {
    const double shown = shownNumber(timeText);
    if (!std::isfinite(shown) || shown <= 0.0 || shown >= 1e12)
        return 0.0;
    // In hundredths, as the board shows them, so that the digits split without rounding errors.
    const auto hundredths = static_cast<long long>(std::llround(shown * 100.0));
    const long long clock = hundredths / 100;
    const long long hours = clock / 10000;
    const long long minutes = clock / 100 % 100;
    const long long seconds = clock % 100;
    return static_cast<double>((hours * 3600 + minutes * 60 + seconds) * 100 + hundredths % 100) / 100.0;
}

bool numbersDiffer(double a, double b) {
    return QString::number(a, 'g', 15) != QString::number(b, 'g', 15);
}

} // namespace vireth
