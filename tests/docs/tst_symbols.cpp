// The symbols of a release: read from its optional table, skipped row by row when a row is no
// symbol, none at all for a release without the table, and shared between searches.
#include "CoreTestMain.h"
#include "ReleaseFixtures.h"
#include "ReleaseGenerator.h"
#include "ReleaseSymbols.h"
#include "SymbolShelf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A release of two pages.
QString writeRelease(const QString& folder, const QString& name = QStringLiteral("r.sqlite")) {
    // Node 1 is the page os and node 2 the page os.path; the symbol tests below point at these
    // node numbers and expect describe() to report these names as the page.
    const QString path = folder + QLatin1Char('/') + name;
    writeReleaseRows(path,
                     {{1, std::nullopt, "os", "<p>os</p>"}, {2, 1, "os.path", "<p>paths</p>"}});
    return path;
}

// "name kind node anchor page" per symbol, in the table's order.
QStringList describe(const ReleaseSymbols& symbols) {
    // Fields are joined with '|', so an empty kind or anchor shows as two bars in a row, as in
    // 'os|module|1||os'.
    QStringList rows;
    for (qsizetype index = 0; index < symbols.size(); ++index)
        rows << QStringList{symbols.name(index), symbols.kind(index),
                            QString::number(symbols.node(index)), symbols.anchor(index),
                            symbols.pageName(index)}
                    .join(QLatin1Char('|'));
    return rows;
}

} // namespace

class SymbolsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private Q_SLOTS:
    void readsEverySymbolWithItsPage() {
        const QString release = writeRelease(folder.path());
        // os comes after os.listdir here, so the expected list shows that read() keeps the table's
        // order rather than sorting it; Größe brings in letters outside ASCII.
        ReleaseFixtures::writeSymbols(
            release, {{QStringLiteral("os.listdir"), QStringLiteral("function"), 1,
                       QStringLiteral("os.listdir")},
                      {QStringLiteral("os.path.join"), QStringLiteral("function"), 2,
                       QStringLiteral("join-anchor")},
                      {QStringLiteral("os"), QStringLiteral("module"), 1, QString()},
                      {QStringLiteral("Größe"), QStringLiteral("class"), 2, QStringLiteral("g")}});
        const auto symbols = ReleaseSymbols::read(release);
        QCOMPARE(describe(*symbols),
                 (QStringList{QStringLiteral("os.listdir|function|1|os.listdir|os"),
                              QStringLiteral("os.path.join|function|2|join-anchor|os.path"),
                              QStringLiteral("os|module|1||os"),
                              QStringLiteral("Größe|class|2|g|os.path")}));
        // The copy for matching is folded at the same positions.
        QCOMPARE(symbols->foldedBytes(3), QByteArrayView("größe"));
        // Größe and größe are both 7 bytes in UTF-8, because ö and ß take two bytes each. The
        // equal sizes let an offset found in the folded copy be used on the name unchanged.
        QCOMPARE(symbols->nameBytes(3).size(), symbols->foldedBytes(3).size());
    }

    void aReleaseWithoutTheTableHasNoSymbols_data() {
        QTest::addColumn<QStringList>("statements");
        // The three rows cover a missing table, a table named symbols that lacks the expected
        // columns, and the table with its columns but no rows; each must read as zero symbols.
        QTest::newRow("no table") << QStringList();
        QTest::newRow("a table without the columns")
            << QStringList{QStringLiteral("CREATE TABLE symbols (title TEXT)"),
                           QStringLiteral("INSERT INTO symbols VALUES ('x')")};
        QTest::newRow("an empty table") << ReleaseFixtures::symbolTable();
    }
    void aReleaseWithoutTheTableHasNoSymbols() {
        QFETCH(QStringList, statements);
        QTemporaryDir own;
        const QString release = writeRelease(own.path());
        ReleaseFixtures::writeDatabase(release, statements);
        // read() is dereferenced without a null check, so it is expected to hand back an empty set
        // rather than nothing.
        QCOMPARE(ReleaseSymbols::read(release)->size(), 0);
    }

    void filesThatAreNoReleaseHaveNoSymbolsAndNoError_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a database") << QByteArray("plain text, no SQLite here");
        QTest::newRow("empty file") << QByteArray();
    }
    void filesThatAreNoReleaseHaveNoSymbolsAndNoError() {
        QFETCH(QByteArray, bytes);
        const QString path = folder.filePath(QStringLiteral("broken.sqlite"));
        QFile file(path);
        // Truncate matters because both data rows write the same path in the shared folder;
        // without it, the empty-file row would still hold the text written by the row before.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        QCOMPARE(ReleaseSymbols::read(path)->size(), 0);
        // A path that does not exist goes the same way: no error and zero symbols.
        QCOMPARE(ReleaseSymbols::read(folder.filePath(QStringLiteral("missing.sqlite")))->size(),
                 0);
    }

    void rowsThatAreNoSymbolAreSkipped() {
        QTemporaryDir own;
        const QString release = writeRelease(own.path());
        // This name is one byte past the limit; 'x' is one byte in UTF-8, so characters and bytes
        // count alike here.
        const QString longName(ReleaseSymbols::MaximumNameBytes + 1, QLatin1Char('x'));
        ReleaseFixtures::writeDatabase(
            release,
            QStringList{
                QStringLiteral("CREATE TABLE symbols (name, kind, node, anchor)"),
                QStringLiteral("INSERT INTO symbols VALUES ('good', 'f', 1, 'a')"),
                QStringLiteral("INSERT INTO symbols VALUES (NULL, 'f', 1, '')"),
                QStringLiteral("INSERT INTO symbols VALUES ('', 'f', 1, '')"),
                QStringLiteral("INSERT INTO symbols VALUES (42, 'f', 1, '')"),
                QStringLiteral("INSERT INTO symbols VALUES ('text node', 'f', 'one', '')"),
                QStringLiteral("INSERT INTO symbols VALUES ('nowhere', 'f', 99, '')"),
                QStringLiteral("INSERT INTO symbols VALUES ('blob anchor', 'f', 1, x'00')"),
                QStringLiteral("INSERT INTO symbols VALUES ('%1', 'f', 1, '')").arg(longName),
                QStringLiteral("INSERT INTO symbols VALUES ('no anchor', NULL, 2, NULL)")});
        // Each rejected row has exactly one defect: a NULL, empty or integer name, a text node, a
        // node with no page (99), a blob anchor, or an over-long name. The last row shows that a
        // NULL kind and a NULL anchor are kept and read back as empty.
        QCOMPARE(describe(*ReleaseSymbols::read(release)),
                 (QStringList{QStringLiteral("good|f|1|a|os"),
                              QStringLiteral("no anchor||2||os.path")}));
    }

    void memoryBesideTheTextStaysSmall() {
        ReleaseSymbols symbols;
        // Every anchor equals its name, and the node is index % 50, so nodes stay within 0..49
        // whatever the loop count.
        for (int index = 0; index < 10000; ++index)
            QVERIFY(symbols.add(QStringLiteral("module%1.function_name_%1").arg(index),
                                QStringLiteral("function"), index % 50,
                                QStringLiteral("module%1.function_name_%1").arg(index)));
        symbols.squeeze();
        // Offsets, letters, node, kind and the anchor's offset: the anchor that is the name
        // itself is not held again.
        QVERIFY2(symbols.bytesBesideText() / 10000 <= 40,
                 qPrintable(QString::number(symbols.bytesBesideText())));
    }

    void theShelfSharesSymbolsUntilTheFileChanges() {
        QTemporaryDir own;
        const QString release = writeRelease(own.path());
        ReleaseFixtures::writeSymbols(release, {{QStringLiteral("a"), QStringLiteral("f"), 1}});
        SymbolShelf shelf;
        const auto first = shelf.open(release);
        // The same pointer comes back, not just an equal copy, as long as the file is unchanged.
        QCOMPARE(shelf.open(release), first);
        QCOMPARE(first->size(), 1);

        // This write adds a row to the table rather than replacing it, which is why the reopened
        // set holds 2 symbols.
        ReleaseFixtures::writeSymbols(release, {{QStringLiteral("b"), QStringLiteral("f"), 2}});
        const auto changed = shelf.open(release);
        QVERIFY(changed != first);
        QCOMPARE(changed->size(), 2);
    }
};

LOREBOOK_CORE_TEST_MAIN(SymbolsTest)
#include "tst_symbols.moc"
