// The web engine's switches reach it whichever way it reads them, and never become the
// program's own arguments.
#include "CommandLine.h"
#include "EngineSwitches.h"
#include "ReleaseGenerator.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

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

Q_DECLARE_METATYPE(std::optional<QByteArray>)

class EngineSwitchesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchesReachTheEngine_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<std::optional<QByteArray>>("userFlags");
        QTest::addColumn<QList<QByteArray>>("expectedArguments");
        QTest::addColumn<std::optional<QByteArray>>("expectedFlags");

        const QList<QByteArray> program{"lorebook", "--new-instance", "a.sqlite"};
        const QList<QByteArray> given =
            program + QList<QByteArray>{"--webEngineArgs", "--a", "--b=c d"};
        QTest::newRow("no variable: after the marker, the variable left unset")
            << program << std::optional<QByteArray>() << given << std::optional<QByteArray>();
        QTest::newRow("the user's variable is read alone: ours join it, the user's last")
            << program << std::optional<QByteArray>("--force-dark-mode") << given
            << std::optional<QByteArray>("--a \"--b=c d\" --force-dark-mode");
        QTest::newRow("a variable set empty still replaces the arguments")
            << program << std::optional<QByteArray>("") << given
            << std::optional<QByteArray>("--a \"--b=c d\"");
        QTest::newRow("the user's own marker stays in the program's part")
            << QList<QByteArray>{"lorebook", "--webEngineArgs", "--remote-debugging-port=9"}
            << std::optional<QByteArray>() << QList<QByteArray>{"lorebook",
                                                                "--webEngineArgs",
                                                                "--remote-debugging-port=9",
                                                                "--webEngineArgs",
                                                                "--a",
                                                                "--b=c d"}
            << std::optional<QByteArray>();
    }
    void switchesReachTheEngine() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(std::optional<QByteArray>, userFlags);
        QFETCH(QList<QByteArray>, expectedArguments);
        QFETCH(std::optional<QByteArray>, expectedFlags);
        const EngineSwitches::Start start =
            EngineSwitches::withSwitches(arguments, {"--a", "--b=c d"}, userFlags);
        QCOMPARE(start.arguments, expectedArguments);
        QCOMPARE(start.environment, expectedFlags);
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
        environment.remove(QString::fromLatin1(EngineSwitches::EnvironmentVariable));
        if (!userFlags.isEmpty())
            environment.insert(QString::fromLatin1(EngineSwitches::EnvironmentVariable),
                               QString::fromLatin1(userFlags));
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

    // The program reads its own arguments as it was started with them; a marker the user typed
    // is no way round the program's options (the parse refuses it as before).
    void theProgramReadsOnlyItsOwnPart() {
        QStringList started;
        for (const QByteArray& argument :
             EngineSwitches::withSwitches({"lorebook", "--new-instance", "a.sqlite"},
                                          EngineSwitches::lightProcesses(), std::nullopt)
                 .arguments)
            started << QString::fromUtf8(argument);
        const auto parsed = CommandLine::parse(EngineSwitches::programArguments(started));
        QVERIFY(std::holds_alternative<CommandLine::Request>(parsed));
        QCOMPARE(std::get<CommandLine::Request>(parsed).releaseFiles, QStringList{u"a.sqlite"_qs});
        QVERIFY(std::get<CommandLine::Request>(parsed).newInstance);

        const QStringList typed{u"lorebook"_qs, u"--webEngineArgs"_qs, u"--no-sandbox"_qs,
                                u"--webEngineArgs"_qs, u"--no-unsandboxed-zygote"_qs};
        QVERIFY(std::holds_alternative<QString>(
            CommandLine::parse(EngineSwitches::programArguments(typed))));
        QCOMPARE(EngineSwitches::programArguments({u"lorebook"_qs, u"a.sqlite"_qs}),
                 (QStringList{u"lorebook"_qs, u"a.sqlite"_qs}));
    }
};

LOREBOOK_TEST_MAIN(EngineSwitchesTest)
#include "tst_engineswitches.moc"
