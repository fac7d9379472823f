/*
 * Turns the code of one format section into a list of tokens and the flags and digit counts that
 * describe it. The work runs in two passes over the section's shared token list: a scan from left
 * to right that judges characters on their own, then a classification that settles what depends on
 * neighbours. Only the second pass can tell minutes from months, grouping commas from scaling
 * ones, or a number's decimal point from a plain dot. It rewrites tokens as it goes, and a section
 * with a date or time token leaves it before any number rules apply.
 */
#include "spreadsheet/number_format_section.h"

#include <algorithm>
#include <utility>

namespace vireth {

namespace numfmt {

// Minute and SubSecond never come out of the scan; classify() creates them, so they matter only to
// its later loops. An AM/PM marker on its own is enough to make a section a date section.
bool isDateToken(Tok k) {
    switch (k) {
    case Tok::Year:
    case Tok::Month:
    case Tok::MonthName:
    case Tok::Day:
    case Tok::DayName:
    case Tok::Hour:
    case Tok::Minute:
    case Tok::Second:
    case Tok::SubSecond:
    case Tok::AmPm:
    case Tok::ElapsedHours:
    case Tok::ElapsedMinutes:
    case Tok::ElapsedSeconds:
        return true;
    default:
        return false;
    }
}

} // namespace numfmt

using namespace numfmt;

// Expects a fresh Section: tokens are appended and classify() adds to its counters, with nothing
// reset first. Each branch must move i forward, or the loop would not end; stepping past n is
// fine, as after a lone backslash at the end. The empty flag reflects the code and not the tokens,
// so "[Red]" is not empty although it yields no token.
void NumberFormat::Section::parse(const QString &s) {
    empty = s.isEmpty();
    const qsizetype n = s.size();
    auto lower = [&](qsizetype i) { return i < n ? s.at(i).toLower() : QChar(); };
    // Length of the run of one letter, ignoring case, so "Yyyy" counts as 4.
    auto runOf = [&](qsizetype i) {
        qsizetype j = i;
        const QChar c = lower(i);
        while (j < n && lower(j) == c)
            ++j;
        return j - i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = s.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the rest of the code is the literal: for "ab with no end
            // quote, stop is 3, the text is ab and i becomes 4, which ends the loop.
            const qsizetype stop = end < 0 ? n : end;
            tokens.push_back({Tok::Literal, s.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < n)
                tokens.push_back({Tok::Literal, s.mid(i + 1, 1)});
            i += 2;
        } else if (c == QLatin1Char('_')) {
            // Space as wide as the next character: a blank is the closest a text can get.
            tokens.push_back({Tok::Literal, QStringLiteral(" ")});
            i += 2;
        } else if (c == QLatin1Char('*')) {
            i += 2; // fill to the column width: nothing to show in a text
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = s.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            const QString inner = s.mid(i + 1, stop - i - 1);
            i = stop + 1;
            const QString li = inner.toLower();
            if (li.startsWith(QLatin1Char('$'))) {
                // Currency and locale tag: [$EUR-407] shows "EUR", [$-407] nothing.
                const qsizetype dash = inner.indexOf(QLatin1Char('-'));
                // For "$EUR-407" the dash is at 4, so three characters from position 1 give "EUR";
                // for "$-407" it is at 1 and the length is 0. Without a dash, the length of -1
                // takes everything after the dollar sign.
                const QString symbol = inner.mid(1, dash < 0 ? -1 : dash - 1);
                if (!symbol.isEmpty())
                    tokens.push_back({Tok::Literal, symbol});
            } else if (!li.isEmpty() && (li.at(0) == QLatin1Char('<') || li.at(0) == QLatin1Char('>') ||
                                         li.at(0) == QLatin1Char('='))) {
                // k is the length of the operator. Two-character operators are tested first, since
                // "<=100" would otherwise match "<" and leave "=100", which is no number.
                qsizetype k = 1;
                if (li.startsWith(QLatin1String("<="))) {
                    op = Op::LessEq, k = 2;
                } else if (li.startsWith(QLatin1String(">="))) {
                    op = Op::GreaterEq, k = 2;
                } else if (li.startsWith(QLatin1String("<>"))) {
                    op = Op::NotEqual, k = 2;
                } else if (li.at(0) == QLatin1Char('<')) {
                    op = Op::Less;
                } else if (li.at(0) == QLatin1Char('>')) {
                    op = Op::Greater;
                } else {
                    op = Op::Equal;
                }
                bool ok = false;
                // A threshold that does not parse drops the whole condition, so the section ends
                // up with no operator instead of comparing with 0.
                threshold = li.mid(k).trimmed().toDouble(&ok);
                if (!ok)
                    op = Op::None;
            } else if (!li.isEmpty() && li.count(li.at(0)) == li.size() &&
                       (li.at(0) == QLatin1Char('h') || li.at(0) == QLatin1Char('m') ||
                        li.at(0) == QLatin1Char('s'))) {
                const Tok k = li.at(0) == QLatin1Char('h')   ? Tok::ElapsedHours
                              : li.at(0) == QLatin1Char('m') ? Tok::ElapsedMinutes
                                                             : Tok::ElapsedSeconds;
                // The letter count is kept as the width: "[hh]" gives ElapsedHours with width 2. A
                // mix of letters, such as "[hm]", fails the test above and is skipped.
                tokens.push_back({k, QString(), int(li.size())});
            }
            // Anything else is a colour or a tag for other scripts: skipped.
        } else if (s.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Tok::General, QString()});
            i += 7;
        } else if (c == QLatin1Char('@')) {
            tokens.push_back({Tok::TextValue, QString()});
            ++i;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            tokens.push_back({Tok::Digit, QString(c)});
            ++i;
        } else if (c == QLatin1Char('.')) {
            tokens.push_back({Tok::DecimalPoint, QString()});
            ++i;
        } else if (c == QLatin1Char(',')) {
            tokens.push_back({Tok::Comma, QString()});
            ++i;
        } else if (c == QLatin1Char('%')) {
            tokens.push_back({Tok::Percent, QStringLiteral("%")});
            ++i;
        } else if (lc == QLatin1Char('e') && i + 1 < n &&
                   (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'))) {
            // An "e" counts as an exponent only with a sign right behind it; otherwise it falls
            // through to a literal. The sign is kept as the token's text.
            tokens.push_back({Tok::Exponent, QString(s.at(i + 1))});
            i += 2;
        } else if (s.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // Has to be tested before the single date letters: the "m" of "AM/PM" would otherwise
            // be read as a month. The text is stored as typed, so its case is preserved.
            tokens.push_back({Tok::AmPm, s.mid(i, 5), 5});
            i += 5;
        } else if (s.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({Tok::AmPm, s.mid(i, 3), 3});
            i += 3;
        } else if (lc == QLatin1Char('y') || lc == QLatin1Char('m') || lc == QLatin1Char('d') ||
                   lc == QLatin1Char('h') || lc == QLatin1Char('s')) {
            // Three or more letters select the name form, so "mmm" is MonthName and "dd" is Day.
            // One or two "m" are entered as Month for now; classify() may turn them into Minute.
            const int run = int(runOf(i));
            Tok k = Tok::Year;
            if (lc == QLatin1Char('m'))
                k = run >= 3 ? Tok::MonthName : Tok::Month;
            else if (lc == QLatin1Char('d'))
                k = run >= 3 ? Tok::DayName : Tok::Day;
            else if (lc == QLatin1Char('h'))
                k = Tok::Hour;
            else if (lc == QLatin1Char('s'))
                k = Tok::Second;
            tokens.push_back({k, QString(), run});
            i += run;
        } else if (c == QLatin1Char('/')) {
            tokens.push_back({Tok::Slash, QStringLiteral("/")});
            ++i;
        } else if (lc == QLatin1Char('b') && i + 1 < n &&
                   (s.at(i + 1) == QLatin1Char('1') || s.at(i + 1) == QLatin1Char('2'))) {
            i += 2; // calendar switch of other scripts
        } else {
            tokens.push_back({Tok::Literal, QString(c)});
            ++i;
        }
    }
    classify();
}

