#pragma once

#include <QStringList>

#include <functional>

// A benchmark scenario of lorebook-bench: `lorebook-bench NAME ARGS...` runs the scenario
// registered under NAME with ARGS and exits with its result. Each scenario lives in a file of
// its own and registers itself with a static BenchScenario.
struct BenchScenario {
    using Run = std::function<int(const QStringList& arguments)>;
    BenchScenario(const char* name, const char* usage, Run run);
};
