#pragma once

#include <QElapsedTimer>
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
