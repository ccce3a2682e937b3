/*
 * Tests the parts of the updater that need no network and no window. These are reading the
 * applications feed into entries, taking the leading integer of a version element, filling
 * placeholders in the window texts, fitting the logo into its panel, naming the saved installer
 * and comparing its checksum. Each slot calls one free function or static member directly, with
 * rows from its _data slot, so a failing row names its case. The helpers feed() and entry() wrap
 * element strings in feed markup, so rows can leave out, repeat or reorder elements freely.
 */
#include "InstallerFile.h"
#include "LogoFit.h"
#include "TestMain.h"
#include "UpdaterTexts.h"
#include "VersionFeed.h"

#include <QCryptographicHash>

#include <limits>

namespace {

const QString appName = QStringLiteral("Tesselware Documentation Viewer");
// The element names read for this platform's download address and its checksum. Rows holding OSX
// or Windows elements show that other platforms' names are passed over.
const FeedPlatform linuxNames{QLatin1StringView("LinuxDownload"), QLatin1StringView("LinuxSHA256")};

// Entries are pasted in as raw bytes, with no escaping, so a row can hand in malformed or unusual
// markup exactly as written.
QByteArray feed(const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Applications>\n" + entries +
           "\n</Applications>\n";
}

QByteArray entry(const QByteArray& name, const QByteArray& elements) {
    return "<Application AppName=\"" + name + "\">" + elements + "</Application>";
}

// There is no CurrentBuildVersion here, so a row built only from this reads build 0, as in "the
// root's name is not checked".
const QByteArray versions123 = "<CurrentMajorVersion>1</CurrentMajorVersion>"
                               "<CurrentMinorVersion>2</CurrentMinorVersion>"
                               "<CurrentBugVersion>3</CurrentBugVersion>";

} // namespace

class UpdaterCoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheMatchingEntry_data() {
        QTest::addColumn<QByteArray>("text");
        // -1 matches: no answer (not XML). Otherwise the number of matching entries and the
        // state after the last of them.
        QTest::addColumn<int>("matches");
        // Expected text as versionText formats the last matching entry; a field whose element is
        // absent reads 0, so an entry with no version elements reads 0.0.0 (BUILD 0).
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("sha256");

        const QByteArray linuxAddress =
            "<LinuxDownload>https://example.test/installer/Lorebook-1.2.3.deb</LinuxDownload>";
        const QString address = QStringLiteral("https://example.test/installer/Lorebook-1.2.3.deb");
        const QString notes = QStringLiteral("Faster search.");

