// Freed memory goes back to the system: large blocks are mapped on their own, whatever was
// freed before, and the pages that small freed blocks leave are given back when asked.
#include "HeapSettings.h"
#include "ProcessMemory.h"
#include "TestMain.h"

#include <QTest>

#include <cstdlib>
#include <vector>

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

    void freedSmallBlocksBelowOneInUseGoBackWhenAsked() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("The address sanitizer brings an allocator of its own.");
#elif defined(__GLIBC__)
        HeapSettings::keepFreedMemorySmall();
        // 64 MB of blocks the size of a page's words, each written to, and one block above
        // them that stays: the heap cannot shrink from its top.
        constexpr std::size_t blockBytes = 24 * 1024;
        constexpr std::size_t blocks = 64 * 1024 * 1024 / blockBytes;
        std::vector<char*> words;
        for (std::size_t i = 0; i < blocks; ++i) {
            words.push_back(static_cast<char*>(std::malloc(blockBytes)));
            std::fill_n(words.back(), blockBytes, char(i));
        }
        void* volatile above = std::malloc(64);
        for (char* block : words)
            std::free(block);
        const qint64 freedButKept = ProcessMemory::statusKiB("VmRSS:");

        HeapSettings::giveBackFreedMemory();
        const qint64 givenBack = freedButKept - ProcessMemory::statusKiB("VmRSS:");
        std::free(above);
        QVERIFY2(givenBack > 48 * 1024, qPrintable(QString::number(givenBack)));
#else
        QSKIP("Only the GNU C library's allocator is set.");
#endif
    }
};

LOREBOOK_TEST_MAIN(HeapSettingsTest)
#include "tst_heapsettings.moc"
