#pragma once

#include <QStringList>

// What the web engine must know before it starts. The program's main() and the test mains of
// everything that shows pages call prepare() first, before the application object exists.
namespace PageEngine {

// Registers the release link scheme (ReleaseScheme.h) and gives the engine its switches:
// lightSwitches() before any the user gave it, so the user's win, and offlineSwitches() after
// them, so ours win.
void prepare();

// The engine switches that keep its processes light. Pages are the releases' documentation,
// light on script: every page process runs its scripts in the interpreter alone, without the
// optimising compilers, the code they would keep and WebAssembly (about 8 MB less after a
// page, and no memory both writable and executable). The engine draws inside the program and
// its network service runs there too, so the zygote kept ready to fork helper processes
// without a sandbox would only hold some 50 MB waiting; the rare helper of that kind is
// started on its own instead. The sandboxed zygote, which starts every page process, stays.
QStringList lightSwitches();

// The engine switches that keep a page's peer connections (WebRTC) off the network. Such a
// connection opens its own sockets, below every request check and content policy: with UDP
// allowed only through a proxy, and the proxy an address nothing can listen on, its relay and
// STUN traffic has nowhere to go. Pages themselves never use a proxy: they are local files
// and the release scheme.
QStringList offlineSwitches();

} // namespace PageEngine
