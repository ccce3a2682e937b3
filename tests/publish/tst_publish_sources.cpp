#include "PictureEmbedder.h"
#include "PublishFixtures.h"
#include "ReleaseImport.h"
#include "SourceFile.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

using namespace PublishFixtures;

namespace {

const QByteArray pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const QByteArray secretBytes("\x89PNG\r\n\x1a\nSECRET", 14);

QString allContent(const QString& release) {
    QString all;
    for (const ReleaseRow& row : readRows(release))
        all += row.content;
    return all;
}

} // namespace

// What the importer reads, and what it refuses to read: nothing outside the documentation
// folder gets into a release, and nothing is left out without a word.
class TestPublishSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        mDir.emplace();
        QVERIFY(mDir->isValid());
        mDocs = mDir->filePath(QStringLiteral("docs"));
        writeFile(mDocs, QStringLiteral("index.md"), "# Home\n");
    }

    void linksOutOfTheFolderAreNotFollowed() {
        writeFile(mDir->path(), QStringLiteral("outside/secret.html"), "<h1>Secret</h1>");
        writeFile(mDir->path(), QStringLiteral("outside/more/notes.md"), "# Notes\n");
        QVERIFY(QFile::link(mDir->filePath(QStringLiteral("outside/secret.html")),
                            mDocs + QStringLiteral("/secret.html")));
        QVERIFY(QFile::link(mDir->filePath(QStringLiteral("outside/more")),
                            mDocs + QStringLiteral("/more")));
        // A link inside the folder is a page like any other, read once.
        writeFile(mDocs, QStringLiteral("guide/page.md"), "# Page\n");
        QVERIFY(QFile::link(mDocs + QStringLiteral("/guide"), mDocs + QStringLiteral("/again")));

        const QString release = mDir->filePath(QStringLiteral("r.sqlite"));
        const ImportReport report = importRelease(mDocs, release);
        QVERIFY(!allContent(release).contains(QStringLiteral("Secret")));
        QVERIFY(!allContent(release).contains(QStringLiteral("Notes")));
        QVERIFY(report.messages.contains(QStringLiteral(
            "Skipped secret.html: it is a link that leads outside the documentation folder.")));
        QVERIFY(report.messages.contains(QStringLiteral(
            "Skipped more/: it is a link that leads outside the documentation folder.")));
        QCOMPARE(report.skipped, 2);
        QCOMPARE(treeLines(loadTree(release)),
                 (QStringList{QStringLiteral("Home"), QStringLiteral("Guide"),
                              QStringLiteral("  Page")}));
    }

    void picturesFromOutsideAreRefused_data() {
        QTest::addColumn<QString>("source");
        // A link in the folder that points out of it: refused only when resolved first.
        QTest::newRow("link pointing outside") << "pictures/linked.png";
        // A sibling whose name begins with the folder's: refused only when the check asks
        // for the folder and a separator.
        QTest::newRow("sibling with a longer name") << "../docs-private/secret.png";
        QTest::newRow("absolute path") << "ABSOLUTE";
        QTest::newRow("up and out") << "../secret.png";
    }
    void picturesFromOutsideAreRefused() {
        QFETCH(QString, source);
        writeFile(mDir->path(), QStringLiteral("docs-private/secret.png"), secretBytes);
        writeFile(mDir->path(), QStringLiteral("secret.png"), secretBytes);
        QVERIFY(QDir().mkpath(mDocs + QStringLiteral("/pictures")));
        QVERIFY(QFile::link(mDir->filePath(QStringLiteral("docs-private/secret.png")),
                            mDocs + QStringLiteral("/pictures/linked.png")));
        if (source == QLatin1String("ABSOLUTE"))
            source = mDir->filePath(QStringLiteral("secret.png"));
        writeFile(mDocs, QStringLiteral("page.html"),
                  "<h1>Page</h1><img alt=\"a secret\" src=\"" + source.toUtf8() + "\">");

        const QString release = mDir->filePath(QStringLiteral("r.sqlite"));
        const ImportReport report = importRelease(mDocs, release);
        const QString content = allContent(release);
        QVERIFY(!content.contains(QString::fromLatin1(secretBytes.toBase64())));
        QVERIFY(!content.contains(QStringLiteral("secret.png")));
        // Its words stay where it was.
        QVERIFY(content.contains(QStringLiteral("a secret")));
        QCOMPARE(report.picturesLeftOut, 1);
        QVERIFY2(report.messages.contains(QStringLiteral("page.html: the picture \"%1\" is left "
                                                         "out: it is outside the documentation "
                                                         "folder.")
                                              .arg(source)),
                 qPrintable(report.messages.join(QLatin1Char('\n'))));
    }

    void aNameThatIsNotUtf8IsReported() {
        const QByteArray folder = QFile::encodeName(mDocs);
        const int fd = ::open((folder + "/caf\xe9.html").constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "<h1>x</h1>", 10), ssize_t(10));
        ::close(fd);

        const ImportReport report =
            importRelease(mDocs, mDir->filePath(QStringLiteral("r.sqlite")));
        QCOMPARE(report.skipped, 1);
        QVERIFY2(report.messages.contains(QStringLiteral("Skipped caf\ufffd.html: the name is not "
                                                         "valid UTF-8; rename it to import it.")),
                 qPrintable(report.messages.join(QLatin1Char('\n'))));
    }

    void compressedPagesAreReadWithinABound() {
        writeFile(mDocs, QStringLiteral("changes.html.gz"),
                  gzipped("<h1>Changes</h1><p>All of them.</p>"));
        writeFile(mDocs, QStringLiteral("broken.html.gz"), "not gzip at all");
        const ImportReport report =
            importRelease(mDocs, mDir->filePath(QStringLiteral("r.sqlite")));
        QCOMPARE(treeLines(loadTree(mDir->filePath(QStringLiteral("r.sqlite")))),
                 (QStringList{QStringLiteral("Home"), QStringLiteral("  Changes")}));
        QCOMPARE(report.skipped, 1);
        QVERIFY(report.messages.value(0).startsWith(
            QStringLiteral("Skipped broken.html.gz: it is not a gzip file")));

        // A small file that unpacks to more than the bound is refused before it is all read.
        const QString bomb = mDocs + QStringLiteral("/bomb.html.gz");
        writeFile(mDocs, QStringLiteral("bomb.html.gz"), gzipped(QByteArray(300 * 1024, 'a')));
        const auto read = SourceFile::read(bomb, 256 * 1024);
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read), QStringLiteral("unpacks to more than 256 KiB"));
        QVERIFY(std::holds_alternative<QByteArray>(SourceFile::read(bomb, 512 * 1024)));
    }

    void aPageWrittenTwiceIsTakenFromItsMarkdown() {
        writeFile(mDocs, QStringLiteral("fs.md"), "# File system\n");
        writeFile(mDocs, QStringLiteral("fs.html"), "<h1>File system (made)</h1>");
        writeFile(mDocs, QStringLiteral("all.html"),
                  "<h1>All</h1><a href=\"fs.html#open\">open</a>");
        const QString release = mDir->filePath(QStringLiteral("r.sqlite"));
        const ImportReport report = importRelease(mDocs, release);
        QCOMPARE(treeLines(loadTree(release)),
                 (QStringList{QStringLiteral("Home"), QStringLiteral("  All"),
                              QStringLiteral("  File system")}));
        QCOMPARE(report.otherForms, 1);
        QVERIFY(report.details.contains(QStringLiteral(
            "Left out fs.html: it is the page of the Markdown beside it, which is taken.")));
        // Links to the made page lead to its Markdown.
        const std::vector<ReleaseRow> rows = readRows(release);
        QVERIFY(rowNamed(rows, QStringLiteral("All"))
                    .content.contains(QStringLiteral("href=\"lorebook:node/%1#open\"")
                                          .arg(rowNamed(rows, QStringLiteral("File system")).id)));
    }

    void anUntitledFrontPageIsNamedByItsFolder() {
        writeFile(mDocs, QStringLiteral("index.md"), "* [Start](start.md)\n");
        writeFile(mDocs, QStringLiteral("start.md"), "# Start\n");
        const QString release = mDir->filePath(QStringLiteral("r.sqlite"));
        importRelease(mDocs, release);
        QCOMPARE(treeLines(loadTree(release)),
                 (QStringList{QStringLiteral("Docs"), QStringLiteral("  Start")}));
    }

    void picturesAreReadOnceAndBoundedInTotal() {
        writeFile(mDocs, QStringLiteral("a.png"), pictureBytes);
        const QByteArray address = "data:image/png;base64," + pictureBytes.toBase64();
        PictureEmbedder pictures(mDocs, 2 * address.size() + 10);
        const PictureEmbedder::Reference first = pictures.refer(mDocs + QStringLiteral("/a.png"));
        QVERIFY(QFile::link(mDocs + QStringLiteral("/a.png"), mDocs + QStringLiteral("/b.png")));
        const PictureEmbedder::Reference again = pictures.refer(mDocs + QStringLiteral("/b.png"));
        QVERIFY(first.id >= 0);
        QCOMPARE(again.id, first.id);
        QCOMPARE(pictures.use(first.id).address, address);
        // Read once: a change to the file after its first use changes nothing.
        writeFile(mDocs, QStringLiteral("a.png"), secretBytes);
        QCOMPARE(pictures.use(first.id).address, address);
        QVERIFY(!pictures.budgetReached());
        const PictureEmbedder::Use third = pictures.use(first.id);
        QVERIFY(third.address.isEmpty());
        QVERIFY(pictures.budgetReached());
        QCOMPARE(third.problem,
                 QStringLiteral("the release's pictures reach their bound of %1 bytes")
                     .arg(2 * address.size() + 10));
    }

private:
    std::optional<QTemporaryDir> mDir;
    QString mDocs;
};

LOREBOOK_TEST_MAIN(TestPublishSources)
#include "tst_publish_sources.moc"
