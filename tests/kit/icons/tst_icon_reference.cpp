// The icons as drawn here against an independent rasteriser, librsvg's rsvg-convert: a wrong
// view box mapping, a lost path or a fill rule gone astray shows up as a large alpha difference.
#include "TestMain.h"

#include "TesselFontAwesome.h"
#include "TesselMaterialIcons.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The mean per-pixel difference of opacity, as a fraction of full opacity.
double meanAlphaDifference(const QImage& a, const QImage& b) {
    // Sums the absolute alpha differences pixel by pixel; both images must have the same size,
    // which the caller checks first.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
    // Dividing by 255 times the pixel count scales the result to 0..1: one pixel fully opaque in
    // one image and clear in the other, in a 24 x 24 pair, gives 1/576, about 0.0017.
    return sum / (255.0 * a.width() * a.height());
}

} // namespace

class TestIconReference : public QObject {
    Q_OBJECT

    QString converter;
    // Scratch folder reused by every reference call; it and its files are removed when the test
    // object is destroyed.
    QTemporaryDir folder;

    // Rasterises svg to a size x size PNG with rsvg-convert and loads it; a failed write, a run
    // over 30 seconds or a non-zero exit gives a null image, which the test reports.
    QImage reference(const QString& svg, int size) {
        const QString input = folder.filePath(QStringLiteral("icon.svg"));
        const QString output = folder.filePath(QStringLiteral("icon.png"));
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(svg.toUtf8());
        file.close();
        QProcess process;
        process.start(converter, {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"),
                                  QString::number(size), QStringLiteral("-f"),
                                  QStringLiteral("png"), QStringLiteral("-o"), output, input});
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return {};
        return QImage(output);
    }

private Q_SLOTS:
    void initTestCase() {
        // A failure here stops the whole test case, so every row needs rsvg-convert on the path.
        converter = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        QVERIFY2(!converter.isEmpty(), "rsvg-convert (package librsvg2-bin) is needed");
        QVERIFY(folder.isValid());
    }

    void matchesAnIndependentRasteriser_data() {
        QTest::addColumn<QString>("svg");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");

        // The rows take their SVG text straight from the parsed icon documents: the solid family
        // for Font Awesome and the action category for Material.
        const auto& fontAwesome = TesselFontAwesome::instance()->icons()["solid"];
        const auto& material = TesselMaterialIcons::instance()->icons()["action"];
        for (const int size : {24, 64}) {
            for (const char* name : {"folder", "cube", "magnifying-glass"})
                QTest::addRow("font awesome %s %d", name, size)
                    << QString::fromStdString(fontAwesome[name].get<std::string>())
                    << QStringLiteral("fontawesome") << QString::fromLatin1(name) << size;
            for (const char* name : {"settings", "print"})
                QTest::addRow("material %s %d", name, size)
                    << QString::fromStdString(
                           material[name]["materialicons"]["24px"].get<std::string>())
                    << QStringLiteral("material") << QString::fromLatin1(name) << size;
        }
    }
    void matchesAnIndependentRasteriser() {
        QFETCH(QString, svg);
        QFETCH(QString, set);
        QFETCH(QString, name);
        QFETCH(int, size);

        // std::nullopt asks for the untinted icon.
        const QImage ours =
            set == QLatin1String("material")
                ? TesselMaterialIcons::Render(TesselMaterialIcons::IconCategories::action,
                                              TesselMaterialIcons::IconTypes::materialicons, name,
                                              std::nullopt, size, size)
                : TesselFontAwesome::Render(TesselFontAwesome::IconTypes::solid, name, std::nullopt,
                                            size, size);
        const QImage theirs = reference(svg, size);
        QVERIFY2(!theirs.isNull(), "rsvg-convert gave no picture");
        QCOMPARE(ours.size(), QSize(size, size));
        QCOMPARE(theirs.size(), QSize(size, size));

        const double difference = meanAlphaDifference(ours, theirs);
        // A 2% mean difference allows for anti-aliasing that differs between the two rasterisers.
        QVERIFY2(difference <= 0.02,
                 qPrintable(QStringLiteral("mean alpha difference %1").arg(difference)));
        // Not a pair of empty pictures: the glyph covers a good part of its square.
        double coverage = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                coverage += qAlpha(ours.pixel(x, y)) / 255.0;
        // At 24 pixels this means more than 115 pixels' worth of full opacity.
        QVERIFY(coverage / (size * size) > 0.2);
    }
};

LOREBOOK_TEST_MAIN(TestIconReference)
#include "tst_icon_reference.moc"
