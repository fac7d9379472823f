#pragma once
// The application object and event pumping of the timing-link tests, on every system (the pseudo-terminals
// of support_pty.h are POSIX only).

#include <functional>

namespace vireth::test {

// A QCoreApplication for the whole test program (created once, on first use).
void EnsureApplication();

// Pumps events until condition holds or timeoutMs passes; returns the condition's last value.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 5000);
// Pumps events for about ms milliseconds.
void PumpFor(int ms);

} // namespace vireth::test
