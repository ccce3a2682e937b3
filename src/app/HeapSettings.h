#pragma once

// How this process's memory allocator holds on to freed memory. Set once, first thing in
// main, before any thread starts.
namespace HeapSettings {

// Large blocks (a page's text, the buffers a release is read through) are mapped on their own
// and go back to the system when freed, instead of staying in the heap; and the threads
// share one heap for each processor instead of eight, so the web engine's many threads in this
// process do not each keep a heap of freed memory. Without a C library that allows it,
// nothing changes.
void keepFreedMemorySmall();

// The size from which a block is mapped on its own.
inline constexpr int LargeBlock = 128 * 1024;

} // namespace HeapSettings
