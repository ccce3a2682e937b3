// The icon button: the glyph cut out of its rounded rectangle at the display's density, its
// hover state and cursor, and the clicks and keys that press it.
#include "TwoScreens.h"

#include "TestMain.h"
#include "TestSystem.h"
#include "WidgetTesting.h"

#include "Clock.h"
#include "IconButtonPicture.h"
#include "TesselMaterialIcons.h"
#include "TesselMaterialIconsButton.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>

using Category = TesselMaterialIcons::IconCategories;
using Style = TesselMaterialIcons::IconTypes;

namespace {

using WidgetTesting::enter;
using WidgetTesting::leave;

// blue is the resting fill of every button; green is the hover fill that some rows set.
const QColor blue(30, 90, 200);
const QColor green(40, 170, 90);

// A colour pair built from blue alone gives the same fill in both appearances.
TesselMaterialIconsButton* placeButton(QWidget& window, QRect frame) {
    auto* button = new TesselMaterialIconsButton(&window);
    button->setGeometry(frame);
    button->setBackgroundColor(TesselColorPair(blue));
    button->setIconName(QStringLiteral("settings"));
    button->show();
    return button;
}

// Alpha is compared as well, so a partly cut pixel never matches an opaque colour.
bool sameColour(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
           qAbs(a.blue() - b.blue()) <= 2 && qAbs(a.alpha() - b.alpha()) <= 2;
}

} // namespace

class TestIconButton : public QObject {
    Q_OBJECT

    TestSystem system;

private Q_SLOTS:
    // The scale 2 screen is needed to check the glyph at device resolution.
    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    // Padding 8 on 32 x 32 at scale factor 2: the icon is rendered at 48 x 48 pixels and cut
    // out of a 24 x 24 point square at (4, 4); everything else is the opaque fill.
    void glyphIsCutOutAtDeviceResolution() {
        const auto window = TwoScreens::windowAtScale(2);
        QVERIFY(window);
        TesselMaterialIconsButton* button = placeButton(*window, QRect(10, 10, 32, 32));
        button->setPadding(8);
        QCOMPARE(button->devicePixelRatioF(), 2.0);

        const QImage picture = TwoScreens::drawn(*button);
        // The 32 x 32 point button becomes 64 x 64 device pixels at scale 2.
        QCOMPARE(picture.size(), QSize(64, 64));
        // The reference glyph is rendered at 48 x 48, the 24 x 24 point square doubled.
        const QImage glyph =
            TesselMaterialIcons::Render(Category::action, Style::materialicons,
                                        QStringLiteral("settings"), std::nullopt, 48, 48);
        QCOMPARE(glyph.size(), QSize(48, 48));
        int cutPixels = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // The square's corner at (4, 4) points lies at (8, 8) in device pixels.
                const QPoint inGlyph(x - 8, y - 8);
                const int glyphAlpha =
                    glyph.rect().contains(inGlyph) ? qAlpha(glyph.pixel(inGlyph)) : 0;
                const QColor pixel = picture.pixelColor(x, y);
                // The glyph is cut out of the fill, so the button's alpha is the glyph's alpha
                // subtracted from 255. Where the glyph is solid the button is clear, and outside
                // the glyph it is opaque.
                QVERIFY2(qAbs(pixel.alpha() - (255 - glyphAlpha)) <= 3,
                         qPrintable(QStringLiteral("pixel %1,%2: alpha %3, glyph %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel.alpha())
                                        .arg(glyphAlpha)));
                // The colour is checked only where a pixel is at least half opaque. Fainter pixels
                // keep little colour after conversion from the premultiplied picture.
                if (pixel.alpha() >= 128)
                    QVERIFY(sameColour(QColor(pixel.rgb()), blue));
                cutPixels += pixel.alpha() < 255;
            }
        // More than a quarter of the glyph's 2304 pixels, that is more than 576, must be cut. A
        // blank or missing glyph cannot pass.
        QVERIFY(cutPixels > 48 * 48 / 4);
    }

