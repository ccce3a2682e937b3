// What the program carries compiled in: the web libraries exactly as published, their
// licences, and the bundle pictures.
#include "TestMain.h"

#include "BundlePictures.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Reads a compiled-in resource whole and gives an empty array when it cannot be opened, so a
// missing file fails the non-empty check with its path instead of as a hash mismatch.
QByteArray resource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBundleResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The SHA-256 of each file as published in its npm package.
    void webLibrariesAreThePublishedFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("sha256");
        // Each row pairs a resource path with its expected digest in lower-case hex, the form
        // toHex produces.
        QTest::newRow("bootstrap 5.3.3 dist/css/bootstrap.min.css")
            << QStringLiteral(":/web/bootstrap.min.css")
            << QByteArray("3c8f27e6009ccfd710a905e6dcf12d0ee3c6f2ac7da05b0572d3e0d12e736fc8");
        QTest::newRow("mark.js 8.11.1 dist/mark.js")
            << QStringLiteral(":/web/mark.js")
            << QByteArray("2f257849e20bc385cdf0f59a03276a3abf290a9bfd45565b546c211ab727c7ee");
    }
    void webLibrariesAreThePublishedFiles() {
        QFETCH(QString, path);
        QFETCH(QByteArray, sha256);
        const QByteArray content = resource(path);
        QVERIFY2(!content.isEmpty(), qPrintable(path));
        // Hashing the exact bytes means that any edit or re-minification of a library fails here.
        QCOMPARE(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex(), sha256);
    }

    void licencesTravelWithThem() {
        // Substring checks: each licence file must exist and name its licence.
        QVERIFY(resource(QStringLiteral(":/web/bootstrap.LICENSE.txt")).contains("MIT License"));
        QVERIFY(resource(QStringLiteral(":/web/mark.js.LICENSE.txt")).contains("MIT License"));
    }

    void bundlePictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("logo") << QStringLiteral("long") << QSize(660, 200);
        // The lookup takes names with or without a file extension, and each row gives the pixel
        // size expected.
        QTest::newRow("about background, named with extension")
            << QStringLiteral("v4_bg.png") << QSize(992, 544);
        QTest::newRow("tool-chain badge") << QStringLiteral("tkb_long") << QSize(310, 120);
    }
    void bundlePictures() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QImage picture = BundlePictures::picture(name);
        QCOMPARE(picture.size(), size);
        // Loaded once: a second request hands out the same pixels without reading again.
        QCOMPARE(BundlePictures::picture(name).constBits(), picture.constBits());
    }

    void unknownPictureIsNull() {
        // An unknown name yields a null image rather than an error.
        QVERIFY(BundlePictures::picture(QStringLiteral("no-such-picture")).isNull());
    }
};

LOREBOOK_TEST_MAIN(TestBundleResources)
#include "tst_bundle_resources.moc"
