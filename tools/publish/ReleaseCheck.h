#pragma once

#include <QString>

// Why a file cannot be published as a release, or an empty text when it can: it must pass the
// check the viewer makes before a downloaded release replaces another (releaseDefect), and
// use a rollback journal with none pending, because a WAL release may not open read-only on
// the user's side.
QString releaseProblem(const QString& path);
