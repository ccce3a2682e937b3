#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

// Hands every event of `watched` to `handler` before the object sees it, for as long as the
// object lives (the watch is its child). The handler returns true to take the event.
class EventWatch : public QObject {
public:
    EventWatch(QObject* watched, std::function<bool(QEvent*)> handler)
        : QObject(watched), mHandler(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return mHandler(event) || QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QEvent*)> mHandler;
};
