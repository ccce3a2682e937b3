// The web engine's switches: in the order that lets the user's override the light ones but never
// the offline ones, and read by the real program's engine.
#include "PageEngine.h"
#include "ReleaseGenerator.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <optional>

namespace {

// The command lines of the processes below `pid`, each with its arguments joined by spaces.
QStringList commandLinesBelow(qint64 pid) {
    QStringList found;
    QList<qint64> pending{pid};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeLast();
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (child.trimmed().isEmpty())
                continue;
            pending << child.trimmed().toLongLong();
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pending.last()));
            if (commandLine.open(QIODevice::ReadOnly))
                found << QString::fromLocal8Bit(commandLine.readAll().replace('\0', ' '));
        }
    }
    return found;
}

} // namespace

class EngineSwitchesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theUsersSwitchesComeBetweenTheLightAndTheOfflineOnes_data() {
        QTest::addColumn<QByteArray>("userFlags");
        QTest::addColumn<QStringList>("userSwitches");
        QTest::newRow("none") << QByteArray() << QStringList();
        QTest::newRow("the user's, one quoted")
            << QByteArrayLiteral("--force-dark-mode \"--js-flags=--max-lazy --stack-size=900\"")
            << QStringList{u"--force-dark-mode"_qs, u"--js-flags=--max-lazy --stack-size=900"_qs};
        QTest::newRow("blank") << QByteArrayLiteral("  ") << QStringList();
    }
    void theUsersSwitchesComeBetweenTheLightAndTheOfflineOnes() {
        QFETCH(QByteArray, userFlags);
        QFETCH(QStringList, userSwitches);
        const std::optional<QByteArray> before =
            qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")
                ? std::optional(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
                : std::nullopt;
        const auto restore = qScopeGuard([&] {
            if (before)
                qputenv("QTWEBENGINE_CHROMIUM_FLAGS", *before);
            else
                qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        });
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", userFlags);
        PageEngine::prepare();
        // Split as the engine splits the variable: at spaces, except within quotes.
        const QStringList read =
            QProcess::splitCommand(QString::fromUtf8(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
        // A later switch of the same name replaces an earlier one.
        QCOMPARE(read, PageEngine::lightSwitches() + userSwitches + PageEngine::offlineSwitches());
    }

    // The real program, a release open: the engine's processes show that it read the switches
    // (its unsandboxed zygote is not started), whether or not the user set the variable.
    void theProgramsEngineStartsWithThem_data() {
        QTest::addColumn<QByteArray>("userFlags");
        QTest::newRow("no variable") << QByteArray();
        QTest::newRow("the user's variable") << QByteArrayLiteral("--force-dark-mode");
    }
    void theProgramsEngineStartsWithThem() {
#if !defined(Q_OS_LINUX)
        QSKIP("The engine's processes are read from /proc.");
#endif
        QFETCH(QByteArray, userFlags);
        const QString release = QDir::temp().filePath(QStringLiteral("Engine.sqlite"));
        writeReleaseRows(release, {{1, std::nullopt, "Welcome", "<p>Welcome page</p>"}});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_qs);
        if (!userFlags.isEmpty())
            environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_qs, QString::fromLatin1(userFlags));
        QProcess lorebook;
        lorebook.setProcessEnvironment(environment);
        lorebook.setProcessChannelMode(QProcess::ForwardedChannels);
        lorebook.start(qEnvironmentVariable("LOREBOOK_TEST_BINARY_DIR") +
                           QStringLiteral("/src/app/lorebook"),
                       {QStringLiteral("--new-instance"), release});
        QVERIFY(lorebook.waitForStarted());
        const auto stop = qScopeGuard([&] {
            lorebook.terminate();
            if (!lorebook.waitForFinished(10000))
                lorebook.kill();
            lorebook.waitForFinished();
        });
        // The page process starts as the viewer is made; the engine's zygotes are there by then.
        const auto pageProcessStarted = [&] {
            const QStringList engine = commandLinesBelow(lorebook.processId());
            return engine.filter(QStringLiteral("--type=zygote")).size() >= 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageProcessStarted(), 60000);
        const QStringList engine = commandLinesBelow(lorebook.processId());
        QVERIFY2(engine.filter(QStringLiteral("--no-zygote-sandbox")).isEmpty(),
                 qPrintable(engine.join(u'\n')));
    }
};

LOREBOOK_TEST_MAIN(EngineSwitchesTest)
#include "tst_engineswitches.moc"
