/*
 * Turns a cell's number or text into the string a spreadsheet format code asks for. The
 * constructor cuts the code at its semicolons into at most four sections and has each parsed into
 * tokens; after that, formatting only reads them. For a number, a section is picked by its
 * condition or by the value's sign, and the magnitude is handed to it, except that dates keep
 * their sign. The section then renders a date, a fraction, a General number or digit placeholders,
 * the last two sharing one decimal rounding routine. The locale comes in with the call and
 * supplies separators and month and day names.
 */
#include "spreadsheet/number_format.h"

#include "spreadsheet/date_serial.h"
#include "spreadsheet/number_format_section.h"
#include "spreadsheet/workbook.h"

#include <QDate>

#include <array>
#include <cmath>
#include <utility>

namespace vireth {

using namespace numfmt;

namespace {

// Stands in for a value the format cannot show: a serial outside the date range, or a number that
// no section accepts. Its length is fixed and does not follow the column width.
const QString Hashes = QStringLiteral("########");

// Digits of a non-negative value rounded to a number of decimals. Excel keeps 15 significant digits, so
// the value is first taken to 15 digits and then rounded half up on that decimal text: 2.675 shown with
// two decimals is 2.68, as a user expects, although the nearest double lies just below.
struct DecimalDigits {
    QString integer;  // without leading zeros; empty for a value below 1
    QString fraction; // exactly the number of decimals asked for
};

// Rounds on text, not on the binary value. For 2.675 and two decimals the digits are
// 267500000000000 and keep is 3; the digit at index 3 is 5, so 267 becomes 268, giving integer "2"
// and fraction "68".
DecimalDigits roundDecimal(double value, int decimals) {
    DecimalDigits out;
    out.fraction = QString(decimals, QLatin1Char('0'));
    // Written as a negated comparison so that NaN is caught as well as zero and negatives. The
    // integer part stays empty here, so a caller that wants a leading 0 must supply it.
    if (!(value > 0) || !std::isfinite(value))
        return out;
    const QString sci = QString::number(value, 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(1) + sci.mid(2, ePos - 2);
    const int exponent = sci.mid(ePos + 1).toInt();
    // The decimal point stands after (exponent + 1) digits; keep that many plus the decimals.
    const int keep = exponent + 1 + decimals;
    // The first significant digit lies at least two places past the last decimal shown, so nothing
    // can round up into view: 0.0004 with two decimals gives keep -1. A keep of 0 must go on,
    // because 0.007 still rounds to 0.01.
    if (keep < 0)
        return out;
    if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            // Carries leftwards through nines. For 9.995 and two decimals the kept digits 999 all
            // turn to 0 and i ends at -1; the power of ten above, 10, is then formatted instead.
            // That second call cannot carry again, since its digits are a 1 followed by zeros.
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0) // all nines: the value rounds up to the next power of ten
                return roundDecimal(std::pow(10.0, exponent + 1), decimals);
        }
    } else {
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    }
    // digits now holds (exponent + 1 + decimals) digits, possibly fewer leading positions when the
    // exponent is negative.
    const int intCount = exponent + 1;
    if (intCount > 0) {
        out.integer = digits.left(intCount);
        out.fraction = digits.mid(intCount);
    } else {
        // The zeros between the point and the first significant digit are not in digits and are
        // put back here: 0.05 with three decimals has digits "50" and intCount -1, which gives
        // "050".
        out.fraction = QString(-intCount, QLatin1Char('0')) + digits;
        out.fraction.truncate(decimals);
    }
    while (out.integer.startsWith(QLatin1Char('0')))
        out.integer.remove(0, 1);
    if (out.fraction.size() < decimals)
        out.fraction += QString(decimals - out.fraction.size(), QLatin1Char('0'));
    return out;
}

// Expects a positive magnitude; formatGeneral adds the sign. QString::number writes a '.' whatever
// the locale, so the caller also swaps in the local decimal point.
QString scientificGeneral(double a) {
    // Six significant digits, trailing zeros dropped, at least two exponent digits: 1E+20, 1.23457E-10.
    QString s = QString::number(a, 'e', 5);
    const qsizetype ePos = s.indexOf(QLatin1Char('e'));
    QString mantissa = s.left(ePos);
    QString exponent = s.mid(ePos + 1);
    if (mantissa.contains(QLatin1Char('.'))) {
        // Zeros may be trimmed only because a point is present; the point itself goes when nothing
        // is left behind it, so 1.00000 becomes 1.
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        if (mantissa.endsWith(QLatin1Char('.')))
            mantissa.chop(1);
    }
    const QChar sign = exponent.at(0);
    QString expDigits = exponent.mid(1);
    while (expDigits.size() > 2 && expDigits.startsWith(QLatin1Char('0')))
        expDigits.remove(0, 1);
    return mantissa + QLatin1Char('E') + sign + expDigits;
}

