// The two icon sets: their compiled-in documents, their lookups, their errors and their tint.
#include "TestMain.h"

#include "Errors.h"
#include "IconDocument.h"
#include "LazyIconDocument.h"
#include "TesselFontAwesome.h"
#include "TesselMaterialIcons.h"

#include <functional>

using FontAwesome = TesselFontAwesome;
using Material = TesselMaterialIcons;
using Category = TesselMaterialIcons::IconCategories;
using Style = TesselMaterialIcons::IconTypes;
using Family = TesselFontAwesome::IconTypes;

namespace {

// A 24 x 24 view box filled edge to edge by a rectangle with the default black fill, so any
// rendering of it is opaque at its centre.
const std::string blackSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
    "<rect width=\"24\" height=\"24\"/></svg>";

// The message of the error `call` raises, checked to be of kind Error.
template <typename Error> QString messageOf(const std::function<void()>& call) {
    // Catching Error first returns its message; any other standard exception becomes an
    // "unexpected error" text and no throw becomes "no error", so a QCOMPARE against the expected
    // message prints what actually happened.
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    } catch (const std::exception& other) {
        return QStringLiteral("unexpected error: ") + QString::fromUtf8(other.what());
    }
    return QStringLiteral("no error");
}

// Counts of pixels by opacity: fully transparent, partly transparent, opaque.
struct AlphaCounts {
    int clear = 0, partial = 0, opaque = 0;
};
AlphaCounts alphaCounts(const QImage& picture) {
    AlphaCounts counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The nested conditional picks which of the three counters this pixel increments.
            const int alpha = qAlpha(picture.pixel(x, y));
            (alpha == 0 ? counts.clear : alpha == 255 ? counts.opaque : counts.partial)++;
        }
    return counts;
}

} // namespace

