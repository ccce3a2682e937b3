#pragma once

#include <QLoggingCategory>

// What the catalogue leaves out and why: for the log, never shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
