// The xls-dump tool: its dump agrees with the independent one, refused files exit 2 with the reason,
// and --rewrite produces a file the independent reader sees as the original.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Tool = QStringLiteral(VIRETH_XLS_DUMP);
const QString Fixtures = QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xls");
const QString Oracle = QStringLiteral(VIRETH_SHARED_DIR "/tools/xls_dump.py");

// A code of -1 means that the program did not start, crashed or ran out of time, so it cannot be
// mistaken for an exit code that a test expects.
struct ToolRun {
    int code = -1;
    QByteArray out, err;
};

// The arguments go to the program without a shell, so paths with spaces need no quoting. QProcess
// keeps the output while it waits, and it can still be read after the end.
ToolRun run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Takes the system's interpreter if it is there and otherwise the first one on PATH.
QString python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// Compares a dump with the expected one through the oracle's own --compare.
void expectSameDump(const QString &expectedFile, const QByteArray &actual, const QString &scratch) {
    QFile f(scratch);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(actual);
    // Closing flushes the dump to disk before the other process opens the file.
    f.close();
    const ToolRun cmp = run(python(), {Oracle, QStringLiteral("--compare"), expectedFile, scratch});
    EXPECT_EQ(cmp.code, 0) << cmp.out.toStdString();
}

class XlsDumpTool : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this check a missing tool would only show as exit code -1 in each test.
        ASSERT_TRUE(QFileInfo::exists(Tool)) << "build the xls-dump target first";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_F(XlsDumpTool, DumpsAgreeWithTheOracle) {
    for (const char *name :
         {"gen_startlist_xlwt.xls", "sst_flag_switch.xls", "biff5_cp1251_ru.xls", "biff4_raw.xls"}) {
        SCOPED_TRACE(name);
        const QString path = Fixtures + QLatin1Char('/') + QLatin1String(name);
        const ToolRun r = run(Tool, {path});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // The first line names the dump format and its version.
        EXPECT_TRUE(r.out.startsWith("# xls_dump 1\n"));
        expectSameDump(path + QStringLiteral(".expected.txt"), r.out,
                       dir.filePath(QStringLiteral("dump.txt")));
    }
}

// A refusal shows in three places: exit code 2, the reason on stderr, and an error line in the
// dump, which is still written to stdout. A wrong command line has its own code, 64.
TEST_F(XlsDumpTool, RefusedFilesExitTwoWithTheReason) {
    const struct {
        const char *file;
        const char *reason;
    } cases[] = {{"enc_rc4.xls", "encrypted"}, {"not_xls_bmp.xls", "not a workbook"}};
    for (const auto &c : cases) {
        const ToolRun r = run(Tool, {Fixtures + QLatin1Char('/') + QLatin1String(c.file)});
        EXPECT_EQ(r.code, 2) << c.file;
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("\nerror\t")) << r.out.toStdString();
    }
    EXPECT_EQ(run(Tool, {}).code, 64);
}

TEST_F(XlsDumpTool, RewriteGivesAFileTheOracleReadsAsTheOriginal) {
    const QString in = Fixtures + QStringLiteral("/gen_startlist_lo.xls");
    const QString out = dir.filePath(QStringLiteral("out.xls"));
    const ToolRun r = run(Tool, {QStringLiteral("--rewrite"), in, out});
    // Everything below reads the rewritten file, so the test stops here if there is none.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The other reader dumps the rewritten file, and the result is compared with the dump expected
    // for the original. An error that our reader and writer share would therefore still show.
    const ToolRun dump = run(python(), {Oracle, out});
    EXPECT_EQ(dump.code, 0);
    expectSameDump(in + QStringLiteral(".expected.txt"), dump.out, dir.filePath(QStringLiteral("dump.txt")));

    // A refused input or an impossible output: exit 2, and nothing is left behind.
    const QString never = dir.filePath(QStringLiteral("never.xls"));
    EXPECT_EQ(run(Tool, {QStringLiteral("--rewrite"), Fixtures + QStringLiteral("/enc_xor.xls"), never}).code,
              2);
    EXPECT_FALSE(QFileInfo::exists(never));
    // The input is good here, so the failure comes from the output, whose folder does not exist.
    const ToolRun bad =
        run(Tool, {QStringLiteral("--rewrite"), in, dir.filePath(QStringLiteral("missing/dir/x.xls"))});
    EXPECT_EQ(bad.code, 2);
    EXPECT_FALSE(bad.err.isEmpty());
    // The complete listing also catches temporary files left by the failed runs. It comes sorted
    // by name, so the expected names must be in that order.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("dump.txt"), QStringLiteral("out.xls")}));
}

} // namespace
