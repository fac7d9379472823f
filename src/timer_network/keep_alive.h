#pragma once
// TCP keep-alive with the timing of a show rather than the system's (which waits two hours before the
// first probe): a converter that lost power or a cable cut between two switches closes nothing, and only
// unanswered probes reveal it.

#include <QtGlobal>

namespace vireth {

inline constexpr int KeepAliveIdleSeconds = 5;     // quiet time before the first probe
inline constexpr int KeepAliveIntervalSeconds = 2; // between unanswered probes
inline constexpr int KeepAliveProbes = 3;          // unanswered probes that end the connection

// Sets the timing above on a connected socket's descriptor; false where the system refused it (the
// socket keeps the system's own keep-alive then).
bool SetKeepAliveTiming(qintptr socketDescriptor);

} // namespace vireth
