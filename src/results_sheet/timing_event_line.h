#pragma once
// What the handler reads from one raw display-board line. The handler does not trust the decoded clock
// of the line: it rebuilds the time and the penalty points from fixed columns of the text, exactly as the
// board shows them, and works with the numbers read back from those texts.

#include <QByteArray>
#include <QString>

namespace vireth {

class ZivLineText {
public:
    // text: the accepted line as the decoder delivered it (its carriage return included). Positions at or
    // beyond the end read as NUL, so a short line never reads outside its text.
    explicit ZivLineText(QByteArray text) : m_text(std::move(text)) {}

    char at(int pos) const { return pos >= 0 && pos < m_text.size() ? m_text.at(pos) : '\0'; }
    const QByteArray &raw() const { return m_text; }

    // Positions 0-4, 14-18, 20 and 21 all spaces: nothing on the board.
    bool isBlankBoard() const;
    // Positions 0-4, 20 and 21 all spaces: the board shows a time without a competitor (standing time).
    bool isStandingTime() const;
    // Positions 14-17 blank while 18 is not: a standing-time line that carries no usable time.
    bool isIgnoredStandingTime() const;

    // The time as shown: hour, minute and second digits (a 'C' at position 12 counts as a space), the
    // decimal separator, tenths and hundredths.
    QString timeText(const QString &decimalSeparator) const;
    // The points as shown, "0" when position 2 or 20 is blank.
    QString pointsText(const QString &decimalSeparator) const;

private:
    bool spacesAt(std::initializer_list<int> positions) const;
    QByteArray m_text;
};

// A shown text read back as a number in the current locale (QLocale()); leading and trailing blanks
// allowed, anything unreadable counts 0.
double shownNumber(const QString &text);

// The time the board shows, in seconds: the shown text (see timeText) holds the hour, minute and second
// digits side by side, so "000105,23" is 1 min 5.23 s = 65.23. An unreadable text counts 0.
double shownTimeSeconds(const QString &timeText);

// Two numbers differ when their general-format texts differ (15 significant digits), the way the sheet
// shows them; this keeps a time read back from the sheet equal to the same time read from the board.
bool numbersDiffer(double a, double b);

} // namespace vireth
