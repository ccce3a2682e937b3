#pragma once

#include <QTimer>
#include <QWidget>

// An indeterminate progress wheel: spokes that fade round a circle while the widget is shown.
// It turns from a timer, so it keeps turning while a local event loop waits for the network.
class ProgressWheel : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    // The spoke drawn brightest now, 0 to spokeCount - 1.
    int step() const { return mStep; }
    static constexpr int spokeCount = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer mTurn;
    int mStep = 0;
};
