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

// Asks for large pages for the next `bytes` of the heap, and has blocks below that size taken from the
// heap rather than from mappings of their own, so that they share those pages. For a start that fills
// a few megabytes of new memory at once (widgets, a grid's row sections, a window's backing store).
// The heap keeps that much free memory from then on instead of returning it. Once per process: later
// calls change nothing.
void UseLargePagesForHeap(std::size_t bytes);

} // namespace vireth