    void noIconDrawsAPlainRectangle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Category>("category");
        QTest::newRow("no name") << QString() << Category::action;
        // The name exists in the action category, which renders it in
        // glyphIsCutOutAtDeviceResolution, but not in av.
        QTest::newRow("a name the category lacks") << QStringLiteral("settings") << Category::av;
    }
    void noIconDrawsAPlainRectangle() {
        QFETCH(QString, name);
        QFETCH(Category, category);
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselMaterialIconsButton* button = placeButton(*window, QRect(10, 10, 32, 32));
        button->setIconName(name);
        button->setIconCategory(category);
        const QImage picture = TwoScreens::drawn(*button);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QVERIFY(sameColour(picture.pixelColor(x, y), blue));
    }

    void whiteUntilAColourIsSet() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselMaterialIconsButton* button = placeButton(*window, QRect(10, 10, 32, 32));
        // Clearing the colour returns the button to white.
        button->setBackgroundColor(std::nullopt);
        // Without an icon, the centre pixel shows the fill and not a cut.
        button->setIconName(QString());
        QVERIFY(sameColour(TwoScreens::drawn(*button).pixelColor(16, 16), Qt::white));
    }

    void corners_data() {
        QTest::addColumn<qint64>("borderRadius");
        QTest::addColumn<int>("cornerAlpha");
        QTest::addColumn<int>("leftEndAlpha");
        // The button is composed on its own, at scale 1, with no glyph, so only the border radius
        // shapes it.
        QTest::newRow("radius 0: a plain rectangle") << qint64(0) << 255 << 255;
        QTest::newRow("radius 16: rounded corners") << qint64(16) << 0 << 255;
        QTest::newRow("radius = height: fully round ends") << qint64(32) << 0 << 255;
    }
    void corners() {
        QFETCH(qint64, borderRadius);
        QFETCH(int, cornerAlpha);
        QFETCH(int, leftEndAlpha);
        const QImage picture =
            IconButtonPicture::compose(QSizeF(96, 32), 1, blue, borderRadius, QImage(), 0);
        QCOMPARE(qAlpha(picture.pixel(0, 0)), cornerAlpha);
        QCOMPARE(qAlpha(picture.pixel(95, 31)), cornerAlpha);
        // (1, 16) is on the middle of the left side, which stays solid however round the ends are.
        QCOMPARE(qAlpha(picture.pixel(1, 16)), leftEndAlpha);
        QCOMPARE(qAlpha(picture.pixel(48, 16)), 255);
        if (borderRadius == 32) // the round end: a half circle of radius 16 about (16, 16)
            QVERIFY(qAlpha(picture.pixel(3, 5)) < 128);
    }

    // --- hover ---

    void hoverColourAndCursor_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hoverColourSet");
        QTest::addColumn<QColor>("hovered");
        QTest::addColumn<bool>("pointingHand");
        QTest::newRow("enabled, hover colour") << true << true << green << true;
        // Without a hover colour, an enabled button keeps its fill but still shows the pointing
        // hand.
        QTest::newRow("enabled, no hover colour: only the cursor") << true << false << blue << true;
        // A disabled button takes neither the hover fill nor the cursor.
        QTest::newRow("disabled: no hover") << false << true << blue << false;
    }
    void hoverColourAndCursor() {
        QFETCH(bool, enabled);
        QFETCH(bool, hoverColourSet);
        QFETCH(QColor, hovered);
        QFETCH(bool, pointingHand);
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselMaterialIconsButton* button = placeButton(*window, QRect(10, 10, 32, 32));
        // The icon is cleared so that the centre pixel shows the fill.
        button->setIconName(QString());
        if (hoverColourSet)
            button->setBackgroundColorHover(TesselColorPair(green));
        button->setEnabled(enabled);

        enter(*button);
        QVERIFY(sameColour(TwoScreens::drawn(*button).pixelColor(16, 16), hovered));
        QCOMPARE(button->cursor().shape() == Qt::PointingHandCursor, pointingHand);

        // Leaving always clears the hover state, enabled or not.
        leave(*button);
        // The button is enabled only after leaving, so this checks that the hover state was
        // cleared even when the mouse left a disabled button.
        button->setEnabled(true);
        QVERIFY(sameColour(TwoScreens::drawn(*button).pixelColor(16, 16), blue));
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
    }

    // --- pressing ---

    void clickPressesButLongAndDoublePressesDoNot() {
        // The clock is moved by hand, so the gaps between clicks below are exact.
        ManualClock clock;
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        TesselMaterialIconsButton* button = placeButton(*window, QRect(10, 10, 32, 32));
        QSignalSpy pressed(button, &TesselMaterialIconsButton::Pressed);

        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
        QCOMPARE(pressed.size(), 1);

        // The gap of 2000 ms keeps the next press from pairing with the first click.
        clock.advanceMilliseconds(2000);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(16, 16));
        // Holding the button for 1000 ms makes a long press, which raises nothing.
        clock.advanceMilliseconds(1000);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(16, 16));
        QCOMPARE(pressed.size(), 1);

        clock.advanceMilliseconds(2000);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
        // A click 100 ms after the previous one is the second click of a double click.
        clock.advanceMilliseconds(100);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(16, 16));
        QCOMPARE(pressed.size(), 2); // the second click of a double click raises nothing
    }

    void returnAndEscapePressTheDefaultAndCancelButtons() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        // Set before the buttons open: only noted, then put to work when they are shown.
        auto* confirm = new TesselMaterialIconsButton(window.get());
        confirm->setDefault(true);
        auto* dismiss = new TesselMaterialIconsButton(window.get());
        dismiss->setCancel(true);
        auto* other = new TesselMaterialIconsButton(window.get());
        QSignalSpy opened(confirm, &TesselMaterialIconsButton::Opened);
        for (auto* button : {confirm, dismiss, other})
            button->show();
        // Only confirm is spied on, and it must report being opened once, when it is shown.
        QCOMPARE(opened.size(), 1);
        // Key clicks go to the active window, so the window must be active before any key is sent.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QSignalSpy confirmed(confirm, &TesselMaterialIconsButton::Pressed);
        QSignalSpy dismissed(dismiss, &TesselMaterialIconsButton::Pressed);
        QSignalSpy otherPressed(other, &TesselMaterialIconsButton::Pressed);
        // Both Return and the keypad Enter press the default button.
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTest::keyClick(window.get(), Qt::Key_Enter);
        QCOMPARE(confirmed.size(), 2);
        // Escape presses only the cancel button.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(dismissed.size(), 1);
        QCOMPARE(otherPressed.size(), 0);
        QCOMPARE(confirmed.size(), 2);

        // Moving the role: the keys follow the flags.
        confirm->setDefault(false);
        // After the flag moves, Return follows it to the button that now has it.
        other->setDefault(true);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(confirmed.size(), 2);
        QCOMPARE(otherPressed.size(), 1);

        // A disabled button is not pressed by its key.
        other->setEnabled(false);
        // The disabled default button ignores Return.
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(otherPressed.size(), 1);
    }

    void theKeyboardReachesAndPressesTheButtonWithItsFocusInSight() {
        const auto window = TwoScreens::windowAtScale(1);
        QVERIFY(window);
        // The line edit takes the first focus, so one Tab moves focus on to the button.
        auto* field = new QLineEdit(window.get());
        field->setGeometry(0, 0, 100, 24);
        field->show();
        auto* button = placeButton(*window, {120, 0, 24, 24});
        button->setToolTip(QStringLiteral("Back (Alt+Left)"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        // The picture is taken before the button has focus, so it can be compared with the focused
        // picture. At scale 1 the pixels of grab() match points.
        const QImage unfocused = button->grab().toImage();

        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        const QImage focused = button->grab().toImage();
        const int middle = button->height() / 2;
        // The focus ring takes the two outer columns: the outer colour in column 0 and the inner
        // colour in column 1.
        QVERIFY(
            sameColour(focused.pixelColor(0, middle), TesselMaterialIconsButton::FocusRingOuter));
        QVERIFY(
            sameColour(focused.pixelColor(1, middle), TesselMaterialIconsButton::FocusRingInner));
        // Without focus, column 1 is plain fill, so the ring is drawn only with focus.
        QVERIFY(sameColour(unfocused.pixelColor(1, middle), blue));

        QSignalSpy pressed(button, &TesselMaterialIconsButton::Pressed);
        QTest::keyClick(button, Qt::Key_Space);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_A);
        // Space and Return press the focused button, and A does not, which gives 2.
        QCOMPARE(pressed.size(), 2);

        // Assistive tools see a push button they can press, named by its tool tip until it has
        // a name of its own.
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(button);
        QVERIFY(described);
        QCOMPARE(described->role(), QAccessible::Button);
        // Before the button has its own accessible name, its tool tip serves as its name.
        QCOMPARE(described->text(QAccessible::Name), QStringLiteral("Back (Alt+Left)"));
        button->setAccessibleName(QStringLiteral("Back"));
        QCOMPARE(described->text(QAccessible::Name), QStringLiteral("Back"));
        QVERIFY(described->actionInterface());
        // The press action raises Pressed like a click, but only while the button is enabled.
        described->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed.size(), 3);
        button->setEnabled(false);
        described->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed.size(), 3);
    }

    void closingIsRaisedWhenTheButtonGoes() {
        // The button has no parent, so it is deleted here directly, and Closing must be raised
        // once during that delete.
        auto* button = new TesselMaterialIconsButton;
        int raised = 0;
        connect(button, &TesselMaterialIconsButton::Closing, this, [&] { ++raised; });
        delete button;
        QCOMPARE(raised, 1);
    }
};

// As in the badge test, moc output for the class is included at the end.
LOREBOOK_TEST_MAIN(TestIconButton)
#include "tst_icon_button.moc"
