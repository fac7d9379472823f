#include "platform/memory_hints.h"

#include <sys/mman.h>

#include <cstdint>

namespace vireth {

void AdviseLargePages(void *data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t block = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + block - 1) & ~(block - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(block - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace vireth