// Here a is the cell's value and b the section's threshold. The comparison is made on the
// unrounded double, not on the text that will be shown.
bool conditionHolds(Op op, double a, double b) {
    switch (op) {
    case Op::None:
        return true;
    case Op::Less:
        return a < b;
    case Op::LessEq:
        return a <= b;
    case Op::Greater:
        return a > b;
    case Op::GreaterEq:
        return a >= b;
    case Op::Equal:
        return a == b;
    case Op::NotEqual:
        return a != b;
    }
    return true;
}

QString shortName(QString name) {
    // Qt's short month and day names carry a dot in some locales ("Okt."); spreadsheets show them without.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

} // namespace

// For 2.75 under "# ?/?" the whole part is 2, the search over denominators 1 to 9 stops improving
// at 3/4, and the result is "2 3/4". The value arrives without a sign and with any percent scaling
// applied.
QString NumberFormat::Section::renderFraction(double v) const {
    // Layout: [literals] [integer digits] [literals] numerator / denominator [literals].
    const auto slash =
        std::find_if(tokens.begin(), tokens.end(), [](const Token &t) { return t.kind == Tok::Slash; });
    const std::size_t slashAt = std::size_t(slash - tokens.begin());
    std::size_t numFirst = slashAt;
    // Digit placeholders that touch the slash belong to the numerator; those further left, past
    // some other token, form the integer part.
    while (numFirst > 0 && tokens[numFirst - 1].kind == Tok::Digit)
        --numFirst;
    const std::size_t numCount = slashAt - numFirst;
    // Starting at tokens.size() marks that no integer placeholder was found, since that index
    // cannot lie below numFirst.
    std::size_t intFirst = tokens.size(), intLast = 0;
    for (std::size_t i = 0; i < numFirst; ++i)
        if (tokens[i].kind == Tok::Digit) {
            intFirst = std::min(intFirst, i);
            intLast = i;
        }
    const bool hasInteger = intFirst < numFirst;
    // Denominator: placeholders give its largest number of digits; written digits ("/16", "/100", where
    // the zeros read as placeholders) give a fixed one.
    std::size_t denEnd = slashAt + 1;
    const bool fixedDenominator =
        denEnd < tokens.size() && tokens[denEnd].kind == Tok::Literal && tokens[denEnd].text.size() == 1 &&
        tokens[denEnd].text.at(0) >= QLatin1Char('1') && tokens[denEnd].text.at(0) <= QLatin1Char('9');
    QString fixed;
    int denPlaces = 0;
    // Stops at the first token that is not part of the denominator, leaving denEnd where the
    // trailing literals begin. For "/100" the literal 1 and two 0 placeholders are joined to
    // "100".
    while (denEnd < tokens.size()) {
        const Token &t = tokens[denEnd];
        if (t.kind == Tok::Digit && (!fixedDenominator || t.text == QLatin1String("0"))) {
            ++denPlaces;
            fixed += QLatin1Char('0');
        } else if (fixedDenominator && t.kind == Tok::Literal && t.text.size() == 1 &&
                   t.text.at(0).isDigit()) {
            fixed += t.text;
        } else {
            break;
        }
        ++denEnd;
    }

    // Without an integer placeholder the whole value stays in the fraction, so 2.5 under "?/?"
    // comes out as 5/2.
    double whole = hasInteger ? std::floor(v) : 0;
    const double part = v - whole;
    qint64 num = 0, den = 1;
    if (fixedDenominator) {
        // Nine digits at most are read, and the lower bound of 1 keeps the denominator from being
        // zero. The result is not reduced: one half over 16 is 8/16.
        den = std::clamp<qint64>(fixed.left(9).toLongLong(), 1, 999999999);
        num = qint64(std::llround(part * double(den)));
    } else {
        // Each denominator up to this limit is tried, so the clamp to four places also bounds the
        // work at 9999 steps per cell.
        const qint64 maxDen = qint64(std::pow(10.0, std::clamp(denPlaces, 1, 4))) - 1;
        // Larger than any error the loop can meet, as rounding the numerator leaves at most 0.5;
        // the first denominator is therefore accepted.
        double best = 2;
        for (qint64 d = 1; d <= maxDen; ++d) {
            const qint64 n = qint64(std::llround(part * double(d)));
            const double err = std::abs(part - double(n) / double(d));
            // The margin makes an equally good but larger denominator lose, despite floating-point
            // noise: 0.5 stays 1/2 and is not replaced by 2/4.
            if (err < best - 1e-12) {
                best = err;
                num = n;
                den = d;
            }
        }
    }
    // The fraction rounded up to one. 1.97 with a one-digit denominator finds 1/1, which is
    // carried into the integer part to show 2.
    if (hasInteger && num == den) {
        whole += 1;
        num = 0;
    }
    auto literalsOf = [&](std::size_t from, std::size_t to) {
        QString out;
        for (std::size_t i = from; i < to && i < tokens.size(); ++i)
            if (tokens[i].kind == Tok::Literal || tokens[i].kind == Tok::Percent)
                out += tokens[i].text;
        return out;
    };
    QString out = literalsOf(0, hasInteger ? intFirst : numFirst);
    const QString numText = QString::number(num);
    bool zeroShown = false; // "0 ?/?" shows a zero integer part, "# ?/?" does not
    for (std::size_t i = intFirst; hasInteger && i <= intLast; ++i)
        zeroShown = zeroShown || (tokens[i].kind == Tok::Digit && tokens[i].text == QLatin1String("0"));
    // A zero integer part is dropped together with the literals after it, so 0.5 under "# ?/?"
    // shows just 1/2. The num == 0 test still lets the value zero show as 0 and not as 0/1.
    if (hasInteger && (whole > 0 || num == 0 || zeroShown)) {
        out += QString::number(whole, 'f', 0);
        if (num == 0) // a whole number: the fraction's place stays blank
            return out + literalsOf(denEnd, tokens.size());
        out += literalsOf(intLast + 1, numFirst);
    }
    out += QString(std::max<qsizetype>(0, qsizetype(numCount) - numText.size()), QLatin1Char(' ')) + numText;
    out += QLatin1Char('/');
    const QString denText = QString::number(den);
    out += denText;
    if (!fixedDenominator)
        out += QString(std::max<qsizetype>(0, qsizetype(denPlaces) - denText.size()), QLatin1Char(' '));
    return out + literalsOf(denEnd, tokens.size());
}

