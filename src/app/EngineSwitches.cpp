#include "EngineSwitches.h"

namespace EngineSwitches {

QList<QByteArray> lightProcesses() {
    // Without the compilers there is no WebAssembly; saying so keeps the script engine from
    // warning on the terminal that it turned it off.
    return {QByteArrayLiteral("--js-flags=--lite-mode --no-expose-wasm"),
            QByteArrayLiteral("--no-unsandboxed-zygote")};
}

Start withSwitches(const QList<QByteArray>& arguments, const QList<QByteArray>& switches,
                   const std::optional<QByteArray>& userEnvironment) {
    Start start{arguments, std::nullopt};
    start.arguments << QByteArray(Marker) << switches;
    if (userEnvironment) {
        // The variable is split at spaces, except within quotes.
        QList<QByteArray> environment;
        for (const QByteArray& engineSwitch : switches)
            environment << (engineSwitch.contains(' ') ? '"' + engineSwitch + '"' : engineSwitch);
        if (!userEnvironment->trimmed().isEmpty())
            environment << *userEnvironment;
        start.environment = environment.join(' ');
    }
    return start;
}

QStringList programArguments(const QStringList& arguments) {
    const qsizetype marker = arguments.lastIndexOf(QLatin1String(Marker));
    return marker > 0 ? arguments.first(marker) : arguments;
}

} // namespace EngineSwitches
