#pragma once

#include <QStringList>

// What the web engine must know before it starts. The program's main() and the test mains of
// everything that shows pages call prepare() first, before the application object exists.
namespace PageEngine {

// Registers the release link scheme (ReleaseScheme.h) and adds offlineSwitches() to the
// engine's command line, after any switches the user gave it, so ours win.
void prepare();

// The engine switches that keep a page's peer connections (WebRTC) off the network. Such a
// connection opens its own sockets, below every request check and content policy: with UDP
// allowed only through a proxy, and the proxy an address nothing can listen on, its relay and
// STUN traffic has nowhere to go. Pages themselves never use a proxy: they are local files
// and the release scheme.
QStringList offlineSwitches();

} // namespace PageEngine