// Writes the cell's text once for each "@" token and keeps the literals; tokens of other kinds are
// left out.
QString NumberFormat::Section::renderText(const QString &t) const {
    QString out;
    for (const Token &tok : tokens) {
        if (tok.kind == Tok::TextValue)
            out += t;
        else if (tok.kind == Tok::Literal)
            out += tok.text;
    }
    return out;
}

// formatNumber passes a magnitude here except for dates. The order of the tests matters: dates go
// first because renderDate handles negative and non-finite serials itself, and fractions leave
// before the digit logic below, which has no notion of a slash.
QString NumberFormat::Section::renderNumber(double v, const QLocale &locale, bool date1904) const {
    if (date)
        return renderDate(v, locale, date1904);
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    if (fraction && !general)
        return renderFraction(v * std::pow(100.0, percent));
    if (general) {
        // "General" with literals around it ("General" alone, "0 kg" without digits, fractions).
        QString out;
        // The number goes in at the first placeholder and later ones are skipped; otherwise a
        // format with several digit tokens would repeat it.
        bool placed = false;
        for (const Token &t : tokens) {
            if (t.kind == Tok::Literal || t.kind == Tok::Percent) {
                out += t.text;
            } else if (!placed && (t.kind == Tok::General || t.kind == Tok::Digit)) {
                out += formatGeneral(v * std::pow(100.0, percent), locale);
                placed = true;
            }
        }
        if (!placed)
            out = out.isEmpty() && tokens.empty() ? QString() : out;
        return out;
    }

    // Each percent sign multiplies by 100 and each scale step divides by 1000: 0.25 with one
    // percent becomes 25, and 1234567 with a scale of 2 becomes 1.234567.
    double a = v * std::pow(100.0, percent) / std::pow(1000.0, scale);
    int exp10 = 0;
    // Zero is excluded because it has no logarithm; it keeps the exponent 0.
    if (exponent && a > 0) {
        exp10 = int(std::floor(std::log10(a)));
        // Engineering steps when the integer part begins with '#': "##0.0E+0" keeps exponents in threes.
        const Token *firstDigit = nullptr;
        for (const Token &t : tokens)
            if (t.kind == Tok::Digit) {
                firstDigit = &t;
                break;
            }
        if (intDigits > 1 && firstDigit && firstDigit->text == QLatin1String("#")) {
            // Rounds the exponent down to a multiple of intDigits. The floor matters for small
            // values: 0.00012345 has exponent -4, which with three digits goes to -6 and shows
            // about 123E-6, while truncating division would give -3.
            exp10 = int(std::floor(double(exp10) / intDigits)) * intDigits;
        } else {
            // Leaves as many digits before the point as there are integer placeholders: 12345
            // under "00.0E+0" has exponent 4, lowered to 3, and shows 12.3E+3.
            exp10 -= std::max(intDigits, 1) - 1;
        }
        a /= std::pow(10.0, exp10);
        // A trial rounding, needed because rounding can add an integer digit after the exponent
        // was chosen. In engineering steps 999.96 with one decimal becomes 1000.0, so the exponent
        // moves up by three and the value shows as 1.0E+3.
        DecimalDigits probe = roundDecimal(a, fracDigits);
        const int limit = (intDigits > 1 && firstDigit && firstDigit->text == QLatin1String("#"))
                              ? intDigits
                              : std::max(intDigits, 1);
        if (probe.integer.size() > limit) { // 9.999 rounded up to 10.00
            const int step =
                limit == intDigits && firstDigit && firstDigit->text == QLatin1String("#") ? intDigits : 1;
            exp10 += step;
            a /= std::pow(10.0, step);
        }
    }
    const DecimalDigits d = roundDecimal(a, fracDigits);

    // Integer digits, padded as the placeholders ask ('0' with zeros, '?' with blanks, '#' not at all).
    std::vector<QChar> intPlaceholders;
    // Becomes false when something stands between two integer placeholders, as in "000-000". The
    // digits must then be dealt out one placeholder at a time instead of being written as one
    // block.
    bool contiguous = true;
    {
        bool seen = false, gap = false;
        for (const Token &t : tokens) {
            if (t.kind == Tok::DecimalPoint || t.kind == Tok::Exponent)
                break;
            if (t.kind == Tok::Digit) {
                if (gap)
                    contiguous = false;
                intPlaceholders.push_back(t.text.at(0));
                seen = true;
            } else if (seen && !(t.kind == Tok::Literal && t.text.isEmpty())) {
                gap = true;
            }
        }
    }
    const QString intDigitsText = d.integer;
    const QString decimalPoint = locale.decimalPoint();
    const QString groupSeparator = locale.groupSeparator();

    // With placeholders 0000 and grouping, 12 gives 0,012: the digits 2 and 1 come first, then two
    // padding zeros, with the separator ahead of the fourth character. Digits beyond the
    // placeholders are kept, so a large number is not cut off.
    auto groupedInteger = [&]() {
        // Right to left: digits first, then placeholder padding.
        QString out;
        const qsizetype nd = intDigitsText.size();
        const qsizetype np = qsizetype(intPlaceholders.size());
        const qsizetype total = std::max(nd, np);
        int digitCount = 0;
        for (qsizetype j = 0; j < total; ++j) {
            QChar ch;
            if (j < nd) {
                ch = intDigitsText.at(nd - 1 - j);
            } else {
                const QChar p = intPlaceholders[size_t(np - 1 - j)];
                if (p == QLatin1Char('0'))
                    ch = QLatin1Char('0');
                else if (p == QLatin1Char('?'))
                    ch = QLatin1Char(' ');
                else
                    continue;
            }
            // The separator is added only when another digit follows to its left, so none can lead
            // the number, and blanks from '?' neither get one nor count towards the groups of
            // three.
            if (grouping && ch != QLatin1Char(' ') && digitCount > 0 && digitCount % 3 == 0)
                out.prepend(groupSeparator);
            if (ch != QLatin1Char(' '))
                ++digitCount;
            out.prepend(ch);
        }
        return out;
    };

    // Fraction digits: trailing zeros vanish under '#' and become blanks under '?'.
    QString fracText;
    {
        std::vector<QChar> fracPlaceholders;
        bool afterPoint = false;
        for (const Token &t : tokens) {
            if (t.kind == Tok::Exponent)
                break;
            if (t.kind == Tok::DecimalPoint)
                afterPoint = true;
            else if (afterPoint && t.kind == Tok::Digit)
                fracPlaceholders.push_back(t.text.at(0));
        }
        fracText = d.fraction;
        // Works from the right and stops at the first non-zero digit or '0' placeholder: 1.5 under
        // "0.0##" turns 500 into 5, and under "0.0?" it keeps a blank in the second place.
        for (qsizetype j = fracText.size() - 1; j >= 0; --j) {
            if (fracText.at(j) != QLatin1Char('0'))
                break;
            // Relies on fracDigits matching the number of digit tokens between the point and the
            // exponent; if parsing ever counted them differently, this index could run past the
            // end.
            const QChar p = fracPlaceholders[size_t(j)];
            if (p == QLatin1Char('#'))
                fracText.chop(1);
            else if (p == QLatin1Char('?'))
                fracText[j] = QLatin1Char(' ');
            else
                break;
        }
    }

    QString expText;
    if (exponent) {
        expText = QString::number(std::abs(exp10));
        while (expText.size() < expDigits)
            expText.prepend(QLatin1Char('0'));
    }

    QString out;
    bool afterPoint = false, afterExp = false;
    bool intPlaced = false;
    size_t intIndex = 0;
    int fracIndex = 0;
    int expIndex = 0;
    // For placeholders split by literals ("000-000"), digits fill from the right and surplus digits go to
    // the first placeholder.
    const qsizetype surplus =
        std::max<qsizetype>(0, intDigitsText.size() - qsizetype(intPlaceholders.size()));
    // Walks the tokens in order and fills in the digit strings prepared above. afterPoint and
    // afterExp tell which of the three a digit placeholder draws from.
    for (const Token &t : tokens) {
        switch (t.kind) {
        case Tok::Digit:
            if (afterExp) {
                // The exponent is written whole at its first placeholder, already padded; the
                // remaining ones only advance the counter.
                if (expIndex == 0)
                    out += expText;
                ++expIndex;
            } else if (afterPoint) {
                if (fracIndex < fracText.size())
                    out += fracText.at(fracIndex);
                ++fracIndex;
            } else if (contiguous) {
                if (!intPlaced)
                    out += groupedInteger();
                intPlaced = true;
            } else {
                // Matches placeholder and digit by their distance from the right end. 1234567
                // under "000-000" has a surplus of 1, so the first placeholder writes 1 and then
                // 2, and the result is 1234-567.
                const qsizetype fromRight = qsizetype(intPlaceholders.size()) - 1 - qsizetype(intIndex);
                const qsizetype nd = intDigitsText.size();
                if (intIndex == 0 && surplus > 0)
                    out += intDigitsText.left(surplus);
                if (fromRight < nd) {
                    out += intDigitsText.at(nd - 1 - fromRight);
                } else if (t.text == QLatin1String("0")) {
                    out += QLatin1Char('0');
                } else if (t.text == QLatin1String("?")) {
                    out += QLatin1Char(' ');
                }
                ++intIndex;
            }
            break;
        case Tok::DecimalPoint:
            if (!intPlaced && contiguous && intPlaceholders.empty() && !d.integer.isEmpty())
                out += d.integer; // ".00" with a value above 1 still shows its integer part
            intPlaced = true;
            afterPoint = true;
            // Written even when all fraction digits were dropped, so 5 under "0.##" shows a 5
            // followed by a bare point.
            out += decimalPoint;
            break;
        case Tok::Exponent:
            afterExp = true;
            out += QLatin1Char('E');
            // A negative exponent shows its minus whatever the code says; a plus appears only if
            // the format spelled it out.
            if (exp10 < 0)
                out += QLatin1Char('-');
            else if (t.text == QLatin1String("+"))
                out += QLatin1Char('+');
            break;
        case Tok::Literal:
        case Tok::Percent:
            out += t.text;
            break;
        case Tok::TextValue:
        default:
            break;
        }
    }
    return out;
}

