// Freed large blocks go back to the system: the allocator maps each on its own, whatever was
// freed before.
#include "HeapSettings.h"
#include "TestMain.h"

#include <QTest>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class HeapSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLargeBlockIsMappedEvenAfterALargerOneWasFreed() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("The address sanitizer brings an allocator of its own.");
#elif defined(__GLIBC__)
        HeapSettings::keepFreedMemorySmall();
        // By default, freeing a mapped block of 8 MB raises the size from which blocks are
        // mapped to 8 MB, and every smaller block would then stay in the heap once freed.
        void* volatile larger = std::malloc(8 * 1024 * 1024);
        std::free(larger);
        const size_t mappedBefore = mallinfo2().hblkhd;
        void* volatile block = std::malloc(2 * HeapSettings::LargeBlock);
        const size_t mappedWithBlock = mallinfo2().hblkhd;
        std::free(block);
        QCOMPARE_GE(mappedWithBlock, mappedBefore + 2 * HeapSettings::LargeBlock);
        QCOMPARE(mallinfo2().hblkhd, mappedBefore);
#else
        QSKIP("Only the GNU C library's allocator is set.");
#endif
    }
};

LOREBOOK_TEST_MAIN(HeapSettingsTest)
#include "tst_heapsettings.moc"
