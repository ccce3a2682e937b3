#pragma once

// Tells Qt who the program is: its name and version (which --version prints), its organisation
// and, once there is a graphical application, its desktop file and icon. Call once the
// application object exists, before anything reads them.
void applyApplicationIdentity();