// A serial counts days, with the time of day as its fraction. 1.5 without fractional seconds is
// 129600 units, which splits into day 1 and 43200 seconds, or 12:00:00.
QString NumberFormat::Section::renderDate(double v, const QLocale &locale, bool date1904) const {
    if (!std::isfinite(v) || v < 0 || v >= (date1904 ? MaxDateSerial1904 : MaxDateSerial1900))
        return Hashes;
    // Round once, to the finest unit shown, so that 23:59:59.7 shown without fractions carries into the
    // next day rather than showing 60 seconds.
    static constexpr std::array<double, 4> Scales = {1.0, 10.0, 100.0, 1000.0};
    // subSecondDigits indexes the table directly and so must lie between 0 and 3.
    const double unitsPerSecond = Scales[size_t(subSecondDigits)];
    const double totalUnits = std::floor(v * 86400.0 * unitsPerSecond + 0.5);
    const double unitsPerDay = 86400.0 * unitsPerSecond;
    const double days = std::floor(totalUnits / unitsPerDay);
    const double dayUnits = totalUnits - days * unitsPerDay;
    const qint64 secondsOfDay = qint64(std::floor(dayUnits / unitsPerSecond));
    const qint64 subUnits = qint64(dayUnits - double(secondsOfDay) * unitsPerSecond);

    SerialDateTime dt;
    // Formats that show only a time skip the calendar lookup. The range test above ran before
    // rounding, which can still push the day up by one, so a refusal has to be handled here too.
    if (hasDate && !serialToDateTime(days, date1904, dt))
        return Hashes;
    // The time fields are set after the lookup, which is given whole days only, so that nothing it
    // stores there survives.
    dt.hour = int(secondsOfDay / 3600);
    dt.minute = int(secondsOfDay / 60 % 60);
    dt.second = int(secondsOfDay % 60);
    // Whole seconds including the days, for the elapsed tokens: 1.5 days is 36 hours there, while
    // the ordinary hour token shows 12.
    const double totalSeconds = days * 86400.0 + double(secondsOfDay);

    // Pads with zeros to a minimum width and does not shorten a longer number, so elapsed hours
    // can outgrow their placeholders.
    auto pad = [](qint64 value, int width) {
        QString s = QString::number(value);
        while (s.size() < width)
            s.prepend(QLatin1Char('0'));
        return s;
    };

    QString out;
    for (const Token &t : tokens) {
        switch (t.kind) {
        case Tok::Year:
            out += t.width <= 2 ? pad(dt.year % 100, 2) : pad(dt.year, 4);
            break;
        case Tok::Month:
            out += pad(dt.month, t.width);
            break;
        case Tok::MonthName: {
            // Month 0 only exists as "January 1900, day 0"; names need a real month.
            const int m = std::clamp(dt.month, 1, 12);
            if (t.width == 3)
                out += shortName(locale.monthName(m, QLocale::ShortFormat));
            else if (t.width == 5)
                out += locale.monthName(m, QLocale::LongFormat).left(1);
            else
                out += locale.monthName(m, QLocale::LongFormat);
            break;
        }
        case Tok::Day:
            out += pad(dt.day, std::min(t.width, 2));
            break;
        case Tok::DayName: {
            const int qtDay = dt.dayOfWeek == 0 ? 7 : dt.dayOfWeek; // Qt counts Monday = 1
            out += t.width == 3 ? shortName(locale.dayName(qtDay, QLocale::ShortFormat))
                                : locale.dayName(qtDay, QLocale::LongFormat);
            break;
        }
        case Tok::Hour: {
            int h = dt.hour;
            // Maps 0 and 12 to 12, and 13 to 1, so midnight and noon both read 12.
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += pad(h, std::min(t.width, 2));
            break;
        }
        case Tok::Minute:
            out += pad(dt.minute, std::min(t.width, 2));
            break;
        case Tok::Second:
            out += pad(dt.second, std::min(t.width, 2));
            break;
        case Tok::SubSecond: {
            // subUnits counts in the finest unit; show the first t.width of its digits.
            QString digits = pad(subUnits, subSecondDigits);
            // Cuts and does not round again, since the value was already rounded to the finest
            // unit: 45 thousandths are padded to 045, and a width of 2 shows 04. Without the
            // padding they would read as 45 hundredths.
            out += locale.decimalPoint() + digits.left(t.width);
            break;
        }
        case Tok::ElapsedHours:
            out += pad(qint64(std::floor(totalSeconds / 3600.0)), t.width);
            break;
        case Tok::ElapsedMinutes: {
            // Elapsed minutes wrap at 60 only if hours appear anywhere in the format, before or
            // after: 90 minutes show as 90 alone but as 30 next to an hour token.
            bool hoursShown = false;
            for (const Token &o : tokens)
                hoursShown = hoursShown || o.kind == Tok::ElapsedHours || o.kind == Tok::Hour;
            const qint64 minutes = qint64(std::floor(totalSeconds / 60.0));
            out += pad(hoursShown ? minutes % 60 : minutes, t.width);
            break;
        }
        case Tok::ElapsedSeconds: {
            // The same rule one unit down: 125 seconds show as 125 alone, but as 05 with width 2
            // beside minutes.
            bool minutesShown = false;
            for (const Token &o : tokens)
                minutesShown = minutesShown || o.kind == Tok::ElapsedMinutes || o.kind == Tok::Minute ||
                               o.kind == Tok::ElapsedHours || o.kind == Tok::Hour;
            const qint64 seconds = qint64(totalSeconds);
            out += pad(minutesShown ? seconds % 60 : seconds, t.width);
            break;
        }
        // The marker follows dt.hour on the 24-hour clock, so noon counts as PM and midnight as
        // AM. The long form takes its case from the first letter of the code; the short form picks
        // the first or third character as typed.
        case Tok::AmPm: {
            const bool pm = dt.hour >= 12;
            if (t.width == 5) {
                const bool upper = t.text.at(0).isUpper();
                out += upper ? (pm ? QStringLiteral("PM") : QStringLiteral("AM"))
                             : (pm ? QStringLiteral("pm") : QStringLiteral("am"));
            } else {
                const QChar letter = pm ? t.text.at(2) : t.text.at(0);
                out += letter;
            }
            break;
        }
        case Tok::Literal:
        case Tok::Percent:
            out += t.text;
            break;
        default:
            break;
        }
    }
    return out;
}

