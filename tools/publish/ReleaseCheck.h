#pragma once

#include <QString>

// Why a file cannot be published as a release, or an empty text when it can: it must open
// read-only, hold `objects` with the columns the viewer needs, pass SQLite's quick check, and
// use a rollback journal with none pending, because a WAL release may not open read-only on
// the user's side.
QString releaseProblem(const QString& path);
