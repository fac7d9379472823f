// Large pages for the heap: after the hint, a block of a size the C library would otherwise map on its
// own comes from heap memory the system may back with large pages.

#include "platform/memory_hints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool OwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool OwnAllocator = true;
#else
constexpr bool OwnAllocator = false;
#endif
#else
constexpr bool OwnAllocator = false;
#endif

// What /proc/self/smaps says of the mapping holding the address: its name and its large-page
// eligibility; empty when there is no such file or mapping.
struct Mapping {
    std::string name;
    std::string eligible;
};

Mapping MappingOf(const void *address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    Mapping found;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-') {
            if (inside)
                break;
            inside = at >= begin && at < end;
            if (inside) {
                std::string perms, offset, device, inode;
                head >> perms >> offset >> device >> inode;
                std::getline(head >> std::ws, found.name);
            }
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0) {
            std::istringstream value(line.substr(12));
            value >> found.eligible;
        }
    }
    return found;
}

bool SystemOffersLargePages() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return !text.empty() && text.find("[never]") == std::string::npos;
}

TEST(MemoryHints, BlocksAfterTheHeapHintShareLargePages) {
#if !defined(__linux__) || !defined(__GLIBC__)
    GTEST_SKIP() << "large pages for the heap are a hint of the GNU C library on Linux";
#endif
    if (OwnAllocator)
        GTEST_SKIP() << "the address sanitizer brings its own allocator";
    if (!SystemOffersLargePages())
        GTEST_SKIP() << "the system offers no large pages";

    // 1 MiB is above the C library's own threshold for mapping a block apart from the heap.
    constexpr std::size_t blockSize = std::size_t(1) << 20;
    std::unique_ptr<char, decltype(&std::free)> before(static_cast<char *>(std::malloc(blockSize)), &std::free);
    ASSERT_TRUE(before);
    EXPECT_NE(MappingOf(before.get() + blockSize / 2).name, "[heap]") << "the C library maps such a block apart";
    before.reset();

    vireth::UseLargePagesForHeap(std::size_t(8) << 20);
    vireth::UseLargePagesForHeap(std::size_t(8) << 20); // a second call changes nothing

    std::unique_ptr<char, decltype(&std::free)> after(static_cast<char *>(std::malloc(blockSize)), &std::free);
    ASSERT_TRUE(after);
    // (Its first bytes may lie just below the large-page boundary.)
    const Mapping mapping = MappingOf(after.get() + blockSize / 2);
    EXPECT_EQ(mapping.name, "[heap]");
    EXPECT_EQ(mapping.eligible, "1");
}

} // namespace
