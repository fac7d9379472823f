#pragma once
// A second start of the program on the same documents folder: it must leave the running program alone
// (its logs, journal and run marker), bring that one's window forward and tell the operator why nothing
// new opened.

#include <QString>

namespace vireth {

class SingleInstance;

inline const QString AlreadyRunningText =
    QStringLiteral("Torvalo Vireth is already running.\n\nIts window has been brought to the front.");

// Claims the documents folder for this start. When another program holds it, that one has been asked to
// come forward, the operator is told in a box, and the answer is true: this start ends at once.
bool RefuseSecondStart(SingleInstance &instance);

} // namespace vireth
