#pragma once

#include <QByteArray>

#include <chrono>

class QUrl;

struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// A GET that waits for the whole answer while the event loop keeps running (the window keeps
// painting), for at most `wait`. Any status is an answer; a refused address, a transport failure,
// a TLS failure or running out of time throws NetworkError with a message for the user.
HttpResponse blockingGet(const QUrl& url, std::chrono::milliseconds wait);
