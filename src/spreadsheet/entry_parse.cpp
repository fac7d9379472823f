#include "spreadsheet/entry_parse.h"

#include "spreadsheet/number_format.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace vireth {

namespace {

struct DateOrder {
    QString order = QStringLiteral("dmy"); // letters in the order the locale writes them
};

DateOrder dateOrderOf(const QLocale &locale) {
    DateOrder o;
    const QString code = builtinNumberFormat(14, locale);
    QString letters;
    for (QChar c : code) {
        const QChar l = c.toLower();
        if ((l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) && !letters.contains(l))
            letters += l;
    }
    if (letters.size() == 3)
        o.order = letters;
    return o;
}

int fullYear(int year, qsizetype digits) {
    // Two-digit years as spreadsheets read them: 00-29 this century, 30-99 the last one.
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// h:mm or h:mm:ss (seconds may carry a fraction): a fraction of a day, or -1.
double parseTime(const QString &s, const QLocale &locale) {
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.,](\d{1,3}))?)?$)"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return -1;
    Q_UNUSED(locale);
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (h > 23 || min > 59 || sec > 59)
        return -1;
    double frac = 0;
    if (!m.captured(4).isEmpty())
        frac = m.captured(4).toDouble() / std::pow(10.0, double(m.captured(4).size()));
    return (h * 3600.0 + min * 60.0 + sec + frac) / 86400.0;
}

// A date in the locale's order with '.', '/' or '-' between the parts, or ISO yyyy-mm-dd: a serial, or -1.
double parseDate(const QString &s, const QLocale &locale, bool date1904) {
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,4})([./-])(\d{1,2})\2(\d{1,4})$)"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return -1;
    const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
    int year = 0, month = 0, day = 0;
    if (a.size() == 4) { // ISO
        year = a.toInt();
        month = b.toInt();
        day = c.toInt();
    } else {
        const QString order = dateOrderOf(locale).order;
        const QString parts[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const QChar l = order.at(i);
            if (l == QLatin1Char('d'))
                day = parts[i].toInt();
            else if (l == QLatin1Char('m'))
                month = parts[i].toInt();
            else if (parts[i].size() == 3)
                return -1;
            else
                year = fullYear(parts[i].toInt(), parts[i].size());
        }
    }
    if (!QDate::isValid(year, month, day) || year > 9999)
        return -1;
    const double serial = dateToSerial(year, month, day, date1904);
    return serial < 0 ? -1 : serial;
}

} // namespace

bool parseNumber(const QString &typed, const QLocale &locale, double *out) {
    const QString s = typed.trimmed();
    if (s.isEmpty())
        return false;
    // Qt also reads "inf" and "nan"; a cell never holds either.
    for (QChar c : s)
        if (c.isLetter() && c.toLower() != QLatin1Char('e'))
            return false;
    bool ok = false;
    QLocale strict = locale;
    double v = strict.toDouble(s, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(s, &ok);
    }
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

Entry parseEntry(const QString &typed, const QLocale &locale, bool date1904) {
    Entry e;
    if (typed.isEmpty())
        return e;
    if (typed.startsWith(QLatin1Char('\''))) {
        e.kind = Entry::Kind::Text;
        e.text = typed.mid(1);
        if (e.text.isEmpty())
            e.kind = Entry::Kind::Empty;
        return e;
    }
    const QString s = typed.trimmed();
    if (s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        e.kind = Entry::Kind::Boolean;
        e.boolean = s.size() == 4;
        return e;
    }
    if (!s.startsWith(QLatin1Char('=')) && parseNumber(s, locale, &e.number)) {
        e.kind = Entry::Kind::Number;
        return e;
    }
    if (const double t = parseTime(s, locale); t >= 0) {
        e.kind = Entry::Kind::Number;
        e.number = t;
        e.isTime = true;
        return e;
    }
    // A date, optionally followed by a time of day.
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    const double date = parseDate(space < 0 ? s : s.left(space), locale, date1904);
    const double time = space < 0 ? 0 : parseTime(s.mid(space + 1).trimmed(), locale);
    if (date >= 0 && time >= 0) {
        e.kind = Entry::Kind::Number;
        e.number = date + time;
        e.isDate = true;
        e.isTime = space >= 0;
        return e;
    }
    e.kind = Entry::Kind::Text;
    e.text = typed;
    return e;
}

QString numberEntryText(double value, const QLocale &locale) {
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers of up to 15 digits (start numbers, ranks, points) are their digits in 15-digit
    // general form: written as integers here, without the costly shortest-digits search, since sorting
    // and ranking a list reads thousands of them.
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    QString s = QString::number(value, 'g', 15);
    if (const qsizetype e = s.indexOf(QLatin1Char('e')); e >= 0)
        s[e] = QLatin1Char('E');
    s.replace(QLatin1Char('.'), locale.decimalPoint());
    return s;
}

QString dateEntryText(double serial, bool date1904, bool withDate, bool withTime, const QLocale &locale) {
    QString code;
    if (withDate)
        code = builtinNumberFormat(14, locale);
    if (withTime) {
        if (!code.isEmpty())
            code += QLatin1Char(' ');
        code += QStringLiteral("h:mm:ss");
    }
    if (code.isEmpty())
        return numberEntryText(serial, locale);
    const NumberFormat f(code);
    const QString out = f.formatNumber(serial, locale, date1904);
    // A serial without a calendar date (negative, past 9999) keeps its plain number as entry.
    return out.startsWith(QLatin1Char('#')) ? numberEntryText(serial, locale) : out;
}

} // namespace vireth
