// The web engine's switches reach it whichever way it reads them, and never become the
// program's own arguments.
#include "CommandLine.h"
#include "EngineSwitches.h"
#include "TestMain.h"

#include <QTest>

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
