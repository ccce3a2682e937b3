#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <functional>

// Waits that wake on the events they wait for. QTest::qWaitFor sleeps 10 ms between two looks
// in this Qt; these look again as soon as something has happened, and never sleep.
namespace EventWaits {

// Runs the event loop until `done` holds, looking after every batch of events. False when the
// timeout passed first.
[[nodiscard]] inline bool until(const std::function<bool()>& done,
                                int timeoutMilliseconds = 20000) {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // Wakes the loop at the deadline when nothing else does.
    QTimer alarm;
    alarm.setSingleShot(true);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        alarm.start(int(deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Waits until `done` holds, looking once at first and again whenever `sender` emits `signal`.
// A look may itself run the event loop (a page script): a signal meanwhile is not missed. Some
// changes come without their signal (a web view reports no scroll to the offset it reported
// last, even for another page): without the signal, it looks again every `relook`.
template <typename Sender, typename Signal>
[[nodiscard]] bool untilSignalled(Sender* sender, Signal signal, const std::function<bool()>& done,
                                  int timeoutMilliseconds = 20000, int relook = 100) {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    for (;;) {
        QSignalSpy signalled(sender, signal);
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        if (signalled.isEmpty())
            (void)signalled.wait(int(std::min<qint64>(relook, deadline.remainingTime())));
    }
}

} // namespace EventWaits
