#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

class QUrl;

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// The most a blocking GET takes in: a catalogue or a feed is a few kilobytes, so an answer
// past this is not one, and is refused before it is held or parsed.
inline constexpr qint64 largestAnswer = 1024 * 1024;

// A GET that waits for the whole answer while the event loop keeps running (the window keeps
// painting), for at most `wait`. Any status is an answer; a refused address, a transport failure,
// a TLS failure, an answer larger than largestAnswer or running out of time throws NetworkError
// with a message for the user. `wait` is measured on the program's clock (a test's ManualClock
// decides when it runs out), so call it on the user-interface thread only.
HttpResponse blockingGet(const QUrl& url, std::chrono::milliseconds wait);
