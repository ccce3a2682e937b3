#pragma once

#include <QString>

class DocumentationDatabase;

// Starts the loader on its thread and waits, in a local event loop, for its Loaded or
// LoadFailed. Returns the failure message, or an empty text when the tree has loaded.
QString loadRelease(DocumentationDatabase& loader);