// Formats 14 and 22 are built from the locale's short date, so the same file shows dates
// differently on different desktops; the other indexes come from the workbook's fixed table.
QString builtinNumberFormat(int index, const QLocale &locale) {
    if (index != 14 && index != 22) {
        // The range is checked before the cast, because a larger index would wrap to 16 bits and
        // pick an unrelated format.
        const QString code =
            index >= 0 && index <= 0xFFFF ? Workbook::builtInFormat(std::uint16_t(index)) : QString();
        return code.isEmpty() ? QStringLiteral("General") : code;
    }
    // The short date of the locale, with a four-digit year as desktop spreadsheets show it.
    QString qt = locale.dateFormat(QLocale::ShortFormat);
    QString code;
    // Takes each run of equal characters as a unit, so any length of year gives yyyy once: the Qt
    // pattern dd.MM.yy becomes dd.mm.yyyy. Separators are copied through.
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt.at(i);
        qsizetype run = 1;
        while (i + run < qt.size() && qt.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('y'))
            code += QStringLiteral("yyyy");
        else if (c == QLatin1Char('M'))
            code += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
        else if (c == QLatin1Char('d'))
            code += run >= 2 ? QStringLiteral("dd") : QStringLiteral("d");
        else if (c.isLetter())
            ; // eras and the like have no counterpart
        else if (c == QLatin1Char('\''))
            ;
        else
            code += QString(run, c);
        i += run;
    }
    if (code.isEmpty())
        code = QStringLiteral("m/d/yyyy");
    return index == 14 ? code : code + QStringLiteral(" h:mm");
}