// Tests grouped by set: the compiled-in documents, Font Awesome lookups and errors, Material
// lookups and fallbacks, then tint.
class TestIconSets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- the compiled-in documents ---

    void fontAwesomeHoldsTheFreeSet() {
        // Exact counts per family, which change whenever the compiled-in document gains or loses
        // icons.
        QCOMPARE(FontAwesome::Names(Family::brands).size(), 490);
        QCOMPARE(FontAwesome::Names(Family::solid).size(), 1392);
        QCOMPARE(FontAwesome::Names(Family::regular).size(), 163);
        const QStringList solid = FontAwesome::Names(Family::solid);
        for (const char* name : {"folder", "cube", "magnifying-glass"})
            QVERIFY2(solid.contains(QLatin1String(name)), name);

        // Every SVG in every family must carry the set's banner comment and a viewBox.
        for (const auto& [family, icons] : FontAwesome::instance()->icons().items())
            for (const auto& [name, svg] : icons.items()) {
                const std::string text = svg.get<std::string>();
                QVERIFY2(text.find("<!--! Font Awesome Free 6.5.2 by @fontawesome") !=
                             std::string::npos,
                         name.c_str());
                QVERIFY2(text.find("viewBox=") != std::string::npos, name.c_str());
            }
    }

    void materialHasTheCategoriesStylesAndSizes() {
        // ordered_json keeps document order, so the comparison below checks that the categories
        // appear in the same order as the enumeration, not merely under the same names.
        const nlohmann::ordered_json& icons = Material::instance()->icons();
        QStringList categories;
        // The loop takes the category enumeration to run from 0 up to toggle without gaps.
        for (int c = 0; c <= static_cast<int>(Category::toggle); ++c)
            categories << Material::categoryToString(static_cast<Category>(c));
        QStringList documentCategories;
        for (const auto& [category, members] : icons.items())
            documentCategories << QString::fromStdString(category);
        QCOMPARE(documentCategories, categories);

        QStringList styles;
        // Style names are built the same way, from 0 through materialiconstwotone; every style key
        // in the document must be one of them.
        for (int s = 0; s <= static_cast<int>(Style::materialiconstwotone); ++s)
            styles << Material::typeToString(static_cast<Style>(s));

        int count = 0;
        for (const auto& [category, members] : icons.items())
            for (const auto& [name, iconStyles] : members.items()) {
                ++count;
                QVERIFY2(!iconStyles.empty(), name.c_str());
                for (const auto& [style, sizes] : iconStyles.items()) {
                    QVERIFY2(styles.contains(QString::fromStdString(style)), style.c_str());
                    // Each style of each icon must have a 24px drawing.
                    QVERIFY2(sizes.contains("24px"), name.c_str());
                }
            }
        // More than 1500 icons, counted once per entry in each category.
        QVERIFY(count > 1500);
        const QStringList action = Material::Names(Category::action);
        QVERIFY(action.contains(QStringLiteral("settings")));
        QVERIFY(action.contains(QStringLiteral("print")));
    }

    // What is read a piece at a time is what the whole document holds: every member of both
    // documents, and icons from all over each member (its first, its last and every 25th).
    void piecesReadAloneAreThoseOfTheWholeDocument() {
        for (const QString& path : {QStringLiteral(":/kit/icons/MaterialIcons.json"),
                                    QStringLiteral(":/kit/icons/FontAwesome.json")}) {
            // load parses the whole document while LazyIconDocument reads it a piece at a time,
            // and the two must agree.
            const nlohmann::ordered_json whole = IconDocument::load(path);
            const LazyIconDocument pieces(path);
            for (const auto& [key, icons] : whole.items()) {
                const QString member = QString::fromStdString(key);
                std::size_t index = 0;
                for (const auto& [name, icon] : icons.items()) {
                    // Post-increment makes index count the icons seen so far, so the first (index
                    // 0), every 25th, and the last, whose increment makes index equal the size,
                    // are checked; with 60 icons that is positions 0, 25, 50 and 59.
                    if (index++ % 25 == 0 || index == icons.size()) {
                        const nlohmann::ordered_json* read =
                            pieces.entry(member, QString::fromStdString(name));
                        // entry returns a pointer, which is null when the icon is absent, as the
                        // next check shows.
                        QVERIFY2(read && *read == icon, name.c_str());
                    }
                }
                QVERIFY(!pieces.entry(member, QStringLiteral("no-such-icon")));
                // member returns the whole member, compared as parsed JSON.
                QVERIFY2(pieces.member(member) == icons, key.c_str());
            }
        }
        // An unknown member raises KeyNotFoundError naming it, rather than giving null as a
        // missing icon does.
        QCOMPARE(messageOf<KeyNotFoundError>([] {
                     LazyIconDocument(QStringLiteral(":/kit/icons/FontAwesome.json"))
                         .entry(QStringLiteral("thin"), QStringLiteral("folder"));
                 }),
                 QStringLiteral("The icon document has no entry 'thin'."));
    }

    void topLevelValue_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value"); // "-" for none
        // The scanner must not count braces inside strings, or the value of "b" would end in the
        // wrong place.
        QTest::newRow("an object value with a brace in a string")
            << QByteArray("{\"a\":1,\"b\":{\"x\":\"}{\"},\"c\":[1,2]}") << QByteArray("b")
            << QByteArray("{\"x\":\"}{\"}");
        // An escaped quote inside the string must not end it early.
        QTest::newRow("after a string holding an escaped quote and a brace")
            << QByteArray("{\"a\":\"he said \\\"}\\\" then\",\"b\":2}") << QByteArray("b")
            << QByteArray("2");
        // The string ends in an escaped backslash, so the quote after it closes the string and "b"
        // is still found.
        QTest::newRow("after a string ending in an escaped backslash")
            << QByteArray("{\"a\":\"x\\\\\",\"b\":true}") << QByteArray("b") << QByteArray("true");
        // Keys are matched after their escapes are resolved; the row expects this key to match
        // "ab".
        QTest::newRow("a key written with an escape")
            << QByteArray("{\"a\\u0062\":3}") << QByteArray("ab") << QByteArray("3");
        // The returned view is the value's own text with its inner spaces kept and the surrounding
        // whitespace left out.
        QTest::newRow("spaces around everything")
            << QByteArray(" {\n \"a\" : [ {\"b\":\"]\"} ] ,\t\"c\" : null } ") << QByteArray("a")
            << QByteArray("[ {\"b\":\"]\"} ]");
        // With a repeated key the last occurrence wins.
        QTest::newRow("the last of a repeated key")
            << QByteArray("{\"a\":1,\"a\":[2]}") << QByteArray("a") << QByteArray("[2]");
        // Only top-level keys count.
        QTest::newRow("a key only deeper down")
            << QByteArray("{\"x\":{\"a\":1}}") << QByteArray("a") << QByteArray("-");
        QTest::newRow("a missing key")
            << QByteArray("{\"a\":1}") << QByteArray("b") << QByteArray("-");
        QTest::newRow("an empty object") << QByteArray("{}") << QByteArray("a") << QByteArray("-");
        // No top-level object, text broken off inside a value or a string, and no text at all each
        // give no value.
        QTest::newRow("no object") << QByteArray("[\"a\",1]") << QByteArray("a") << QByteArray("-");
        QTest::newRow("broken off in a value")
            << QByteArray("{\"a\":{\"b\":1") << QByteArray("a") << QByteArray("-");
        QTest::newRow("broken off in a string")
            << QByteArray("{\"a\":\"open") << QByteArray("a") << QByteArray("-");
        // A value not followed by a separator makes the lookup fail, even though the value of "a"
        // is itself complete.
        QTest::newRow("no separator after the value")
            << QByteArray("{\"a\":1 \"b\":2}") << QByteArray("a") << QByteArray("-");
        QTest::newRow("empty text") << QByteArray() << QByteArray("a") << QByteArray("-");
    }

    void topLevelValue() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        // The result is a view into json, which outlives it here; toByteArray copies it for the
        // comparison, with "-" standing for no value.
        const std::optional<QByteArrayView> found =
            IconDocument::topLevelValue(json, key.toStdString());
        QCOMPARE(found ? found->toByteArray() : QByteArray("-"), value);
    }

    void eachSetIsParsedOnce() {
        // instance hands out the same object on each call, so each document is parsed once.
        QCOMPARE(FontAwesome::instance().get(), FontAwesome::instance().get());
        QCOMPARE(Material::instance().get(), Material::instance().get());
    }

    void enumerationStrings() {
        QCOMPARE(Material::categoryToString(Category::av), QStringLiteral("av"));
        QCOMPARE(Material::categoryToString(Category::toggle), QStringLiteral("toggle"));
        QCOMPARE(Material::typeToString(Style::materialiconsround),
                 QStringLiteral("materialiconsround"));
        QCOMPARE(FontAwesome::typeToString(Family::regular), QStringLiteral("regular"));
        QCOMPARE(FontAwesome::typeToString(Family::brands), QStringLiteral("brands"));
        // These cast values have no name and give an empty string instead of an exception.
        QCOMPARE(Material::categoryToString(static_cast<Category>(17)), QString());
        QCOMPARE(Material::typeToString(static_cast<Style>(-1)), QString());
        QCOMPARE(FontAwesome::typeToString(static_cast<Family>(3)), QString());
    }

    // --- Font Awesome ---

    void fontAwesomeNameForms_data() {
        QTest::addColumn<QString>("name");
        // The "fa-" prefix is stripped in any letter case, giving the same pixels as the bare
        // name.
        QTest::newRow("prefix") << QStringLiteral("fa-folder");
        QTest::newRow("upper-case prefix") << QStringLiteral("FA-folder");
    }
    void fontAwesomeNameForms() {
        QFETCH(QString, name);
        const QImage plain =
            FontAwesome::Render(Family::solid, QStringLiteral("folder"), std::nullopt, 24, 24);
        QVERIFY(!plain.isNull());
        // QImage equality compares pixel data, so the renders must match exactly.
        QCOMPARE(FontAwesome::Render(Family::solid, name, std::nullopt, 24, 24), plain);
    }

    void fontAwesomeErrors_data() {
        QTest::addColumn<Family>("family");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("keyNotFound");
        QTest::addColumn<QString>("message");
        // Empty names and bad sizes raise RuntimeError, while missing icons raise
        // KeyNotFoundError, as the keyNotFound column selects.
        QTest::newRow("empty name") << Family::solid << QString() << 24.0 << 24.0 << false
                                    << QStringLiteral("Empty icon name supplied.");
        QTest::newRow("zero width")
            << Family::solid << QStringLiteral("folder") << 0.0 << 24.0 << false
            << QStringLiteral("Invalid icon dimensions supplied: 0x24");
        // The message prints each dimension in its shortest form, here 24 and -1.5.
        QTest::newRow("negative fractional height")
            << Family::solid << QStringLiteral("folder") << 24.0 << -1.5 << false
            << QStringLiteral("Invalid icon dimensions supplied: 24x-1.5");
        // The size is checked first, so a missing name with a bad size reports the size.
        QTest::newRow("size checked before the name")
            << Family::solid << QStringLiteral("fa-nothing") << 0.0 << 0.0 << false
            << QStringLiteral("Invalid icon dimensions supplied: 0x0");
        // The regular family lacks this solid icon, so the lookup fails on the name.
        QTest::newRow("solid-only icon in regular")
            << Family::regular << QStringLiteral("magnifying-glass") << 24.0 << 24.0 << true
            << QStringLiteral("Icon name 'magnifying-glass' does not exist.");
        QTest::newRow("message names the icon without its prefix")
            << Family::brands << QStringLiteral("fa-no-such-icon") << 24.0 << 24.0 << true
            << QStringLiteral("Icon name 'no-such-icon' does not exist.");
        // Only the prefix ignores letter case; names are matched as published.
        QTest::newRow("name in mixed case")
            << Family::solid << QStringLiteral("Folder") << 24.0 << 24.0 << true
            << QStringLiteral("Icon name 'Folder' does not exist.");
        // The prefix is removed in any case, but the remaining FOLDER is matched as written and
        // fails.
        QTest::newRow("name in upper case after the prefix")
            << Family::solid << QStringLiteral("fa-FOLDER") << 24.0 << 24.0 << true
            << QStringLiteral("Icon name 'FOLDER' does not exist.");
    }
    void fontAwesomeErrors() {
        QFETCH(Family, family);
        QFETCH(QString, name);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, keyNotFound);
        QFETCH(QString, message);
        // Captures the fetched values by reference and runs only inside messageOf.
        const auto call = [&] { FontAwesome::Render(family, name, std::nullopt, width, height); };
        if (keyNotFound)
            QCOMPARE(messageOf<KeyNotFoundError>(call), message);
        else
            QCOMPARE(messageOf<RuntimeError>(call), message);
    }

    void fontAwesomeEdgeCases() {
        // A size under one pixel passes the check and truncates to no picture.
        QVERIFY(FontAwesome::Render(Family::solid, QStringLiteral("cube"), QColor(Qt::red), 0.5, 24)
                    .isNull());
        // Fractional sizes are truncated: 16.9 x 10.2 gives 16 x 10.
        QCOMPARE(
            FontAwesome::Render(Family::solid, QStringLiteral("cube"), std::nullopt, 16.9, 10.2)
                .size(),
            QSize(16, 10));

        // A family outside the enumeration finds no entry.
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundError, FontAwesome::Render(static_cast<Family>(7),
                                                                       QStringLiteral("folder"),
                                                                       std::nullopt, 24, 24));
        QVERIFY_THROWS_EXCEPTION(KeyNotFoundError, FontAwesome::Names(static_cast<Family>(7)));

        // A FontAwesome built on its own document; its one icon has empty SVG text, which render
        // rejects with a RuntimeError.
        const FontAwesome blank(nlohmann::ordered_json{{"solid", {{"blank", ""}}}});
        QCOMPARE(messageOf<RuntimeError>([&] {
                     blank.render(Family::solid, QStringLiteral("blank"), std::nullopt, 24, 24);
                 }),
                 QStringLiteral("Icon named 'blank' does not appear to have any data."));
    }

    // --- Material Icons ---

    void materialSizes_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("size");
        // Unlike Font Awesome, Material takes a non-positive dimension as 512 and truncates
        // fractions: -5 becomes 512 and 30.9 becomes 30.
        QTest::newRow("zero becomes 512") << 0.0 << 0.0 << QSize(512, 512);
        QTest::newRow("negative width, fractional height") << -5.0 << 30.9 << QSize(512, 30);
        QTest::newRow("as asked") << 24.0 << 48.0 << QSize(24, 48);
    }
    void materialSizes() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, size);
        QCOMPARE(Material::Render(Category::action, Style::materialicons,
                                  QStringLiteral("settings"), std::nullopt, width, height)
                     .size(),
                 size);
    }

    void materialMissingGivesNoPictureAndNoError() {
        // settings is not in the av category, so it has no representation there and Render returns
        // a null image, even with a tint, instead of throwing.
        QVERIFY(!Material::HasRepresentation(Category::av, Style::materialicons,
                                             QStringLiteral("settings")));
        QVERIFY(Material::Render(Category::av, Style::materialicons, QStringLiteral("settings"),
                                 QColor(Qt::blue), 24, 24)
                    .isNull());
        // An empty name gives a null image too, where Font Awesome raises an error.
        QVERIFY(Material::Render(Category::action, Style::materialicons, QString(), std::nullopt,
                                 24, 24)
                    .isNull());
        // print does have a two-tone drawing, which the tint tests below rely on.
        QVERIFY(Material::HasRepresentation(Category::action, Style::materialiconstwotone,
                                            QStringLiteral("print")));
    }

    // Fallbacks and failures of the style choice, on a document made for them.
    void materialStyleChoice() {
        using nlohmann::ordered_json;
        // single has only the base style, no24 has a base 24px drawing and a round style with only
        // 18px, and only18 has just an 18px sharp drawing.
        const Material icons(
            ordered_json{{"action",
                          {{"single", {{"materialicons", {{"24px", blackSquare}}}}},
                           {"no24",
                            {{"materialicons", {{"24px", blackSquare}}},
                             {"materialiconsround", {{"18px", blackSquare}}}}},
                           {"only18", {{"materialiconssharp", {{"18px", blackSquare}}}}}}}});

        // Two-tone of an icon that has only the base style: not represented, so no picture,
        // although the fallback alone would have found the base drawing.
        QVERIFY(!icons.hasRepresentation(Category::action, Style::materialiconstwotone,
                                         QStringLiteral("single")));
        QVERIFY(icons
                    .render(Category::action, Style::materialiconstwotone, QStringLiteral("single"),
                            std::nullopt, 24, 24)
                    .isNull());

        // A style without a 24px drawing falls back to the nearest lower style that has one.
        const QImage fallback = icons.render(Category::action, Style::materialiconsround,
                                             QStringLiteral("no24"), std::nullopt, 8, 8);
        // The base style's black square, scaled to 8 x 8 and opaque at its centre pixel.
        QCOMPARE(fallback.size(), QSize(8, 8));
        QCOMPARE(qAlpha(fallback.pixel(4, 4)), 255);

        // None to fall back to: the error names the requested style.
        QCOMPARE(messageOf<RuntimeError>([&] {
                     // The sharp style has only an 18px drawing and only18 has no other style with
                     // a 24px one, so render raises a RuntimeError.
                     icons.render(Category::action, Style::materialiconssharp,
                                  QStringLiteral("only18"), std::nullopt, 24, 24);
                 }),
                 QStringLiteral("Icon named 'only18' does not appear to have a a representation "
                                "for materialiconssharp."));

        // A category the document lacks is a missing key, not a silent nothing.
        QVERIFY_THROWS_EXCEPTION(
            KeyNotFoundError,
            icons.hasRepresentation(Category::av, Style::materialicons, QStringLiteral("single")));
    }

    // --- tint ---

    void untintedIconsAreBlack() {
        // With no tint every pixel's red, green and blue are zero, which the OR of the three
        // channels checks in one comparison.
        const QImage picture = Material::Render(Category::action, Style::materialicons,
                                                QStringLiteral("print"), std::nullopt, 32, 32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(qRed(picture.pixel(x, y)) | qGreen(picture.pixel(x, y)) |
                             qBlue(picture.pixel(x, y)),
                         0);
    }

    void tintKeepsTheShapeAndItsSoftEdges_data() {
        QTest::addColumn<QImage>("plain");
        QTest::addColumn<QImage>("tinted");
        QTest::addColumn<QColor>("colour");
        const QColor orange(255, 128, 0);
        // Half-transparent blue tests that the tint's own alpha scales the icon's alpha.
        const QColor halfBlue(0, 0, 255, 128);
        // Both renders happen in the data function and travel as images, so the body only compares
        // them.
        QTest::newRow("font awesome magnifying glass")
            << FontAwesome::Render(Family::solid, QStringLiteral("magnifying-glass"), std::nullopt,
                                   24, 24)
            << FontAwesome::Render(Family::solid, QStringLiteral("magnifying-glass"), orange, 24,
                                   24)
            << orange;
        QTest::newRow("material settings")
            << Material::Render(Category::action, Style::materialicons, QStringLiteral("settings"),
                                std::nullopt, 24, 24)
            << Material::Render(Category::action, Style::materialicons, QStringLiteral("settings"),
                                orange, 24, 24)
            << orange;
        QTest::newRow("two-tone print, half-transparent colour")
            << Material::Render(Category::action, Style::materialiconstwotone,
                                QStringLiteral("print"), std::nullopt, 24, 24)
            << Material::Render(Category::action, Style::materialiconstwotone,
                                QStringLiteral("print"), halfBlue, 24, 24)
            << halfBlue;
    }
    void tintKeepsTheShapeAndItsSoftEdges() {
        QFETCH(QImage, plain);
        QFETCH(QImage, tinted);
        QFETCH(QColor, colour);
        QCOMPARE(tinted.size(), plain.size());
        const AlphaCounts counts = alphaCounts(tinted);
        // Some clear pixels show that the shape was kept rather than filled to a square, and
        // partial ones show that the anti-aliased edges survived.
        QVERIFY(counts.clear > 0);
        QVERIFY2(counts.partial > 0, "the edges became a hard mask");
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QColor pixel = tinted.pixelColor(x, y);
                // The expected alpha is the plain alpha scaled by the tint's alpha and rounded:
                // plain 255 with tint 128 gives (32640 + 127) / 255 = 128, and plain 100 gives
                // 12927 / 255 = 50.
                const int expected = (qAlpha(plain.pixel(x, y)) * colour.alpha() + 127) / 255;
                // One step either way allows for rounding inside the renderer.
                QVERIFY(qAbs(pixel.alpha() - expected) <= 1);
                if (pixel.alpha() >= 64) // colour survives premultiplication round trips
                    QVERIFY(qAbs(pixel.red() - colour.red()) <= 4 &&
                            qAbs(pixel.green() - colour.green()) <= 4 &&
                            qAbs(pixel.blue() - colour.blue()) <= 4);
            }
    }
};

LOREBOOK_TEST_MAIN(TestIconSets)
#include "tst_icon_sets.moc"