        // Blanks around the checksum are trimmed: " abcd " is expected back as "abcd".
        QTest::newRow("whole entry")
            << feed(entry("Tesselware Documentation Viewer",
                          versions123 +
                              "<CurrentBuildVersion>16</CurrentBuildVersion>"
                              "<Changes>Faster search.</Changes>" +
                              linuxAddress + "<LinuxSHA256> abcd </LinuxSHA256>"))
            << 1 << "1.2.3 (BUILD 16)" << notes << address << "abcd";
        QTest::newRow("build before the version elements")
            << feed(entry("Tesselware Documentation Viewer",
                          "<Changes>Faster search.</Changes>" + linuxAddress +
                              "<CurrentBuildVersion>16</CurrentBuildVersion>" + versions123))
            << 1 << "1.2.3 (BUILD 16)" << notes << address << "";
        // The AppName attribute and, in the next row, the element names are both compared without
        // regard to letter case.
        QTest::newRow("application name in another letter case")
            << feed(entry("TESSELWARE documentation VIEWER",
                          "<CurrentBuildVersion>16</CurrentBuildVersion>"))
            << 1 << "0.0.0 (BUILD 16)"
            << ""
            << ""
            << "";
        QTest::newRow("element names in another letter case")
            << feed(entry(appName.toUtf8(), "<currentbuildversion>16</currentbuildversion>")) << 1
            << "0.0.0 (BUILD 16)"
            << ""
            << ""
            << "";
        QTest::newRow("the root's name is not checked")
            << "<whatever>" + entry(appName.toUtf8(), versions123) + "</whatever>" << 1
            << "1.2.3 (BUILD 0)"
            << ""
            << ""
            << "";
        QTest::newRow("only other applications")
            << feed(
                   entry("Tesselware Icon Studio", "<CurrentBuildVersion>99</CurrentBuildVersion>"))
            << 0 << ""
            << ""
            << ""
            << "";
        QTest::newRow("16.9 reads 16")
            << feed(entry(appName.toUtf8(), "<CurrentBuildVersion>16.9</CurrentBuildVersion>")) << 1
            << "0.0.0 (BUILD 16)"
            << ""
            << ""
            << "";
        QTest::newRow("text without a number reads 0")
            << feed(entry(appName.toUtf8(), "<CurrentBuildVersion>abc</CurrentBuildVersion>")) << 1
            << "0.0.0 (BUILD 0)"
            << ""
            << ""
            << "";
        // When an element repeats, the value read last wins: 15 is replaced by 17.
        QTest::newRow("a later element replaces an earlier one")
            << feed(entry(appName.toUtf8(), "<CurrentBuildVersion>15</CurrentBuildVersion>"
                                            "<CurrentBuildVersion>17</CurrentBuildVersion>"))
            << 1 << "0.0.0 (BUILD 17)"
            << ""
            << ""
            << "";
        // Values are not reset between matching entries. The second match holds only build 16, yet
        // it keeps version 1.2.3, the changes and the address from the first. The entry for
        // another application in between is skipped and counted in neither.
        QTest::newRow("values carry over to the next matching entry")
            << feed(entry(appName.toUtf8(),
                          versions123 + "<Changes>Faster search.</Changes>" + linuxAddress) +
                    entry("Someone Else", "<CurrentBuildVersion>99</CurrentBuildVersion>") +
                    entry(appName.toUtf8(), "<CurrentBuildVersion>16</CurrentBuildVersion>"))
            << 2 << "1.2.3 (BUILD 16)" << notes << address << "";
        // An empty element, whether written as <Changes/> or as an open and close pair, overwrites
        // an earlier value. Here Changes goes from "old" to empty and the build goes from 16 to 0.
        QTest::newRow("empty elements read as empty and 0")
            << feed(entry(appName.toUtf8(), "<CurrentBuildVersion>16</CurrentBuildVersion>"
                                            "<Changes>old</Changes><Changes/>"
                                            "<CurrentBuildVersion></CurrentBuildVersion>"))
            << 1 << "0.0.0 (BUILD 0)"
            << ""
            << ""
            << "";
        // Only a leading text child counts. The <b> element comes first, so the changes read as
        // empty and the trailing " words" are dropped.
        QTest::newRow("a first child that is no text reads as empty")
            << feed(entry(appName.toUtf8(), "<Changes><b>bold</b> words</Changes>")) << 1
            << "0.0.0 (BUILD 0)"
            << ""
            << ""
            << "";
        // CDATA content is taken verbatim, with its markup and ampersand kept.
        QTest::newRow("CDATA and escaped text")
            << feed(entry(appName.toUtf8(), "<Changes><![CDATA[<b>1 & 2</b>]]></Changes>")) << 1
            << "0.0.0 (BUILD 0)"
            << "<b>1 & 2</b>"
            << ""
            << "";
        QTest::newRow("other platforms' addresses are not this platform's")
            << feed(entry(appName.toUtf8(),
                          "<CurrentBuildVersion>16</CurrentBuildVersion>"
                          "<OSXDownload>https://example.test/Lorebook.dmg</OSXDownload>"
                          "<WinDownload64>https://example.test/Lorebook.exe</WinDownload64>"
                          "<OSXSHA256>00</OSXSHA256>"))
            << 1 << "0.0.0 (BUILD 16)"
            << ""
            << ""
            << "";
        // The newline and indentation around the address are trimmed away.
        QTest::newRow("an address over several lines")
            << feed(entry(appName.toUtf8(),
                          "<LinuxDownload>\n    " + address.toUtf8() + "\n  </LinuxDownload>"))
            << 1 << "0.0.0 (BUILD 0)"
            << "" << address << "";
        // A feed is a few dozen elements; text with far more markup is not read at all.
        const auto withTags = [](qsizetype tags) {
            const QByteArray build = "<CurrentBuildVersion>16</CurrentBuildVersion>";
            // Counts every '<' of the smallest feed, including the XML declaration and the closing
            // tags. The <x/> padding then brings the whole text to exactly `tags` tags: at 16384
            // it is still read, and at one more no result comes back.
            const qsizetype own = feed(entry(appName.toUtf8(), build)).count('<');
            return feed(entry(appName.toUtf8(), build + QByteArray("<x/>").repeated(tags - own)));
        };
        QTest::newRow("as many tags as a feed may hold")
            << withTags(16 * 1024) << 1 << "0.0.0 (BUILD 16)"
            << ""
            << ""
            << "";
        QTest::newRow("more tags than any feed") << withTags(16 * 1024 + 1) << -1 << ""
                                                 << ""
                                                 << ""
                                                 << "";
        // An unclosed element, an empty body and plain text all give no result (-1). A caller can
        // tell these apart from a well-formed answer that has no match.
        QTest::newRow("unclosed element")
            << QByteArray("<Applications><Application AppName=\"x\">") << -1 << ""
            << ""
            << ""
            << "";
        QTest::newRow("empty body") << QByteArray() << -1 << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("plain text") << QByteArray("Service Unavailable") << -1 << ""
                                    << ""
                                    << ""
                                    << "";
        // Well-formed XML that holds no matching Application gives an empty list (0), not a
        // failure.
        QTest::newRow("an error page that happens to be XML")
            << QByteArray("<html><body>Not Found</body></html>") << 0 << ""
            << ""
            << ""
            << "";
    }
    void readsTheMatchingEntry() {
        QFETCH(QByteArray, text);
        QFETCH(int, matches);
        QFETCH(QString, version);
        QFETCH(QString, changes);
        QFETCH(QString, address);
        QFETCH(QString, sha256);

        const std::optional<QList<FeedEntry>> entries =
            matchingFeedEntries(text, appName, linuxNames);
        // std::nullopt means the text was not read as a feed at all; an empty list means it was
        // read but matched nothing.
        if (matches < 0) {
            QVERIFY(!entries);
            return;
        }
        QVERIFY(entries);
        QCOMPARE(entries->size(), matches);
        if (matches == 0)
            return;
        // Only the last entry is compared, because each row gives the state after the last match.
        const FeedEntry& last = entries->last();
        QCOMPARE(
            versionText(last.majorVersion, last.minorVersion, last.bugVersion, last.buildVersion),
            version);
        QCOMPARE(last.changes, changes);
        QCOMPARE(last.downloadAddress, address);
        QCOMPARE(last.downloadSha256, sha256);
    }

    // Every matching entry comes back as its own item, in document order, not merged into one.
    void eachMatchingEntryIsReportedInOrder() {
        const auto entries = matchingFeedEntries(
            feed(entry(appName.toUtf8(), "<CurrentBuildVersion>14</CurrentBuildVersion>") +
                 entry(appName.toUtf8(), "<CurrentBuildVersion>16</CurrentBuildVersion>")),
            appName, linuxNames);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 2);
        QCOMPARE(entries->at(0).buildVersion, 14);
        QCOMPARE(entries->at(1).buildVersion, 16);
    }

    // The expected values follow a few rules. Blanks around the number and words after it are
    // ignored. Any exponent is applied before the fraction is dropped toward zero, so 2.5e0 gives
    // 2 and -3.7 gives -3. Values beyond the qint64 range clamp to its bounds, so 1e400 gives the
    // largest and 1e-400 gives 0. No leading digit, a lone sign or hex all read 0.
    void leadingInteger_data() {
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        constexpr qint64 smallest = std::numeric_limits<qint64>::min();
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("whole number") << "16" << qint64(16);
        QTest::newRow("fraction dropped") << "16.9" << qint64(16);
        QTest::newRow("negative truncates toward zero") << "-3.7" << qint64(-3);
        QTest::newRow("plus sign") << "+7" << qint64(7);
        QTest::newRow("blanks around") << "\n  12 \n" << qint64(12);
        QTest::newRow("trailing words") << "15 (beta)" << qint64(15);
        QTest::newRow("exponent") << "1e3" << qint64(1000);
        QTest::newRow("fraction with an exponent of 0") << "2.5e0" << qint64(2);
        QTest::newRow("exponent without digits") << "16e" << qint64(16);
        QTest::newRow("no number") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("fraction only") << ".5" << qint64(0);
        QTest::newRow("hex is not read") << "0x10" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << largest;
        QTest::newRow("smallest") << "-9223372036854775808" << smallest;
        QTest::newRow("one past the largest") << "9223372036854775808" << largest;
        QTest::newRow("too large") << "99999999999999999999" << largest;
        QTest::newRow("too small") << "-99999999999999999999" << smallest;
        QTest::newRow("huge exponent") << "1e400" << largest;
        QTest::newRow("tiny exponent") << "1e-400" << qint64(0);
    }
    void leadingInteger() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        // Qualified with :: to reach the global function, which this slot's own name would
        // otherwise hide.
        QCOMPARE(::leadingInteger(text), value);
    }

    void placeholdersAreReplacedAtTheirFirstOccurrenceOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("once") << "%AppName% will quit."
                              << "Lorebook will quit.";
        // Only the first %AppName% is filled; the second stays exactly as written.
        QTest::newRow("twice") << "%AppName% and %AppName%"
                               << "Lorebook and %AppName%";
        QTest::newRow("absent") << "Nothing to fill."
                                << "Nothing to fill.";
    }
    void placeholdersAreReplacedAtTheirFirstOccurrenceOnly() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(UpdaterTexts::replaceFirst(text, u"%AppName%", QStringLiteral("Lorebook")),
                 result);
    }

    // The inserted value itself holds the placeholder. The result shows it is not filled again,
    // and the original second %version% is left alone as well.
    void aValueHoldingThePlaceholderIsNotFilledAgain() {
        QCOMPARE(UpdaterTexts::replaceFirst(QStringLiteral("%version% (%version%)"), u"%version%",
                                            QStringLiteral("%version%!")),
                 QStringLiteral("%version%! (%version%)"));
    }

    // These defaults carry the %version% and %AppName% placeholders that replaceFirst fills. The
    // window shows the texts only after they are filled.
    void theWindowTextsHaveTheirDefaults() {
        QCOMPARE(UpdaterTexts::kYourVersion(), QStringLiteral("Your Version: %version%"));
        QCOMPARE(UpdaterTexts::kQuitUpdate(),
                 QStringLiteral("%AppName% will quit and open the update package when the "
                                "download is complete."));
        QCOMPARE(UpdaterTexts::kDownloadError(), QStringLiteral("Error locating download file."));
    }

    void logoFitsItsCanvasLessTheMargins_data() {
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QSizeF>("logo");
        QTest::addColumn<QRectF>("drawn");
        // The margin is 20 on each side, so the room is 195 by 62. The scale is the smaller of
        // 195/780 = 0.25 and 62/120, so the logo is drawn 195 by 30. It is centred at x =
        // (235-195)/2 = 20 and y = (102-30)/2 = 36.
        QTest::newRow("wide logo: width decides")
            << QSizeF(235, 102) << QSizeF(780, 120) << QRectF(20, 36, 195, 30);
        // The scale is the smaller of 195/62 and 62/124 = 0.5, so the logo is drawn 31 by 62 at x
        // = (235-31)/2 = 102 and y = 20.
        QTest::newRow("tall logo: height decides")
            << QSizeF(235, 102) << QSizeF(62, 124) << QRectF(102, 20, 31, 62);
        // Fitting enlarges as well as shrinks: 10 by 10 is scaled by 10 to fill the 100 by 100
        // inside the margins.
        QTest::newRow("small logo grows")
            << QSizeF(140, 140) << QSizeF(10, 10) << QRectF(20, 20, 100, 100);
        // The room inside the margins is 0 wide here, so the logo keeps its 10 by 10 size and is
        // centred at x = (40-10)/2 = 15 and y = (100-10)/2 = 45.
        QTest::newRow("no room inside the margins: own size, centred")
            << QSizeF(40, 100) << QSizeF(10, 10) << QRectF(15, 45, 10, 10);
        // A logo with no size draws nothing, which is a null rectangle rather than one placed at
        // the centre.
        QTest::newRow("empty logo") << QSizeF(235, 102) << QSizeF(0, 0) << QRectF();
    }
    void logoFitsItsCanvasLessTheMargins() {
        QFETCH(QSizeF, canvas);
        QFETCH(QSizeF, logo);
        QFETCH(QRectF, drawn);
        QCOMPARE(fittedLogoRect(canvas, logo), drawn);
    }

    void installerNames_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("useActualFilename");
        QTest::addColumn<QString>("name");
        // The fallback is used when the address's own name is not wanted, or when the last path
        // segment is empty, is "..", or starts with a dot.
        const QString fallback = QStringLiteral("MacInstaller.dmg");
        QTest::newRow("the address's own name")
            << "https://example.test/installer/App-2.1.dmg" << true << "App-2.1.dmg";
        QTest::newRow("not wanted")
            << "https://example.test/installer/App-2.1.dmg" << false << fallback;
        // The query is dropped, so only the last path segment becomes the name.
        QTest::newRow("query left out")
            << "https://example.test/installer/App-2.1.deb?token=1" << true << "App-2.1.deb";
        // Percent-encoding is kept as written, not decoded, so the name holds no real slash.
        QTest::newRow("encoded slash stays in the name")
            << "https://example.test/installer/a%2F..%2Fb.deb" << true << "a%2F..%2Fb.deb";
        QTest::newRow("path ends in a slash")
            << "https://example.test/installer/" << true << fallback;
        QTest::newRow("dot dot") << "https://example.test/installer/.." << true << fallback;
        QTest::newRow("hidden name") << "https://example.test/.profile" << true << fallback;
    }
    void installerNames() {
        QFETCH(QString, address);
        QFETCH(bool, useActualFilename);
        QFETCH(QString, name);
        QCOMPARE(InstallerFile::fileName(address, useActualFilename), name);
    }

    void installerChecksum() {
        const QByteArray digest =
            QCryptographicHash::hash("installer bytes", QCryptographicHash::Sha256);
        const QString hex = QString::fromLatin1(digest.toHex());

        QVERIFY(InstallerFile::digestMatches(digest, hex));
        // Letter case and the blanks around the expected hex are ignored.
        QVERIFY(InstallerFile::digestMatches(digest, QStringLiteral(" ") + hex.toUpper() +
                                                         QStringLiteral("\n")));
        QString otherHex = hex;
        // Changes the first hex digit to one that surely differs from it: '0' becomes '1' and
        // anything else becomes '0'.
        otherHex[0] = hex[0] == u'0' ? u'1' : u'0';
        QVERIFY(!InstallerFile::digestMatches(digest, otherHex));
        // The first half of the right hex, 32 of its 64 digits, must not match as a prefix.
        QVERIFY(!InstallerFile::digestMatches(digest, hex.left(32)));
        // No digest taken (nothing was written) matches nothing, not even an empty one.
        QVERIFY(!InstallerFile::digestMatches(QByteArray(), QString()));
    }
};

LOREBOOK_TEST_MAIN(UpdaterCoreTest)
#include "tst_updatercore.moc"
