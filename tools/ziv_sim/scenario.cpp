/*
 * Turns a scenario script or a raw capture into a list of lines to send, each with its bytes and
 * the milliseconds to wait before it. ParseScenario reads the script row by row, has the small
 * parsers check times, points and escapes, and passes the numbers to the line builders, which lay
 * them out in fixed columns. The builders do not check ranges: the parsers' limits are what keeps
 * the columns in place. Interval, pending pause and line ending carry over from row to row, so a
 * directive affects only the lines after it.
 */
#include "scenario.h"

#include <QRegularExpression>
#include <QStringList>

namespace vireth::sim {

namespace {

// 107999999 ms, which is 29:59:59.999.
constexpr qint64 kMaxTimeMs = 30LL * 3600 * 1000 - 1;

// Splits from the left, as / and % have equal rank: 65230 gives 65230 / 60000 % 60 = 1 minute, 65
// % 60 = 5 seconds and 230 ms, so "00:01:05.230". Hours are not wrapped; the text stays twelve
// characters long up to 99 hours.
QByteArray clock(qint64 ms) {
    const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(f, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

// Pads but does not shorten: 1000 in a width of 3 would take four columns and push the clock out
// of place.
QByteArray rightAligned(int value, int width) {
    return QByteArray::number(value).rightJustified(width, ' ');
}

} // namespace

// Plain layout: start number or points 0-2, mode 3, clock 8-19, place or points decimals 20-21.
// Addressed layout: the same one column to the right, the board address in front.

QByteArray StartNumberLine(int startNumber, std::optional<int> rank) {
    // A missing rank becomes two blanks, so the length stays the same, while a rank of 0 is
    // written as " 0".
    return "A" + rightAligned(startNumber, 3) + "     " + clock(0) + (rank ? rightAligned(*rank, 2) : "  ");
}

QByteArray RunningLine(qint64 timeMs) {
    return "   .    " + clock(timeMs) + "  ";
}

// Whole points and decimals land on either side of the clock: 405 gives " 4" in front and "05"
// behind. The decimals are padded with zeros because a blank would lose the tenths.
QByteArray FinishLine(qint64 timeMs, int pointsHundredths) {
    return " " + rightAligned(pointsHundredths / 100, 2) + "C    " + clock(timeMs) +
           QByteArray::number(pointsHundredths % 100).rightJustified(2, '0');
}

// Differs from a running line only in column 3, which is blank here and holds the dot there.
QByteArray StandingLine(qint64 timeMs) {
    return "        " + clock(timeMs) + "  ";
}

QByteArray BlankLine() {
    return QByteArray(22, ' ');
}

// Accepts S, M:S and H:M:S with up to three decimals and returns milliseconds, or nothing for
// other text. "1:05.23" is 1 minute, 5 seconds and 230 ms, so 65230.
std::optional<qint64> ParseTime(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:(?:(\d{1,2}):)?(\d{1,2}):)?(\d{1,5})(?:\.(\d{1,3}))?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 hours = m.captured(1).toLongLong();
    const qint64 minutes = m.captured(2).toLongLong();
    const qint64 seconds = m.captured(3).toLongLong();
    // Seconds are held to 59 only after a minutes part, and minutes only after an hours part. "90"
    // is therefore a valid 90 s and "75:10" a valid 75 minutes, while "1:75" is refused.
    const bool nested = m.hasCaptured(2) && !m.captured(2).isEmpty();
    if (nested && (seconds > 59 || (m.hasCaptured(1) && !m.captured(1).isEmpty() && minutes > 59)))
        return std::nullopt;
    // Padding on the right makes the digits a fraction: "5" becomes 500 ms, not 5, and a missing
    // part becomes 000.
    const qint64 fraction = m.captured(4).leftJustified(3, '0').toLongLong();
    const qint64 ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
    if (ms > kMaxTimeMs)
        return std::nullopt;
    return ms;
}

// Returns hundredths from 0 to 9999: "4.5" is 4 * 100 + 50 = 450. The two-digit limit of the
// pattern is what refuses 100.
std::optional<int> ParsePoints(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,2})(?:\.(\d{1,2}))?$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt() * 100 + m.captured(2).leftJustified(2, '0').toInt();
}

