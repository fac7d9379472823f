#pragma once
// Numbers in columns too narrow for them, as spreadsheets show them: a "General" number gives up
// decimals, then switches to scientific notation; any other number is replaced by a row of hashes, so
// that a shortened text is never mistaken for the value.

#include <QLocale>
#include <QString>

#include <functional>

namespace vireth {

// The longest text for value that fits (fits tells), or "#" when none does.
QString fitGeneralNumber(double value, const QLocale &locale,
                         const std::function<bool(const QString &)> &fits);

} // namespace vireth
