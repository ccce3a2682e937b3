#pragma once

#include <QFile>
#include <QtGlobal>

// The resident memory of this process (or of one it started), as Linux reports it, for tests
// that hold the program to a memory bound while it meets hostile input.
namespace ProcessMemory {

// A figure of /proc/PID/status in KiB ("VmRSS:", "VmHWM:"), of this process when `pid` is 0;
// -1 when it cannot be read.
inline qint64 statusKiB(const char* field, qint64 pid = 0) {
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status")
                          : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Starts the peak ("VmHWM") anew from what is resident now, and returns that figure in KiB.
inline qint64 resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKiB("VmRSS:");
}

// The most this process has had resident since the last resetPeak(), in KiB.
inline qint64 peakKiB() {
    return statusKiB("VmHWM:");
}

} // namespace ProcessMemory
