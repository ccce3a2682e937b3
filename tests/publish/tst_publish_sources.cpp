/*
 * Checks what the release importer refuses to read: links and pictures that lead out of the
 * documentation folder, names that are not UTF-8, broken or oversized compressed pages, and pages
 * swapped between scan and read. It also checks that the written release gets the user's usual
 * file mode. Each test starts from init's fresh temporary folder holding docs/index.md, writes its
 * files and runs importRelease. It then inspects the release through readRows and loadTree, and
 * the ImportReport through its counts and messages. Two tests drive SourceFile::Folder and
 * PictureEmbedder directly, to check read bounds, the picture budget and reading each picture
 * once.
 */
#include "PictureEmbedder.h"
#include "PublishFixtures.h"
#include "ReleaseImport.h"
#include "SourceFile.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PublishFixtures;

namespace {

// The explicit lengths keep the zero bytes inside the literals. secretBytes differs from
// pictureBytes, so finding its base64 text in a release means an outside file was embedded.
const QByteArray pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const QByteArray secretBytes("\x89PNG\r\n\x1a\nSECRET", 14);

// Joins the content of every row of the release, so one search covers all of its pages.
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
    // Runs before each test. emplace replaces the previous QTemporaryDir, and with it the previous
    // test's files, so every test starts with only docs/index.md, whose heading gives the tree its
    // "Home" root.
    void init() {
        mDir.emplace();
        QVERIFY(mDir->isValid());
        mDocs = mDir->filePath(QStringLiteral("docs"));
        writeFile(mDocs, QStringLiteral("index.md"), "# Home\n");
    }

