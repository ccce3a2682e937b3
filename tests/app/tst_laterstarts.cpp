#include "App.h"
#include "AppIdentity.h"
#include "InstanceChannel.h"
#include "LaterStarts.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "windowMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The release windows this process has open, by file.
QStringList openReleaseFiles() {
    QStringList files;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<windowMain*>(widget); window && window->isVisible())
            files << window->windowFilePath();
    return files;
}

} // namespace

// This test process is the running instance; the real program, started beside it, is the
// later start that hands over its file.
class LaterStartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        mProgram =
            qEnvironmentVariable("LOREBOOK_TEST_BINARY_DIR") + QStringLiteral("/src/app/lorebook");
        QVERIFY2(QFile::exists(mProgram), qPrintable(mProgram));
    }

    void aLaterStartOpensItsFileHereAndEnds() {
        TestSystem system;
        InstanceChannel channel(InstanceChannel::userSocketPath(QString(AppIdentity::identifier)));
        QCOMPARE(channel.claimOrHandOver({}), InstanceChannel::Outcome::Listening);
        Application app;
        QVERIFY(app.opened());
        answerLaterStarts(channel, app);

        // A relative name is the later start's own working folder's business.
        QTemporaryDir workingFolder;
        QFile release(workingFolder.filePath(QStringLiteral("release.sqlite")));
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        QCOMPARE(runLaterStart({QStringLiteral("release.sqlite")}, workingFolder.path()), 0);
        QTRY_COMPARE(openReleaseFiles(), QStringList{release.fileName()});

        // A file that is not there opens as usual: its window says so.
        const QString missing = workingFolder.filePath(QStringLiteral("missing.sqlite"));
        QCOMPARE(runLaterStart({missing}, workingFolder.path()), 0);
        QTRY_VERIFY(openReleaseFiles().contains(missing));

        // Without a file the catalogue comes back.
        app.databaseWindow()->hide();
        QCOMPARE(runLaterStart({}, workingFolder.path()), 0);
        QTRY_VERIFY(app.databaseWindow()->isVisible());
        QCOMPARE(openReleaseFiles().size(), 2);
    }

private:
    // Runs `lorebook ARGS` and returns its exit status, serving the channel meanwhile.
    int runLaterStart(const QStringList& arguments, const QString& workingFolder) {
        QProcess later;
        later.setWorkingDirectory(workingFolder);
        later.setProcessChannelMode(QProcess::ForwardedChannels);
        later.start(mProgram, arguments);
        if (!later.waitForStarted())
            return -1;
        if (!QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 20000)) {
            later.kill();
            later.waitForFinished();
            return -2;
        }
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -3;
    }

    QString mProgram;
};

LOREBOOK_TEST_MAIN(LaterStartsTest)
#include "tst_laterstarts.moc"