// Trims to what fits a General cell: 1234.56789012 has four integer digits, leaving six decimals,
// and 1234.567890 loses its last zero.
QString formatGeneral(double value, const QLocale &locale) {
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("#NUM!");
    // Must come before the logarithm and the size test below, which would send zero to scientific
    // notation. It also catches negative zero.
    if (value == 0)
        return QStringLiteral("0");
    const double a = std::abs(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (a >= 1e11 || a < 1e-9)
        return sign + scientificGeneral(a).replace(QLatin1Char('.'), locale.decimalPoint());
    // Eleven characters of digits and point; below 1 the leading zero is not counted.
    int intCount = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 0;
    int decimals = intCount > 0 ? 10 - intCount : 10;
    DecimalDigits d = roundDecimal(a, std::max(decimals, 0));
    // The extra integer digit would make the text too long, so it is rounded again from the
    // original value with one decimal fewer.
    if (d.integer.size() > intCount && intCount > 0) { // 99999.99999999 rounded into one more digit
        ++intCount;
        d = roundDecimal(a, std::max(10 - intCount, 0));
    }
    // Rounding can reach twelve digits although the value was below the limit: 99999999999.9
    // becomes 100000000000 and is shown as 1E+11.
    if (d.integer.size() > 11)
        return sign + scientificGeneral(a).replace(QLatin1Char('.'), locale.decimalPoint());
    QString frac = d.fraction;
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    const QString integer = d.integer.isEmpty() ? QStringLiteral("0") : d.integer;
    if (frac.isEmpty())
        return integer == QLatin1String("0") ? QStringLiteral("0") : sign + integer;
    return sign + integer + locale.decimalPoint() + frac;
}

NumberFormat::NumberFormat() : NumberFormat(QStringLiteral("General")) {}

// Quotes, backslashes and brackets are copied into the part along with their contents, because
// Section::parse still has to interpret them; here they only keep a semicolon inside them from
// splitting the code.
NumberFormat::NumberFormat(const QString &code) : code_(code) {
    // Split on ';' outside quotes, escapes and brackets.
    QStringList parts;
    QString current;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            current += c;
            if (c == QLatin1Char('"'))
                quoted = false;
        } else if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            // Takes the escaped character along at once, so that an escaped quote does not open a
            // quotation and an escaped semicolon does not split.
            current += c;
            current += code.at(++i);
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            current += c;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
            current += c;
        } else if (c == QLatin1Char(']')) {
            bracket = false;
            current += c;
        } else if (c == QLatin1Char(';') && !bracket) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // Appended even when empty, so there is at least one section; formatNumber reads sections_[0]
    // without checking.
    parts << current;
    while (parts.size() > 4)
        parts.removeLast();
    for (const QString &p : parts) {
        auto s = std::make_unique<Section>();
        s->parse(p);
        sections_.push_back(std::move(s));
    }
    // Applies to a lone empty section. Among several, an empty one instead hides the values it is
    // chosen for.
    if (sections_.size() == 1 && sections_[0]->empty)
        sections_[0]->general = true; // "" means General
}

