// The header's title and breadcrumb: long texts stay clear of the buttons at either end.
#include "ElidedLabel.h"
#include "TestMain.h"

#include <QImage>

namespace {

// Whether any pixel of the columns [from, to) is darker than mid grey.
bool hasInk(const QImage& image, int from, int to) {
    for (int x = std::max(0, from); x < std::min(to, image.width()); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

class ElidedLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void longTextIsShortenedBetweenTheMargins() {
        ElidedLabel label;
        label.setAlignment(Qt::AlignCenter);
        label.resize(300, 20);
        label.setSideMargin(66);
        const QString whole =
            QStringLiteral("Home > The Python Standard Library > functools — Higher-order "
                           "functions and operations on callable objects");
        label.setText(whole);
        QCOMPARE(label.text(), whole);
        const QString shown = label.shownText();
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(QLatin1String("Home")));
        QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= 300 - 2 * 66);

        // Drawn, the margins stay free of text, also after the style changed the label's
        // contents margins.
        label.setStyleSheet(QStringLiteral("QLabel { color: black; background: white; }"));
        const QImage drawn = label.grab().toImage().scaled(label.size());
        QVERIFY(hasInk(drawn, 66, 300 - 66));
        QVERIFY(!hasInk(drawn, 0, 66));
        QVERIFY(!hasInk(drawn, 300 - 66, 300));
    }

    void shortTextIsShownWhole() {
        ElidedLabel label;
        label.resize(300, 20);
        label.setSideMargin(66);
        label.setText(QStringLiteral("Home"));
        QCOMPARE(label.shownText(), QStringLiteral("Home"));
        // No room at all: nothing is drawn rather than text over the buttons.
        label.resize(100, 20);
        QCOMPARE(label.fontMetrics().horizontalAdvance(label.shownText()), 0);
    }
};

LOREBOOK_TEST_MAIN(ElidedLabelTest)
#include "tst_elidedlabel.moc"
