#pragma once

#include "EventWaits.h"
#include <QElapsedTimer>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// A small window that asks to be repainted every few milliseconds and notes the longest time
// that went by between two of its paints: how long the program kept the user's windows from
// painting while it waited for, or worked on, something.
class PaintWatch : public QWidget {
public:
    PaintWatch() {
        resize(64, 64);
        connect(&mTicker, &QTimer::timeout, this, [this] { update(); });
        mTicker.start(10);
    }

    // Forgets the gaps so far and starts watching now: a freeze that starts at once counts.
    void restart() {
        mLongestGap = 0;
        mSincePaint.start();
    }
    qint64 longestGapMilliseconds() const { return mLongestGap; }
    int paints() const { return mPaints; }

protected:
    void paintEvent(QPaintEvent*) override {
        ++mPaints;
        if (mSincePaint.isValid())
            mLongestGap = std::max(mLongestGap, mSincePaint.elapsed());
        mSincePaint.start();
    }

private:
    QTimer mTicker;
    QElapsedTimer mSincePaint;
    qint64 mLongestGap = 0;
    int mPaints = 0;
};

// After the program met a hostile answer: waits for the next paint, so the time from its last
// paint counts too, and says whether memory grew by less than 100 MB and no paint waited a
// second or more. False, and the test failed with the figures, otherwise.
[[nodiscard]] inline bool stayedCalm(PaintWatch& watch, qint64 grewKiB) {
    const int paints = watch.paints();
    if (!EventWaits::until([&] { return watch.paints() > paints; }, 5000)) {
        QTest::qFail("the window stopped painting", __FILE__, __LINE__);
        return false;
    }
    qInfo("peak memory +%lld KiB, longest time without painting %lld ms", grewKiB,
          watch.longestGapMilliseconds());
    if (grewKiB >= 100 * 1024) {
        QTest::qFail(qPrintable(QStringLiteral("memory grew by %1 KiB").arg(grewKiB)), __FILE__,
                     __LINE__);
        return false;
    }
    if (watch.longestGapMilliseconds() >= 1000) {
        QTest::qFail(
            qPrintable(QStringLiteral("no paint for %1 ms").arg(watch.longestGapMilliseconds())),
            __FILE__, __LINE__);
        return false;
    }
    return true;
}