// The destructor and moves are defaulted here, where Section is a complete type, because the
// unique_ptr elements need it to delete their sections.
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat &&) noexcept = default;
NumberFormat &NumberFormat::operator=(NumberFormat &&) noexcept = default;

// General with literals around it has more than one token and does not count, since the literals
// still have to be rendered.
bool NumberFormat::isGeneral() const {
    return sections_.size() == 1 && sections_[0]->general && sections_[0]->tokens.size() <= 1 &&
           !sections_[0]->text && !sections_[0]->date;
}

bool NumberFormat::isText() const {
    return sections_.size() == 1 && sections_[0]->text && !sections_[0]->date;
}

// This and the next two queries look at the first section only; a date code in a later section
// does not make the format a date.
bool NumberFormat::isDateTime() const {
    return !sections_.empty() && sections_[0]->date;
}
bool NumberFormat::hasDate() const {
    return !sections_.empty() && sections_[0]->hasDate;
}
bool NumberFormat::hasTime() const {
    return !sections_.empty() && sections_[0]->hasTime;
}

// Picks the section first and renders second. Because a section gets the magnitude, the minus sign
// must come either from the section's own literals or from autoMinus.
QString NumberFormat::formatNumber(double value, const QLocale &locale, bool date1904) const {
    if (isText())
        return formatGeneral(value, locale);
    // Sections that only hold "@" do not show numbers.
    size_t numeric = sections_.size();
    if (numeric == 4)
        numeric = 3;
    // Under "0;@" the text section is dropped and one numeric section remains, so -5 shows as -5
    // and is not sent to the text section as if that were the one for negatives.
    while (numeric > 1 && sections_[numeric - 1]->text && sections_[numeric - 1]->intDigits == 0 &&
           !sections_[numeric - 1]->date)
        --numeric;

    const Section *chosen = nullptr;
    bool autoMinus = false;
    const bool conditional = sections_[0]->op != Op::None || (numeric > 1 && sections_[1]->op != Op::None);
    if (conditional) {
        // Conditions are tested in order on the first two sections, and the first that holds wins;
        // a third section serves as the fallback.
        for (size_t i = 0; i < numeric && i < 2 && !chosen; ++i) {
            if (sections_[i]->op != Op::None &&
                conditionHolds(sections_[i]->op, value, sections_[i]->threshold))
                chosen = sections_[i].get();
        }
        if (!chosen) {
            // The first section without a condition past the conditional ones, else the last one.
            for (size_t i = 0; i < numeric && !chosen; ++i)
                if (sections_[i]->op == Op::None)
                    chosen = sections_[i].get();
            if (!chosen)
                return Hashes;
        }
        // The fallback and other conditions get the minus sign back. A section reached through <
        // or <= is left to write its own sign, as the second section does in an ordinary format.
        autoMinus = value < 0 && !(chosen->op == Op::Less || chosen->op == Op::LessEq);
    } else if (numeric == 1) {
        chosen = sections_[0].get();
        autoMinus = value < 0;
    } else if (value < 0) {
        // No automatic minus here: the second section carries its own marking, so -5 under "0;(0)"
        // shows as (5).
        chosen = sections_[1].get();
    } else if (value == 0 && numeric >= 3) {
        chosen = sections_[2].get();
    } else {
        chosen = sections_[0].get();
    }
    if (chosen->empty && sections_.size() > 1)
        return QString(); // "0;;" hides negative numbers and zeros
    if (chosen->empty)
        return formatGeneral(value, locale);
    // Dates keep their sign: a negative serial has no date and shows as hashes.
    QString body = chosen->renderNumber(chosen->date ? value : std::abs(value), locale, date1904);
    if (autoMinus && !chosen->date) {
        // A value that rounds to nothing but zeros is shown without its minus sign.
        bool allZero = true;
        for (QChar c : body)
            if (c.isDigit() && c != QLatin1Char('0'))
                allZero = false;
        if (!allZero)
            body.prepend(QLatin1Char('-'));
    }
    return body;
}

// With four sections the last one is for text. With fewer, the loop runs to the end, so the last
// section that holds text and no integer digits or date is used; without one the text comes back
// unchanged.
QString NumberFormat::formatText(const QString &text) const {
    const Section *textSection = nullptr;
    if (sections_.size() == 4)
        textSection = sections_[3].get();
    else
        for (const auto &s : sections_)
            if (s->text && s->intDigits == 0 && !s->date)
                textSection = s.get();
    if (!textSection)
        return text;
    return textSection->renderText(text);
}

} // namespace vireth
