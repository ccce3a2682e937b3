/*
 * Tests the parsing of an update feed, an XML list of Application entries, against this
 * application's name and the Linux element names. The readsTheMatchingEntry rows feed whole texts
 * to matchingFeedEntries. Each row expects no answer (−1), an empty list, or some number of
 * matches whose last entry, formatted by versionText, gives the version, changes, address and
 * checksum. A separate test checks that matches keep document order. The leadingInteger rows pin
 * down how element text becomes a number, including truncation, exponents and clamping at the
 * qint64 limits.
 */
#include "TestMain.h"
#include "VersionFeed.h"

#include <limits>

namespace {

// The application name entries are matched against; the "another letter case" row expects the
// match to ignore case.
const QString appName = QStringLiteral("Tesselware Documentation Viewer");
// The element names read for this platform's download address and checksum; the row with OSX and
// Windows elements expects all other names to be ignored.
const FeedPlatform linuxNames{QLatin1StringView("LinuxDownload"), QLatin1StringView("LinuxSHA256")};

// Wraps entries in an XML declaration and an Applications root; the "root's name is not checked"
// row shows the root element is only a container here.
QByteArray feed(const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Applications>\n" + entries +
           "\n</Applications>\n";
}

// Builds one Application element with the name put into the attribute as is, so names used here
// hold no quotes or ampersands.
QByteArray entry(const QByteArray& name, const QByteArray& elements) {
    return "<Application AppName=\"" + name + "\">" + elements + "</Application>";
}

// Sets major 1, minor 2, bug 3; with no build element the expected text is "1.2.3 (BUILD 0)".
const QByteArray versions123 = "<CurrentMajorVersion>1</CurrentMajorVersion>"
                               "<CurrentMinorVersion>2</CurrentMinorVersion>"
                               "<CurrentBugVersion>3</CurrentBugVersion>";

} // namespace

class VersionFeedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every row lists expected values for the last matching entry, with empty strings where the
    // entry has no such element.
    void readsTheMatchingEntry_data() {
        QTest::addColumn<QByteArray>("text");
        // -1 matches: no answer (not XML). Otherwise the number of matching entries and the
        // state after the last of them.
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("sha256");

        const QByteArray linuxAddress =
            "<LinuxDownload>https://example.test/installer/Lorebook-1.2.3.deb</LinuxDownload>";
        const QString address = QStringLiteral("https://example.test/installer/Lorebook-1.2.3.deb");
        const QString notes = QStringLiteral("Faster search.");

        // The checksum " abcd " is expected trimmed to "abcd".
        QTest::newRow("whole entry")
            << feed(entry("Tesselware Documentation Viewer",
                          versions123 +
                              "<CurrentBuildVersion>16</CurrentBuildVersion>"
                              "<Changes>Faster search.</Changes>" +
                              linuxAddress + "<LinuxSHA256> abcd </LinuxSHA256>"))
            << 1 << "1.2.3 (BUILD 16)" << notes << address << "abcd";
        // Element order inside an entry does not matter, and a missing checksum element reads as
        // empty.
        QTest::newRow("build before the version elements")
            << feed(entry("Tesselware Documentation Viewer",
                          "<Changes>Faster search.</Changes>" + linuxAddress +
                              "<CurrentBuildVersion>16</CurrentBuildVersion>" + versions123))
            << 1 << "1.2.3 (BUILD 16)" << notes << address << "";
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
        // The build number goes through leadingInteger, so 16.9 truncates to 16 as in the
        // "fraction dropped" row.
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
        QTest::newRow("a later element replaces an earlier one")
            << feed(entry(appName.toUtf8(), "<CurrentBuildVersion>15</CurrentBuildVersion>"
                                            "<CurrentBuildVersion>17</CurrentBuildVersion>"))
            << 1 << "0.0.0 (BUILD 17)"
            << ""
            << ""
            << "";
        // The second matching entry sets only the build number, yet its expected state keeps
        // 1.2.3, the changes and the address from the first; the other application's entry is not
        // counted, giving 2 matches.
        QTest::newRow("values carry over to the next matching entry")
            << feed(entry(appName.toUtf8(),
                          versions123 + "<Changes>Faster search.</Changes>" + linuxAddress) +
                    entry("Someone Else", "<CurrentBuildVersion>99</CurrentBuildVersion>") +
                    entry(appName.toUtf8(), "<CurrentBuildVersion>16</CurrentBuildVersion>"))
            << 2 << "1.2.3 (BUILD 16)" << notes << address << "";
        // An empty element still replaces an earlier value: <Changes/> turns "old" into "", and an
        // empty build element turns 16 into 0.
        QTest::newRow("empty elements read as empty and 0")
            << feed(entry(appName.toUtf8(), "<CurrentBuildVersion>16</CurrentBuildVersion>"
                                            "<Changes>old</Changes><Changes/>"
                                            "<CurrentBuildVersion></CurrentBuildVersion>"))
            << 1 << "0.0.0 (BUILD 0)"
            << ""
            << ""
            << "";
        // Only text at the start of the element is read, so a leading <b> child makes the whole
        // value empty and the trailing " words" is not used.
        QTest::newRow("a first child that is no text reads as empty")
            << feed(entry(appName.toUtf8(), "<Changes><b>bold</b> words</Changes>")) << 1
            << "0.0.0 (BUILD 0)"
            << ""
            << ""
            << "";
        // CDATA content comes back literally, markup and ampersand included.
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
        // Newlines and indentation around the address are trimmed away.
        QTest::newRow("an address over several lines")
            << feed(entry(appName.toUtf8(),
                          "<LinuxDownload>\n    " + address.toUtf8() + "\n  </LinuxDownload>"))
            << 1 << "0.0.0 (BUILD 0)"
            << "" << address << "";
        // A body that is not well-formed XML yields no answer at all (std::nullopt), which −1
        // stands for.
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
        // Well-formed XML without Application entries yields an empty list rather than no answer,
        // so an unrelated page reads as "no matches" and not as a parse failure.
        QTest::newRow("an error page that happens to be XML")
            << QByteArray("<html><body>Not Found</body></html>") << 0 << ""
            << ""
            << ""
            << "";
    }
    // Checks nullopt first for −1 rows, then the match count, and compares fields only when at
    // least one entry matched.
    void readsTheMatchingEntry() {
        QFETCH(QByteArray, text);
        QFETCH(int, matches);
        QFETCH(QString, version);
        QFETCH(QString, changes);
        QFETCH(QString, address);
        QFETCH(QString, sha256);

        const std::optional<QList<FeedEntry>> entries =
            matchingFeedEntries(text, appName, linuxNames);
        if (matches < 0) {
            QVERIFY(!entries);
            return;
        }
        QVERIFY(entries);
        QCOMPARE(entries->size(), matches);
        if (matches == 0)
            return;
        // Only the last entry is compared, which is where carried-over values show in multi-match
        // rows.
        const FeedEntry& last = entries->last();
        QCOMPARE(
            versionText(last.majorVersion, last.minorVersion, last.bugVersion, last.buildVersion),
            version);
        QCOMPARE(last.changes, changes);
        QCOMPARE(last.downloadAddress, address);
        QCOMPARE(last.downloadSha256, sha256);
    }

    // Two entries for the same application must both be returned, in feed order, with their own
    // build numbers.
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

    // Each row maps a text to the integer leadingInteger should read from its start.
    void leadingInteger_data() {
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        constexpr qint64 smallest = std::numeric_limits<qint64>::min();
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("whole number") << "16" << qint64(16);
        QTest::newRow("fraction dropped") << "16.9" << qint64(16);
        // Truncation goes toward zero, so −3.7 gives −3, not −4.
        QTest::newRow("negative truncates toward zero") << "-3.7" << qint64(-3);
        QTest::newRow("plus sign") << "+7" << qint64(7);
        QTest::newRow("blanks around") << "\n  12 \n" << qint64(12);
        QTest::newRow("trailing words") << "15 (beta)" << qint64(15);
        QTest::newRow("exponent") << "1e3" << qint64(1000);
        // An "e" with no exponent digits is ignored and the number before it stands.
        QTest::newRow("exponent without digits") << "16e" << qint64(16);
        QTest::newRow("no number") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("fraction only") << ".5" << qint64(0);
        // Only decimal is read: "0x10" gives the leading 0 and stops at the x.
        QTest::newRow("hex is not read") << "0x10" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << largest;
        QTest::newRow("smallest") << "-9223372036854775808" << smallest;
        // Out-of-range values clamp to the qint64 limits instead of wrapping.
        QTest::newRow("too large") << "99999999999999999999" << largest;
        QTest::newRow("too small") << "-99999999999999999999" << smallest;
        // An exponent past the range clamps too, while 1e-400 underflows to 0.
        QTest::newRow("huge exponent") << "1e400" << largest;
        QTest::newRow("tiny exponent") << "1e-400" << qint64(0);
    }
    void leadingInteger() {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        // The :: prefix selects the free function, which the slot of the same name would otherwise
        // hide.
        QCOMPARE(::leadingInteger(text), value);
    }
};

// Runs VersionFeedTest through the macro from TestMain.h; the moc include below is needed because
// this Q_OBJECT class is declared in a .cpp file.
LOREBOOK_TEST_MAIN(VersionFeedTest)
#include "tst_versionfeed.moc"