// Runs once, after all tokens are known. Date sections return early with the number counters
// untouched; the rest counts digits first and resolves commas afterwards.
void NumberFormat::Section::classify() {
    for (const Token &t : tokens) {
        if (isDateToken(t.kind))
            date = true;
        if (t.kind == Tok::TextValue)
            text = true;
        if (t.kind == Tok::AmPm)
            ampm = true;
    }
    if (date) {
        // "m" is a minute after an hour or before a second, a month anywhere else.
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind != Tok::Month)
                continue;
            // Both searches skip literals and separators to find the nearest date token. In
            // "d.m.yyyy h:mm" the first m lies between Day and Year and stays a month, while the
            // second has Hour before it and becomes a minute. MonthName is never converted.
            Tok prev = Tok::Literal, next = Tok::Literal;
            for (size_t j = i; j-- > 0;) {
                if (isDateToken(tokens[j].kind)) {
                    prev = tokens[j].kind;
                    break;
                }
            }
            for (size_t j = i + 1; j < tokens.size(); ++j) {
                if (isDateToken(tokens[j].kind) || tokens[j].kind == Tok::Digit) {
                    next = tokens[j].kind;
                    break;
                }
            }
            if (prev == Tok::Hour || prev == Tok::ElapsedHours || next == Tok::Second ||
                next == Tok::ElapsedSeconds)
                tokens[i].kind = Tok::Minute;
        }
        // A point followed by zeros after the seconds gives fractions of a second; other digit
        // placeholders in a date are shown as they stand.
        std::vector<Token> merged;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind == Tok::DecimalPoint && i + 1 < tokens.size() &&
                tokens[i + 1].kind == Tok::Digit && tokens[i + 1].text == QLatin1String("0")) {
                int width = 0;
                size_t j = i + 1;
                while (j < tokens.size() && tokens[j].kind == Tok::Digit &&
                       tokens[j].text == QLatin1String("0")) {
                    ++width;
                    ++j;
                }
                // Fractions stop at three digits, but all the zeros are consumed: "ss.0000" gives
                // one SubSecond of width 3. The section remembers the widest one.
                subSecondDigits = std::max(subSecondDigits, std::min(width, 3));
                merged.push_back({Tok::SubSecond, QString(), std::min(width, 3)});
                // The loop's own ++i then lands on the first token after the zeros.
                i = j - 1;
            } else if (tokens[i].kind == Tok::DecimalPoint) {
                merged.push_back({Tok::Literal, QStringLiteral(".")});
            } else if (tokens[i].kind == Tok::Digit || tokens[i].kind == Tok::Comma ||
                       tokens[i].kind == Tok::Slash) {
                // Comma tokens carry no text, so theirs is supplied here; digits and slashes
                // already hold their character.
                merged.push_back(
                    {Tok::Literal, tokens[i].kind == Tok::Comma ? QStringLiteral(",") : tokens[i].text});
            } else {
                merged.push_back(tokens[i]);
            }
        }
        tokens = std::move(merged);
        // Must follow the minute step, or "h:mm" would be reported as having a date. AM/PM alone
        // sets neither flag.
        for (const Token &t : tokens) {
            if (t.kind == Tok::Year || t.kind == Tok::Month || t.kind == Tok::MonthName ||
                t.kind == Tok::Day || t.kind == Tok::DayName)
                hasDate = true;
            else if (isDateToken(t.kind) && t.kind != Tok::AmPm)
                hasTime = true;
        }
        return;
    }

    bool anyDigit = false, anyGeneral = false;
    bool afterPoint = false, afterExp = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token &t = tokens[i];
        switch (t.kind) {
        case Tok::Digit:
            anyDigit = true;
            // "#,##0.00E+00" gives 4 integer, 2 fraction and 2 exponent digits. In a fraction such
            // as "# ?/?" the digits on both sides of the slash count as integer digits.
            if (afterExp)
                ++expDigits;
            else if (afterPoint)
                ++fracDigits;
            else
                ++intDigits;
            break;
        case Tok::DecimalPoint:
            if (afterPoint || afterExp)
                t = {Tok::Literal, QStringLiteral(".")};
            else
                afterPoint = true;
            break;
        case Tok::Exponent:
            // An exponent needs a digit before it and may occur once; any other is shown as text,
            // always with a capital E.
            if (anyDigit && !afterExp)
                afterExp = exponent = true;
            else
                t = {Tok::Literal, QStringLiteral("E") + t.text};
            break;
        case Tok::Percent:
            // Counted rather than flagged, so "0%%" gives 2.
            ++percent;
            break;
        case Tok::General:
            anyGeneral = true;
            break;
        case Tok::Slash:
            if (anyDigit)
                fraction = true;
            else
                t.kind = Tok::Literal;
            break;
        default:
            break;
        }
    }
    // Commas: between integer digits they group thousands; right after the last digit they scale by a
    // thousand each; anywhere else they are shown as they stand.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != Tok::Comma)
            continue;
        bool digitBefore = false, digitAfterInInteger = false;
        for (size_t j = i; j-- > 0;) {
            if (tokens[j].kind == Tok::Digit) {
                digitBefore = true;
                break;
            }
            // Commas already taken as scaling or grouping are empty literals by now.
            if (tokens[j].kind != Tok::Comma && !(tokens[j].kind == Tok::Literal && tokens[j].text.isEmpty()))
                break;
        }
        for (size_t j = i + 1; j < tokens.size(); ++j) {
            if (tokens[j].kind == Tok::Digit) {
                digitAfterInInteger = true;
                break;
            }
            if (tokens[j].kind != Tok::Comma)
                break;
        }
        if (digitBefore && digitAfterInInteger) {
            bool beforePoint = true;
            // The digit found after the comma may belong to the fraction or exponent. There, as in
            // "0.0,0", the comma vanishes without turning grouping on.
            for (size_t j = 0; j < i; ++j)
                if (tokens[j].kind == Tok::DecimalPoint || tokens[j].kind == Tok::Exponent)
                    beforePoint = false;
            if (beforePoint)
                grouping = true;
            tokens[i] = {Tok::Literal, QString()};
        } else if (digitBefore) {
            // "#,##0," and "0.0,," alike: trailing commas of the number scale it.
            bool inMantissa = true;
            for (size_t j = 0; j < i; ++j)
                if (tokens[j].kind == Tok::Exponent)
                    inMantissa = false;
            if (inMantissa)
                ++scale;
            tokens[i] = {Tok::Literal, QString()};
        } else {
            tokens[i] = {Tok::Literal, QStringLiteral(",")};
        }
    }
    // A section with "@" and no digits leaves before general is set here. Otherwise general also
    // covers sections made of literals alone, so it does not prove that a General token is
    // present.
    if (text && !anyDigit)
        return;
    general = anyGeneral || !anyDigit;
}

} // namespace vireth
