// The real program as a subprocess: started on a machine without settings and ended by a termination
// signal, it must close in order, leaving every default setting and its activity log behind.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// VIRETH_BINARY_DIR must be a string literal, because it is joined to its neighbour at compile
// time.
const QString Program = QStringLiteral(VIRETH_BINARY_DIR "/src/app_shell/torvalo-vireth");

// The parameter is the number of the signal to send; it also selects the closing log line that is
// expected.
class ProgramStop : public ::testing::TestWithParam<int> {};

TEST_P(ProgramStop, SignalClosesInOrderAndWritesSettingsAndLog) {
    ASSERT_TRUE(QFile::exists(Program)) << Program.toStdString();
    // Declared before the process so that it is destroyed after it: on an early return QProcess
    // first kills a program still running, then the folder is removed.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString config = root.path() + QStringLiteral("/config");
    const QString documents = root.path() + QStringLiteral("/documents");
    QDir().mkpath(config);
    QDir().mkpath(documents);
    QDir().mkpath(root.path() + QStringLiteral("/ports"));

    QProcess program;
    // Starting from the test's own environment keeps variables such as PATH; insert() replaces one
    // that is already set. The whole set must be handed over before start() to take effect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), documents);
    env.insert(QStringLiteral("VIRETH_PORT_DIR"), root.path() + QStringLiteral("/ports"));
    env.insert(QStringLiteral("HOME"), root.path());
    program.setProcessEnvironment(env);
    // The program's error output appears among the test's own, which helps when a start fails.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(Program, {});
    // Must stop the test: a program that never started has process id 0, and kill() with 0 signals
    // the test's own process group.
    ASSERT_TRUE(program.waitForStarted(10000));
    // Two seconds of running, enough for the 500 ms data timeout.
    EXPECT_FALSE(program.waitForFinished(2000)) << "the program ended on its own";
    ::kill(static_cast<pid_t>(program.processId()), GetParam());
    // Returns as soon as the program ends, 15 seconds at the latest. The files are read only after
    // this, when the program can no longer write to them.
    ASSERT_TRUE(program.waitForFinished(15000));
    // A process ended by a signal's default action is reported as CrashExit, so NormalExit shows
    // that the program caught the signal and returned by itself.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QSettings stored(config + QStringLiteral("/TORVALO/Vireth.conf"), QSettings::IniFormat);
    stored.beginGroup(QStringLiteral("Settings"));
    // The complete set of names: a missing setting fails the comparison just as an additional one
    // does, so a new default setting must be added here too. Order is free, as both lists are
    // sorted first.
    const QStringList expectedNames = {"Language File",
                                       "Font Size of Header",
                                       "Com Port",
                                       "Baud",
                                       "Save Automatic",
                                       "Sort Automatic",
                                       "PDF Automatic",
                                       "Presettings",
                                       "Presettings0Startnumber",
                                       "Presettings0Horsename",
                                       "Presettings0Ridername",
                                       "Presettings0Time",
                                       "Presettings0Points",
                                       "Presettings0State",
                                       "Two Phases",
                                       "Debug enable",
                                       "Window Top",
                                       "Window Left",
                                       "Window Width",
                                       "Window Height",
                                       "Window State",
                                       "Timer Network",
                                       "Timer TCP Port"};
    QStringList names = stored.childKeys();
    names.sort();
    QStringList expected = expectedNames;
    expected.sort();
    EXPECT_EQ(names, expected);
    // Compared as text. Names without an entry here, such as "Language File", are checked for
    // presence only.
    const QList<std::pair<const char *, const char *>> values = {
        {"Font Size of Header", "16"}, {"Com Port", "1"},         {"Baud", "0"},
        {"Save Automatic", "1"},       {"Sort Automatic", "0"},   {"PDF Automatic", "0"},  {"Presettings", "0"},
        {"Two Phases", "0"},           {"Debug enable", "0"},     {"Window Top", "0"},
        {"Window Left", "0"},          {"Window State", "0"},     {"Window Width", "819"},
        {"Window Height", "603"},      {"Presettings0Time", "11"}};
    for (const auto &[name, value] : values)
        EXPECT_EQ(stored.value(QLatin1String(name)).toString(), QLatin1String(value)) << name;

    QFile log(documents + QStringLiteral("/TorvaloVirethActivityLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The file is read without text conversion, so splitting at '\n' leaves the '\r' on each line:
    // "Data receive timeout\r\n" gives "Data receive timeout\r" and an empty rest. Adding '\r'
    // therefore matches whole lines, never a part of one.
    const auto has = [&](const QByteArray &line) { return lines.contains(line + '\r'); };
    EXPECT_TRUE(has("Program loaded: Torvalo Vireth V1.5.5.1")) << bytes.toStdString();
    EXPECT_TRUE(has("User Dir: " + documents.toLocal8Bit()));
    EXPECT_TRUE(has("Settings: 0 1 2 3 11 10 12 0 11 10"));
    EXPECT_TRUE(has("Data receive timeout"));
    const QByteArray ended = GetParam() == SIGTERM ? "Program ended by SIGTERM" : "Program ended by SIGINT";
    EXPECT_TRUE(has(ended));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Gives the two runs readable names instead of 0 and 1. Names must be
                             // unique, so another signal needs its own branch here and in the
                             // expected closing line.
                             return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

} // namespace
