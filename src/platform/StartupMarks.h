#pragma once

// Moments of a start-up (the first paint of a window, its tree filled, the web engine up),
// written for `lorebook-bench startup`, which times them from outside the process. When the
// environment variable LOREBOOK_BENCH_MARKS names a file, the first note of each name appends
// the line "NAME MICROSECONDS" to it, the time in microseconds of the system's wall clock since
// 1970, which the benchmark reads as well. Unset, as it is for every user, a note costs one
// test of a flag. It is a measuring hook, not a setting: nothing the program does depends on it.
namespace StartupMarks {

void note(const char* name);

} // namespace StartupMarks
