#pragma once

// Tells Qt who the program is: its name and version (which --version prints) and its
// organisation. Call once the application object exists, before anything reads them.
void applyApplicationIdentity();
