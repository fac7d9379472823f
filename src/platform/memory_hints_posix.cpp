#include "platform/memory_hints.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define VIRETH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIRETH_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(VIRETH_ADDRESS_SANITIZER)
#define VIRETH_ADDRESS_SANITIZER 0
#endif

namespace vireth {

namespace {
// The part of the heap below the first large-page boundary, held for the life of the process; only its
// first bytes are ever touched.
[[maybe_unused]] void *HeapLead = nullptr;

// Where the system gives no large pages, the heap is left as the C library keeps it.
[[maybe_unused]] bool SystemOffersLargePages() {
    std::FILE *mode = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!mode)
        return false;
    char text[128] = {};
    const bool read = std::fgets(text, sizeof text, mode) != nullptr;
    std::fclose(mode);
    return read && std::strstr(text, "[never]") == nullptr;
}
} // namespace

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

void UseLargePagesForHeap(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !VIRETH_ADDRESS_SANITIZER
    static std::once_flag once;
    std::call_once(once, [bytes] {
        constexpr std::size_t large = std::size_t(2) << 20;
        if (bytes < large || bytes > std::size_t(INT_MAX) / 4 || !SystemOffersLargePages())
            return;
        // Blocks up to the size (and the block below, with its bookkeeping) come from the heap, and
        // the heap is not trimmed below it, or the advised memory would be returned to the system.
        const int threshold = int(bytes + large) + 4096;
        if (mallopt(M_MMAP_THRESHOLD, threshold) != 1 || mallopt(M_TRIM_THRESHOLD, 2 * threshold) != 1)
            return;
        // A block from the top of the heap, given back at once: the advice stays with the heap's
        // memory, which the next blocks take. Its part up to the first large-page boundary stays
        // allocated (and untouched), so that the next blocks start on the boundary: a large page is
        // only given where the whole 2 MiB is fresh.
        auto *block = static_cast<char *>(std::malloc(bytes + large));
        if (!block)
            return;
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t boundary = (at + large - 1) & ~std::uintptr_t(large - 1);
        AdviseLargePages(reinterpret_cast<void *>(boundary), bytes);
        constexpr std::size_t bookkeeping = 64;
        if (boundary - at > bookkeeping) {
            void *kept = std::realloc(block, boundary - at - bookkeeping);
            if (kept == block) {
                HeapLead = kept;
                return;
            }
            block = static_cast<char *>(kept);
        }
        std::free(block);
    });
#else
    (void)bytes;
#endif
}

} // namespace vireth
