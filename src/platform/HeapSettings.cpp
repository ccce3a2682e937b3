#include "HeapSettings.h"

#include <QThread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapSettings {

void keepFreedMemorySmall() {
#if defined(__GLIBC__)
    // A fixed threshold also stops the allocator from raising it each time a large block is
    // freed, which is what keeps such blocks in the heap by default.
    mallopt(M_MMAP_THRESHOLD, LargeBlock);
    // The search makes page texts on one thread for each processor; fewer heaps than that
    // would make them wait on each other.
    mallopt(M_ARENA_MAX, QThread::idealThreadCount());
#endif
}

void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace HeapSettings
