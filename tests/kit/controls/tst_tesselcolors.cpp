/*
 * Checks the TesselColors helpers against fixed numbers: perceived brightness and its dark
 * threshold, lightening and darkening that move only the HSV value, the alpha convention of
 * fromHex, and how TesselColorPair and IsReducedMotion follow the settings a TestSystem holds.
 * Each data-driven test pairs a _data table of rows with a body that fetches the same columns by
 * name.
 */
#include "TesselColorPair.h"
#include "TesselColors.h"
#include "TestMain.h"
#include "TestSystem.h"

class TesselColorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void brightness_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<bool>("dark");
        // Brightness weighs red 0.299, green 0.587 and blue 0.114, so white gives 255 and each
        // pure primary gives 255 times its weight, as the rows below show.
        QTest::newRow("white is 255") << QColor(255, 255, 255) << 255.0 << false;
        QTest::newRow("black is 0") << QColor(0, 0, 0) << 0.0 << true;
        QTest::newRow("grey 128 is not dark") << QColor(128, 128, 128) << 128.0 << false;
        // The dark threshold sits between these two greys: a brightness of 127 is dark and 128 is
        // not.
        QTest::newRow("grey 127 is dark") << QColor(127, 127, 127) << 127.0 << true;
        QTest::newRow("red weighs 0.299") << QColor(255, 0, 0) << 76.245 << true;
        QTest::newRow("green weighs 0.587") << QColor(0, 255, 0) << 149.685 << false;
        QTest::newRow("blue weighs 0.114") << QColor(0, 0, 255) << 29.07 << true;
        QTest::newRow("alpha is ignored") << QColor(255, 255, 255, 0) << 255.0 << false;
    }

    void brightness() {
        QFETCH(QColor, color);
        QFETCH(double, brightness);
        QFETCH(bool, dark);
        QCOMPARE(TesselColors::GetBrightness(color), brightness);
        QCOMPARE(TesselColors::IsDark(color), dark);
    }

    void lightenAndDarkenMoveOnlyTheValue_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("valueChange");
        const QColor brand = TesselColors::fromHex(0x2596BE);
        // Percent is in points of HSV value: the brand blue's value is 190/255, about 0.745, so
        // lightening by 10 should bring it to about 0.845.
        QTest::newRow("lighten brand blue by 10") << brand << 10.0 << 0.10;
        QTest::newRow("darken brand blue by 10") << brand << -10.0 << -0.10;
        // The second argument of fromHex counts transparency, so 128 gives alpha 127, which the
        // body checks is kept.
        QTest::newRow("darken by 20 keeps alpha")
            << TesselColors::fromHex(0x3489DB, 128) << -20.0 << -0.20;
        QTest::newRow("lighten a grey keeps it grey") << QColor(100, 100, 100) << 25.0 << 0.25;
        QTest::newRow("darken a dark red") << QColor(120, 30, 20) << -45.0 << -0.45;
    }

    // A negative percent here means Darken by its size.
    void lightenAndDarkenMoveOnlyTheValue() {
        QFETCH(QColor, color);
        QFETCH(double, percent);
        QFETCH(double, valueChange);
        const QColor shifted = percent >= 0 ? TesselColors::Lighten(color, percent)
                                            : TesselColors::Darken(color, -percent);
        const QColor before = color.toHsv();
        const QColor after = shifted.toHsv();
        const double tolerance = 1.0 / 255;
        // Greys have no hue and report -1, so they must stay exactly hueless rather than merely
        // within the tolerance.
        if (before.hsvHueF() < 0) {
            QCOMPARE(after.hsvHueF(), before.hsvHueF());
        } else {
            QVERIFY2(qAbs(after.hsvHueF() - before.hsvHueF()) < tolerance,
                     qPrintable(QString::number(after.hsvHueF())));
        }
        QVERIFY(qAbs(after.hsvSaturationF() - before.hsvSaturationF()) < tolerance);
        QVERIFY(qAbs(after.valueF() - (before.valueF() + valueChange)) < tolerance);
        QCOMPARE(shifted.alpha(), color.alpha());
    }

    void valuePushedPastEitherEndStaysThere() {
        QCOMPARE(TesselColors::Lighten(QColor(Qt::white), 25), QColor(Qt::white));
        QCOMPARE(TesselColors::Darken(QColor(Qt::black), 75), QColor(Qt::black));
        const QColor nearlyBlack = TesselColors::Darken(QColor(40, 200, 90), 100);
        QVERIFY(nearlyBlack.isValid());
        // valueF returns a float, hence the float literal; darkening by 100 takes any value to 0.
        QCOMPARE(nearlyBlack.valueF(), 0.0f);
        const QColor fullValue = TesselColors::Lighten(QColor(40, 200, 90), 100);
        QCOMPARE(fullValue.valueF(), 1.0f);
        // The source saturation is (200 - 40) / 200 = 0.8, so staying above 0.5 shows that
        // lightening did not wash the colour towards white.
        QVERIFY(fullValue.hsvSaturationF() > 0.5f);
    }

    void kitAlphaCountsTransparency() {
        QCOMPARE(TesselColors::fromHex(0x2596BE), QColor(0x25, 0x96, 0xBE, 255));
        // Alpha is 255 minus the second argument: the default 0 gives 255, 255 gives 0, and 55
        // gives 200 even with 0xFF in the top byte.
        QCOMPARE(TesselColors::fromHex(0x2596BE, 255).alpha(), 0);
        QCOMPARE(TesselColors::fromHex(0xFF2596BE, 55), QColor(0x25, 0x96, 0xBE, 200));
    }

    void reducedMotionAndColourPairFollowTheDesktop() {
        TestSystem system;
        const TesselColorPair pair(QColor(Qt::white), QColor(Qt::black));
        QVERIFY(!TesselColors::MacOS::IsReducedMotion());
        QCOMPARE(pair.resolved(), QColor(Qt::white));
        // Flipping the TestSystem fields changes both answers without rebuilding the pair, so
        // resolved reads the setting at each call.
        system.reducedMotion = true;
        system.dark = true;
        QVERIFY(TesselColors::MacOS::IsReducedMotion());
        QCOMPARE(pair.resolved(), QColor(Qt::black));
        // A single colour converts to a pair that resolves to that colour even while the dark
        // setting is on.
        const TesselColorPair single = QColor(Qt::red);
        QCOMPARE(single.resolved(), QColor(Qt::red));
    }
};

LOREBOOK_TEST_MAIN(TesselColorsTest)
#include "tst_tesselcolors.moc"
