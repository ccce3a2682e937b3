#pragma once

// How this process's memory allocator holds on to freed memory.
namespace HeapSettings {

// Large blocks (a page's text, the buffers a release is read through) are mapped on their own
// and go back to the system when freed, instead of staying in the heap; and the threads
// share one heap for each processor instead of eight, so the web engine's many threads in this
// process do not each keep a heap of freed memory. Without a C library that allows it,
// nothing changes. Set once, first thing in main, before any thread starts.
void keepFreedMemorySmall();

// Gives the system back the pages that freed small blocks leave inside the heaps: memory the
// allocator keeps for later otherwise, as long as one block above them is still in use. For
// after letting go of many small blocks at once (the words of a release's pages); it takes a
// few milliseconds. Without a C library that allows it, nothing happens.
void giveBackFreedMemory();

// The size from which a block is mapped on its own.
inline constexpr int LargeBlock = 128 * 1024;

} // namespace HeapSettings
