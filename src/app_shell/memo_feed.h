#pragma once
// Lines for a log memo on screen, shown in one go when the event loop next turns. A sort logs a line per
// ranked competitor; laying out the memo for each line on its own costs more than the whole finish
// around it, and nobody reads the memo faster than the window repaints. The log files get every line at
// once, independently of this.

#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace vireth {

// Queues line for memo (shown by the next turn of the event loop, or by FlushMemo).
void AppendToMemo(QPlainTextEdit *memo, const QString &line);
void AppendToMemo(QPlainTextEdit *memo, const QStringList &lines);
// Shows what is queued for memo now.
void FlushMemo(const QPlainTextEdit *memo);

} // namespace vireth
