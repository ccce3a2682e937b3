#pragma once

#include <QAbstractButton>

// The switch beside the search field that chooses what the field searches: two joined
// segments, "This release" and "All releases", the chosen one filled in the brand's blue. It is
// a checkable button (checked: every release), so the keyboard and assistive technology use it
// like any toggle: Tab reaches it, Space switches it, Left and Right choose a side, Return asks
// for the search as it does in the field; a click chooses the segment under the pointer.
class SearchScopeSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int Height = 30;

    explicit SearchScopeSwitch(QWidget* parent = nullptr);

    bool isAllReleases() const { return isChecked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The segments' words, left to right.
    static QString thisReleaseText();
    static QString allReleasesText();

Q_SIGNALS:
    // Return or Enter went down on the switch.
    void searchRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint& pos) const override;

private:
    // The segment's rectangle: 0 this release, 1 all releases.
    QRectF segment(int index) const;
    int segmentWidth(int index) const;

    // The segment a press landed on, until its click has chosen it; -1 for the keyboard.
    int mPressedSegment = -1;
};
