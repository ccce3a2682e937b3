#pragma once

class QWebEngineProfile;

// The web engine's side of release links (ReleaseLink.h). Registering the scheme makes the
// engine treat "lorebook:" as a known scheme, so a click on such a link is reported to the
// page's navigation check like any other (where the window follows it) instead of going to
// the desktop as an unknown protocol. The handler answers every request of the scheme with a
// refusal, so nothing (an image, a frame, a script) ever loads from it.
namespace ReleaseScheme {

// Must run before the application object exists: the program's main() and the test mains of
// everything that shows pages call it first.
void registerScheme();
// Installs the refusing handler on the profile, once; later calls change nothing.
void installHandler(QWebEngineProfile* profile);

} // namespace ReleaseScheme
