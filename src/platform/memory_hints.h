#pragma once
// Hints to the system about how memory will be used. A large buffer that is filled at once (a workbook
// file read in or built for writing) costs one page fault per 4 KiB page touched; where the system
// offers larger pages for such buffers, faulting them in 2 MiB at a time cuts most of that cost. One
// implementation per system (memory_hints_posix.cpp, memory_hints_windows.cpp); a hint that the system
// does not take changes nothing but speed.

#include <cstddef>

namespace vireth {

// Asks for large pages for the whole 2 MiB blocks within [data, data + bytes) that are not yet touched.
void AdviseLargePages(void *data, std::size_t bytes);

} // namespace vireth
