#include "HeapReserve.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// (__GLIBC__ comes with the C library's headers above.)
#if defined(__linux__) && defined(__GLIBC__)

#include <malloc.h>
#include <sys/mman.h>

void reserveHeapForLargeRuns()
{
    constexpr int reserve = 1 << 30;        // address space only: pages are taken when touched
    constexpr int largestInHeap = 32 << 20; // the largest block the C library may keep in its heap
    // Keep freed memory for reuse instead of handing it back and touching it anew.
    if (mallopt(M_TRIM_THRESHOLD, INT_MAX) != 1 || mallopt(M_MMAP_THRESHOLD, largestInHeap) != 1 ||
        mallopt(M_TOP_PAD, reserve) != 1)
        return;
    // A block larger than what is left makes the heap grow, by the reserve at once.
    // (volatile: the compiler may not drop the pair of calls.)
    void *volatile block = std::malloc(4 << 20);
    std::free(block);

    FILE *maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return;
    char line[512];
    unsigned long begin = 0;
    unsigned long end = 0;
    while (std::fgets(line, sizeof line, maps)) {
        if (std::strstr(line, "[heap]") && std::sscanf(line, "%lx-%lx", &begin, &end) == 2)
            break;
    }
    std::fclose(maps);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

#else

void reserveHeapForLargeRuns() {}

#endif
