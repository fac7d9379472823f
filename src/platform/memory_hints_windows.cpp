#include "platform/memory_hints.h"

namespace vireth {

// Large pages on Windows need a privilege the operator's account does not hold: no hint.
void AdviseLargePages(void *, std::size_t) {}
void UseLargePagesForHeap(std::size_t) {}

} // namespace vireth
