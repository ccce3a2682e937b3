/*
 * Collects the scenarios that static objects in the other files register, and dispatches the first
 * command-line argument to the matching one with the remaining arguments. A missing or unknown
 * name prints every registered usage line and exits with 2.
 */
#include "Scenario.h"

#include <QApplication>
#include <QTextStream>

#include <map>

namespace {

struct Entry {
    QString usage;
    BenchScenario::Run run;
};

// The map is a function-local static, so it exists before any other file's static registration
// uses it, whatever order those run in.
std::map<QString, Entry>& scenarios() {
    static std::map<QString, Entry> registered;
    return registered;
}

} // namespace

BenchScenario::BenchScenario(const char* name, const char* usage, Run run) {
    scenarios()[QString::fromUtf8(name)] = Entry{QString::fromUtf8(usage), std::move(run)};
}

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const auto found =
        arguments.isEmpty() ? scenarios().end() : scenarios().find(arguments.first());
    if (found == scenarios().end()) {
        QTextStream err(stderr);
        err << "usage: lorebook-bench SCENARIO ...\n";
        for (const auto& [name, entry] : scenarios())
            err << "  lorebook-bench " << entry.usage << '\n';
        return 2;
    }
    arguments.removeFirst();
    return found->second.run(arguments);
}
