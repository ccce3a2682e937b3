#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The switches the web engine (Chromium) starts with, and how they reach it. The engine reads
// its switches from the program's arguments after the marker below, or, when the user has set
// QTWEBENGINE_CHROMIUM_FLAGS, from that variable alone (the arguments are then ignored).
namespace EngineSwitches {

// Qt WebEngine's marker: what follows it on the command line is the engine's, not the program's.
inline constexpr char Marker[] = "--webEngineArgs";
inline constexpr char EnvironmentVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// What keeps the engine's processes light. The pages are the releases' own documentation,
// light on script: every page process runs its scripts in the interpreter alone, without the
// optimising compilers and the code they would keep (about 8 MB less after a page, and no
// memory that is both writable and executable). The engine draws inside this process and its
// network service runs here too, so the zygote kept ready to fork helper processes without a
// sandbox would only hold some 50 MB waiting; the rare helper of that kind is started on its
// own instead. The sandboxed zygote, which starts every page process, stays as it is.
QList<QByteArray> lightProcesses();

struct Start {
    // The program's arguments, the marker and the engine's switches at the end.
    QList<QByteArray> arguments;
    // The value QTWEBENGINE_CHROMIUM_FLAGS must take, when the user set it: the engine reads
    // the variable instead of the arguments, and the user's switches come last so that they win.
    std::optional<QByteArray> environment;
};

// How the engine is given `switches`: `arguments` as the program was started with them, and the
// user's QTWEBENGINE_CHROMIUM_FLAGS when set.
Start withSwitches(const QList<QByteArray>& arguments, const QList<QByteArray>& switches,
                   const std::optional<QByteArray>& userEnvironment);

// The program's own part of `arguments` (the program's name first): everything before the
// marker that withSwitches put last.
QStringList programArguments(const QStringList& arguments);

} // namespace EngineSwitches