    // docs-private begins with "docs", so a check that only compares the start of the path would
    // take it as inside the folder. This row makes such a check fail.
    void linksOutOfTheFolderAreNotFollowed_data() {
        QTest::addColumn<QString>("outside");
        QTest::newRow("another folder") << "outside";
        // Outside only when the check asks for the folder's name and a separator.
        QTest::newRow("a sibling whose name begins with the folder's") << "docs-private";
    }
    void linksOutOfTheFolderAreNotFollowed() {
        QFETCH(QString, outside);
        // secret.html becomes a link to a file and more/ a link to a folder, both leading out.
        // again/, further down, is a link to guide/ inside the folder.
        writeFile(mDir->path(), outside + QStringLiteral("/secret.html"), "<h1>Secret</h1>");
        writeFile(mDir->path(), outside + QStringLiteral("/more/notes.md"), "# Notes\n");
        QVERIFY(QFile::link(mDir->filePath(outside + QStringLiteral("/secret.html")),
                            mDocs + QStringLiteral("/secret.html")));
        QVERIFY(QFile::link(mDir->filePath(outside + QStringLiteral("/more")),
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
        // Only the two outside links count as skipped. The tree shows Guide once, so again/ adds
        // no second copy of page.md.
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
        // Both secret files lie outside docs: one in the docs-private sibling and one beside docs.
        // pictures/linked.png is a link inside docs to the first of them.
        writeFile(mDir->path(), QStringLiteral("docs-private/secret.png"), secretBytes);
        writeFile(mDir->path(), QStringLiteral("secret.png"), secretBytes);
        QVERIFY(QDir().mkpath(mDocs + QStringLiteral("/pictures")));
        QVERIFY(QFile::link(mDir->filePath(QStringLiteral("docs-private/secret.png")),
                            mDocs + QStringLiteral("/pictures/linked.png")));
        // A source of ABSOLUTE becomes the full path of the top-level secret.png, which lies
        // inside the temporary folder made for this test.
        if (source == QLatin1String("ABSOLUTE"))
            source = mDir->filePath(QStringLiteral("secret.png"));
        // The page puts the row's source into src as it stands, and the message checked below must
        // quote that same text.
        writeFile(mDocs, QStringLiteral("page.html"),
                  "<h1>Page</h1><img alt=\"a secret\" src=\"" + source.toUtf8() + "\">");

        const QString release = mDir->filePath(QStringLiteral("r.sqlite"));
        const ImportReport report = importRelease(mDocs, release);
        const QString content = allContent(release);
        // Had the secret been embedded, its bytes would appear base64-encoded, so their absence
        // shows that no outside file was read.
        QVERIFY(!content.contains(QString::fromLatin1(secretBytes.toBase64())));
        QVERIFY(!content.contains(QStringLiteral("secret.png")));
        // Its words stay where it was.
        QVERIFY(content.contains(QStringLiteral("a secret")));
        // Exactly one picture is left out in every row. QVERIFY2 prints all of the report's
        // messages when the expected one is missing.
        QCOMPARE(report.picturesLeftOut, 1);
        QVERIFY2(report.messages.contains(QStringLiteral("page.html: the picture \"%1\" is left "
                                                         "out: it is outside the documentation "
                                                         "folder.")
                                              .arg(source)),
                 qPrintable(report.messages.join(QLatin1Char('\n'))));
    }

    void aNameThatIsNotUtf8IsReported() {
        // The name is made from raw bytes and created through POSIX open, so it reaches the disk
        // with the single byte 0xE9, which is not valid UTF-8 on its own.
        const QByteArray folder = QFile::encodeName(mDocs);
        const int fd = ::open((folder + "/caf\xe9.html").constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        // Ten bytes, the length of "<h1>x</h1>".
        QCOMPARE(::write(fd, "<h1>x</h1>", 10), ssize_t(10));
        ::close(fd);

        const ImportReport report =
            importRelease(mDocs, mDir->filePath(QStringLiteral("r.sqlite")));
        // The byte that cannot be decoded shows as U+FFFD in the message, and the file counts as
        // skipped.
        QCOMPARE(report.skipped, 1);
        QVERIFY2(report.messages.contains(QStringLiteral("Skipped caf\ufffd.html: the name is not "
                                                         "valid UTF-8; rename it to import it.")),
                 qPrintable(report.messages.join(QLatin1Char('\n'))));
    }

    // The .gz page is unpacked and imported as Changes. broken.html.gz is skipped with a message
    // naming the problem, and it is the only skip.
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
        const QString bomb = QStringLiteral("bomb.html.gz");
        // 300 KiB of one repeated letter packs into a small file, so the size on disk alone would
        // pass a 256 KiB bound. The read returns a QString reason instead of the bytes, and with a
        // 512 KiB bound the same file yields its QByteArray.
        const QByteArray packed = gzipped(QByteArray(300 * 1024, 'a'));
        writeFile(mDocs, bomb, packed);
        const SourceFile::Folder files(mDocs);
        const auto read = files.read(bomb, std::nullopt, 256 * 1024);
        QVERIFY(std::holds_alternative<QString>(read));
        QCOMPARE(std::get<QString>(read),
                 QStringLiteral("is too large: its 300 KiB unpack to more than the bound of "
                                "256 KiB"));
        QVERIFY(std::holds_alternative<QByteArray>(files.read(bomb, std::nullopt, 512 * 1024)));
        // A page past the bound is named with its size.
        writeFile(mDocs, QStringLiteral("big.html"), QByteArray(2048, 'a'));
        // 2048 bytes against a 1024-byte bound: the reason gives both sizes, as 2 KiB and 1 KiB.
        const auto big = files.read(QStringLiteral("big.html"), std::nullopt, 1024);
        QCOMPARE(std::get<QString>(big),
                 QStringLiteral("is too large: 2 KiB, over the bound of 1 KiB"));
    }

    // fs.md and fs.html are two forms of one page. The Markdown is taken, and the HTML is counted
    // in otherForms and noted in details rather than in messages.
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
        // all.html's link to fs.html#open is rewritten to the node id of the Markdown page, and
        // the #open fragment is kept.
        QVERIFY(rowNamed(rows, QStringLiteral("All"))
                    .content.contains(QStringLiteral("href=\"lorebook:node/%1#open\"")
                                          .arg(rowNamed(rows, QStringLiteral("File system")).id)));
    }

    void anUntitledFrontPageIsNamedByItsFolder() {
        // Overwrites init's index.md with one that has no heading, so the front page takes the
        // name "Docs" from the folder docs.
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
        const SourceFile::Folder files(mDocs);
        // The budget is two data addresses plus 10 bytes. The address is longer than its
        // 22-character prefix alone, so with address length L, two uses take 2L, within 2L + 10,
        // while a third needs 3L, over 2L + 10, and is refused.
        PictureEmbedder pictures(mDocs, files, 2 * address.size() + 10);
        const PictureEmbedder::Reference first = pictures.refer(mDocs + QStringLiteral("/a.png"));
        // b.png is a link to a.png, and refer gives it the same id, so one file is embedded once
        // whichever name reaches it.
        QVERIFY(QFile::link(mDocs + QStringLiteral("/a.png"), mDocs + QStringLiteral("/b.png")));
        const PictureEmbedder::Reference again = pictures.refer(mDocs + QStringLiteral("/b.png"));
        QVERIFY(first.id >= 0);
        QCOMPARE(again.id, first.id);
        QCOMPARE(pictures.use(first.id).address, address);
        // Read once: a change to the file after its first use changes nothing.
        writeFile(mDocs, QStringLiteral("a.png"), secretBytes);
        QCOMPARE(pictures.use(first.id).address, address);
        QVERIFY(!pictures.budgetReached());
        // Even a use of an id already read counts against the budget: the third use returns no
        // address, only a problem naming the bound, and budgetReached turns true.
        const PictureEmbedder::Use third = pictures.use(first.id);
        QVERIFY(third.address.isEmpty());
        QVERIFY(pictures.budgetReached());
        QCOMPARE(third.problem,
                 QStringLiteral("the release's pictures reach their bound of %1 bytes")
                     .arg(2 * address.size() + 10));
    }

    // Someone who can write into the folder swaps a page between the scan and the read: the
    // read goes through no link and takes only the file the scan found.
    void aPageChangedAfterTheScanIsNotRead_data() {
        // Each row names one way to replace guide/page.html after the scan, together with the
        // start of the reason expected in the skip message.
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the page becomes a link to a private file")
            << "link"
            << "is a link or lies in one now";
        QTest::newRow("its folder becomes a link to a folder outside")
            << "folder"
            << "is a link or lies in one now";
        QTest::newRow("a hard link to a private file takes its name")
            << "hard link"
            << "is another file than the one found";
    }
    void aPageChangedAfterTheScanIsNotRead() {
        QFETCH(QString, swap);
        QFETCH(QString, reason);
        const QString secret = mDir->filePath(QStringLiteral("secret-key"));
        writeFile(mDir->path(), QStringLiteral("secret-key"), "<h1>SECRET-KEY</h1>");
        // secret-key is readable only by its owner. Both it and private/page.html hold SECRET-KEY,
        // so if any swap were read, that text would appear in the release.
        QVERIFY(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        writeFile(mDir->path(), QStringLiteral("private/page.html"), "<h1>SECRET-KEY</h1>");
        writeFile(mDocs, QStringLiteral("guide/page.html"), "<h1>Page</h1>");
        const QByteArray page = QFile::encodeName(mDocs + QStringLiteral("/guide/page.html"));
        const QByteArray moved = QFile::encodeName(mDocs + QStringLiteral("/guide/moved"));
        // importRelease runs this between its scan and its read. The link and hard-link swaps
        // build the new entry as guide/moved and rename it over page.html, replacing the name in
        // one step.
        const auto change = [&] {
            if (swap == QLatin1String("link")) {
                QCOMPARE(::symlink(QFile::encodeName(secret).constData(), moved.constData()), 0);
                QCOMPARE(::rename(moved.constData(), page.constData()), 0);
            } else if (swap == QLatin1String("folder")) {
                // The folder is moved aside and a link to the private folder takes its name, so
                // guide/page.html now resolves to private/page.html.
                const QByteArray folder = QFile::encodeName(mDocs + QStringLiteral("/guide"));
                QCOMPARE(::rename(folder.constData(), (folder + "-old").constData()), 0);
                QCOMPARE(
                    ::symlink(
                        QFile::encodeName(mDir->filePath(QStringLiteral("private"))).constData(),
                        folder.constData()),
                    0);
            } else {
                // A hard link is no symbolic link, so only a check that the name still holds the
                // file the scan found can refuse it.
                QCOMPARE(::link(QFile::encodeName(secret).constData(), moved.constData()), 0);
                QCOMPARE(::rename(moved.constData(), page.constData()), 0);
            }
        };
        const QString release = mDir->filePath(QStringLiteral("r.sqlite"));
        const ImportReport report = importRelease(mDocs, release, change);
        QVERIFY(!allContent(release).contains(QStringLiteral("SECRET-KEY")));
        // Exactly one page is skipped, and its message starts with the row's reason.
        QCOMPARE(report.skipped, 1);
        const QString message = report.messages.value(0);
        QVERIFY2(message.startsWith(QStringLiteral("Skipped guide/page.html: it %1").arg(reason)),
                 qPrintable(message));
    }

    void aPictureChangedAfterItWasNamedIsNotRead() {
        writeFile(mDir->path(), QStringLiteral("secret.png"), secretBytes);
        writeFile(mDocs, QStringLiteral("a.png"), pictureBytes);
        const SourceFile::Folder files(mDocs);
        PictureEmbedder pictures(mDocs, files, 1024 * 1024);
        // refer succeeds here, and the swap below fails at use, so the file is checked and read
        // when it is first used.
        const PictureEmbedder::Reference picture = pictures.refer(mDocs + QStringLiteral("/a.png"));
        QVERIFY(picture.id >= 0);
        // a.png is replaced by a link to secret.png between refer and the first use. use then
        // reads nothing and reports the link instead.
        QVERIFY(QFile::remove(mDocs + QStringLiteral("/a.png")));
        QVERIFY(QFile::link(mDir->filePath(QStringLiteral("secret.png")),
                            mDocs + QStringLiteral("/a.png")));
        const PictureEmbedder::Use use = pictures.use(picture.id);
        QVERIFY(use.address.isEmpty());
        QVERIFY2(use.problem.startsWith(QStringLiteral("it is a link")), qPrintable(use.problem));
    }

    // The release gets the mode the user's other new files get, not one of its own.
    void theReleaseHasTheUsersUsualMode_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        // The expected mode is what the mask leaves of read and write for everyone: removing 022
        // from 0666 gives 0644, and removing 077 gives 0600.
        QTest::newRow("shared") << 022 << 0644;
        QTest::newRow("private") << 077 << 0600;
    }
    void theReleaseHasTheUsersUsualMode() {
        QFETCH(int, mask);
        QFETCH(int, mode);
        const mode_t before = ::umask(mode_t(mask));
        const QString release = mDir->filePath(QStringLiteral("r.sqlite"));
        // The old mask is put back before any check, because a failing QCOMPARE returns from the
        // test and would leave the process with the test's mask.
        importRelease(mDocs, release);
        ::umask(before);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(release).constData(), &status), 0);
        // Only the permission bits are compared, because st_mode also carries the file type.
        QCOMPARE(int(status.st_mode & 0777), mode);
    }

private:
    // init emplaces this anew for every test, so the temporary directory is replaced rather than
    // reused.
    std::optional<QTemporaryDir> mDir;
    // Path of the docs folder inside mDir, which every test imports.
    QString mDocs;
};

LOREBOOK_TEST_MAIN(TestPublishSources)
#include "tst_publish_sources.moc"
