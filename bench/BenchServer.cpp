/*
 * Starts the folder server as a child process and turns the port it prints first into a local base
 * address.
 */
#include "BenchServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>

QString startBenchServer(QProcess& server, const QString& site, QTextStream& err) {
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/lorebook-bench-server"),
                 {site});
    if (!server.waitForReadyRead(10000)) {
        err << "the benchmark server did not start\n";
        return {};
    }
    // The server's first line is the port number alone; trimming drops its line break.
    return QStringLiteral("http://127.0.0.1:") + QString::fromUtf8(server.readLine().trimmed());
}