// Knows two escapes, a doubled backslash and \xHH, and returns nothing for any other use of a
// backslash, including one at the very end.
std::optional<QByteArray> Unescape(const QString &text) {
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.append(in[i]);
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '\\') {
            out.append('\\');
            ++i;
            continue;
        }
        // The bound makes sure that two characters follow the x, so "\x4" at the end is refused.
        // The i += 3 and the loop's own step together pass the four characters of the escape.
        if (i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        return std::nullopt;
    }
    return out;
}

ParseResult ParseScenario(const QByteArray &script) {
    ParseResult result;
    int interval = DefaultIntervalMs;
    // Pauses add up here until a line takes them, so two of 300 in a row make 600. A pause after
    // the last line has no effect.
    int pendingWait = 0;
    QByteArray ending = "\r";
    const QList<QByteArray> rows = script.split('\n');
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // Drops the lines made so far, so a result holds either lines or an error. The message
        // goes in with the last arg(), so a percent sign quoted from the script is not taken for a
        // place marker.
        auto fail = [&](const QString &what) {
            result.lines.clear();
            result.error = QStringLiteral("line %1: %2").arg(row + 1).arg(what);
            return result;
        };
        QString text = QString::fromLatin1(rows[row]);
        if (text.endsWith('\r'))
            text.chop(1);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")));
        int repeat = 1;
        if (words[0] == QLatin1String("repeat")) {
            bool ok = false;
            // value() gives an empty string when the count is missing, which toInt refuses, so a
            // bare "repeat" ends in the error and not in a bad index.
            repeat = words.value(1).toInt(&ok);
            if (!ok || repeat < 1 || repeat > 1000000 || words.size() < 3)
                return fail(QStringLiteral("repeat takes a count from 1 to 1000000 and a line directive"));
            // From here the row reads as if it began with the inner directive. A second repeat is
            // not looked for and ends as an unknown directive.
            words = words.mid(2);
        }
        const QString &directive = words[0];
        const auto args = words.mid(1);
        QList<QByteArray> produced;

        if (directive == QLatin1String("interval") || directive == QLatin1String("pause")) {
            bool ok = false;
            const int ms = args.value(0).toInt(&ok);
            if (!ok || ms < 0 || ms > 3600000 || args.size() != 1 || repeat != 1)
                return fail(directive + QStringLiteral(" takes milliseconds from 0 to 3600000"));
            if (directive == QLatin1String("interval"))
                interval = ms;
            else
                pendingWait += ms;
            continue;
        }
        if (directive == QLatin1String("ending")) {
            if (args.size() != 1 || (args[0] != QLatin1String("cr") && args[0] != QLatin1String("crlf")))
                return fail(QStringLiteral("ending is cr or crlf"));
            ending = args[0] == QLatin1String("cr") ? "\r" : "\r\n";
            continue;
        }
        if (directive == QLatin1String("start")) {
            bool ok = false;
            const int number = args.value(0).toInt(&ok);
            if (!ok || number < 0 || number > 999)
                return fail(QStringLiteral("start takes a start number from 0 to 999"));
            std::optional<int> rank;
            if (args.size() == 3 && args[1] == QLatin1String("rank")) {
                const int r = args[2].toInt(&ok);
                if (!ok || r < 0 || r > 99)
                    return fail(QStringLiteral("rank is a number from 0 to 99"));
                rank = r;
            } else if (args.size() != 1) {
                return fail(QStringLiteral("start NUMBER [rank R]"));
            }
            produced << StartNumberLine(number, rank);
        } else if (directive == QLatin1String("running") || directive == QLatin1String("standing")) {
            const auto time = ParseTime(args.value(0));
            if (!time || args.size() != 1)
                return fail(directive + QStringLiteral(" takes one time such as 45.12 or 1:05.23"));
            produced << (directive == QLatin1String("running") ? RunningLine(*time) : StandingLine(*time));
        } else if (directive == QLatin1String("run")) {
            // run FROM TO [step S]: running times from FROM to TO, S apart (default: the interval, or a
            // tenth of a second when lines go out as fast as they are read).
            const auto from = ParseTime(args.value(0));
            const auto to = ParseTime(args.value(1));
            // An interval of 0 cannot serve as the step, since the times would not advance and the
            // check below would refuse it.
            qint64 step = interval > 0 ? interval : DefaultIntervalMs;
            bool good =
                from && to && (args.size() == 2 || (args.size() == 4 && args[2] == QLatin1String("step")));
            if (good && args.size() == 4) {
                const auto given = ParseTime(args[3]);
                good = given.has_value();
                step = given.value_or(0);
            }
            // The order counts: good stands for both times being set, so they are read only after
            // it, and a step of 0 is caught before the division.
            if (!good || step <= 0 || *to < *from || (*to - *from) / step > 1000000)
                return fail(QStringLiteral("run FROM TO [step S] with FROM <= TO and a step above 0"));
            // TO is reached only if the steps land on it: 0 to 0.1 with step 0.03 gives 0, 30, 60
            // and 90 ms.
            for (qint64 t = *from; t <= *to; t += step)
                produced << RunningLine(t);
        } else if (directive == QLatin1String("finish")) {
            const auto time = ParseTime(args.value(0));
            const auto points = ParsePoints(args.value(1));
            if (!time || !points || args.size() != 2)
                return fail(QStringLiteral("finish TIME POINTS, points from 0 to 99.99"));
            produced << FinishLine(*time, *points);
        } else if (directive == QLatin1String("blank")) {
            if (!args.isEmpty())
                return fail(QStringLiteral("blank takes nothing"));
            produced << BlankLine();
        } else if (directive == QLatin1String("raw")) {
            // The rest of the row after "raw " as it is, blanks included.
            const qsizetype at = text.indexOf(QLatin1String("raw")) + 3;
            // Works on the untrimmed row, so blanks at its end are sent too. A bare "raw" has
            // nothing behind it and gives a line that is only the ending.
            const auto bytes = Unescape(text.mid(at + 1 <= text.size() ? at + 1 : at));
            if (!bytes)
                return fail(QStringLiteral("raw: bad escape (use \\xHH or \\\\)"));
            produced << *bytes;
        } else {
            return fail(QStringLiteral("unknown directive '%1'").arg(directive));
        }
        // Repeats the whole block and not each line: a repeated run goes from FROM to TO and then
        // starts over.
        for (int r = 0; r < repeat; ++r) {
            for (const QByteArray &line : std::as_const(produced)) {
                const int wait = result.lines.isEmpty() ? pendingWait : interval + pendingWait;
                result.lines.append({wait, line + ending});
                // Only the first line of a block carries the pause; the rest go back to the plain
                // interval.
                pendingWait = 0;
            }
        }
    }
    return result;
}

// Each line keeps its own CR or CR LF, so the capture goes out byte for byte. A lone LF does not
// end a line: "a\nb\r" is one.
QList<SimLine> ReplayLines(const QByteArray &capture, int intervalMs) {
    QList<SimLine> lines;
    qsizetype start = 0;
    while (start < capture.size()) {
        qsizetype end = capture.indexOf('\r', start);
        if (end < 0)
            end = capture.size();
        else if (end + 1 < capture.size() && capture[end + 1] == '\n')
            end += 2;
        else
            end += 1;
        lines.append({lines.isEmpty() ? 0 : intervalMs, capture.mid(start, end - start)});
        start = end;
    }
    return lines;
}

} // namespace vireth::sim
