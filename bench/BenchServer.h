#pragma once

#include <QString>

class QProcess;
class QTextStream;

// Starts lorebook-bench-server (beside this program) on `site` and returns its base address,
// http://127.0.0.1:PORT; empty, with the reason written to `err`, when it does not start.
QString startBenchServer(QProcess& server, const QString& site, QTextStream& err);
