#pragma once
// The whole program behind main(): a rebuild from the journal (no window) when the command line asks for
// one; otherwise the application object, the run marker, the main window and its message loop until the
// orderly end. Returns the exit status. The start-up benchmark runs this same function, so what it times
// is the program's own start.

namespace vireth {

int RunProgram(int &argc, char **argv);

} // namespace vireth
