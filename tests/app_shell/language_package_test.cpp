// The Debian package: built with cpack from this build, unpacked with dpkg-deb, it holds the program in
// its own folder with the language files beside it, a link on the PATH, the desktop entry and the icon;
// and the unpacked program starts on a machine without settings without any error box, because it finds
// "english.lng" in its own folder through the link.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int exitCode;
    QString output;
};

ToolRun RunTool(const QString &program, const QStringList &args, int timeoutMs = 240000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, "timed out: " + QString::fromLocal8Bit(p.readAll())};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

class PackageTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        const QString cpack = QStandardPaths::findExecutable("cpack");
        ASSERT_FALSE(cpack.isEmpty()) << "cpack not found";
        const ToolRun built = RunTool(cpack, {"--config", VIRETH_BINARY_DIR "/CPackConfig.cmake", "-G", "DEB",
                                          "-B", dir->filePath("out")});
        ASSERT_EQ(built.exitCode, 0) << qPrintable(built.output);
        const QStringList debs = QDir(dir->filePath("out")).entryList({"torvalo-vireth_*.deb"}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << qPrintable(built.output);
        deb = dir->filePath("out/" + debs[0]);
        const ToolRun unpacked = RunTool("dpkg-deb", {"-x", deb, dir->filePath("root")});
        ASSERT_EQ(unpacked.exitCode, 0) << qPrintable(unpacked.output);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        if (deb.isEmpty())
            GTEST_SKIP() << "the package could not be built (see the first failure)";
    }
    static QString Root(const QString &path) { return dir->filePath("root/" + path); }

    static inline QTemporaryDir *dir = nullptr;
    static inline QString deb;
};

TEST_F(PackageTest, HoldsTheProgramItsLanguagesTheLinkTheDesktopEntryAndTheIcon) {
    const QFileInfo program(Root("usr/lib/torvalo-vireth/torvalo-vireth"));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    for (const char *lng : {"english.lng", "deutsch.lng", "francais.lng", "nederlands.lng"})
        EXPECT_TRUE(QFileInfo(Root("usr/lib/torvalo-vireth/") + lng).isFile()) << lng;
    // The translations of the captions the language files have no lines for, beside them.
    for (const char *qm : {"vireth_de.qm", "vireth_fr.qm", "vireth_nl.qm"})
        EXPECT_TRUE(QFileInfo(Root("usr/lib/torvalo-vireth/") + qm).isFile()) << qm;

    const QFileInfo link(Root("usr/bin/torvalo-vireth"));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), program.absoluteFilePath());

    QFile desktop(Root("usr/share/applications/torvalo-vireth.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains("\nExec=torvalo-vireth %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/vnd.ms-excel;\n"));
    EXPECT_TRUE(entry.contains("\nIcon=torvalo-vireth\n"));
    EXPECT_TRUE(QFileInfo(Root("usr/share/icons/hicolor/scalable/apps/torvalo-vireth.svg")).isFile());

    const ToolRun fields = RunTool("dpkg-deb", {"-f", deb, "Package", "Depends"});
    EXPECT_TRUE(fields.output.contains("Package: torvalo-vireth")) << qPrintable(fields.output);
    EXPECT_TRUE(fields.output.contains("libqt6widgets6")) << qPrintable(fields.output);
    // Loaded when a list needs it, so not found among the program's links: named all the same.
    EXPECT_TRUE(fields.output.contains("libzip")) << qPrintable(fields.output);
    // The OLE2 container of .xls lists is the program's own: libgsf is neither a dependency nor linked
    // nor named anywhere for loading.
    EXPECT_FALSE(fields.output.contains("libgsf")) << qPrintable(fields.output);
    QFile binary(program.absoluteFilePath());
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    EXPECT_FALSE(binary.readAll().contains("libgsf"));
}

TEST_F(PackageTest, FirstStartFindsTheDefaultLanguageFileWithoutAnyBox) {
    // A timing device on COM1 (a pseudo-terminal), so that no port box stands in the way either.
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    QDir().mkpath(dir->filePath("ports"));
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name), dir->filePath("ports/com1")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir->filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir->filePath("home/.config"));
    env.insert("XDG_DOCUMENTS_DIR", dir->filePath("home/Documents"));
    env.insert("VIRETH_PORT_DIR", dir->filePath("ports"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(dir->filePath("home"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(Root("usr/bin/torvalo-vireth"), {});
    ASSERT_TRUE(program.waitForStarted());

    // A box at creation is modal and would hold the start there; the window's placement is stored only
    // when the window is shown after creation, so its appearance in the settings says none came up.
    const QString store = dir->filePath("home/.config/TORVALO/Vireth.conf");
    bool shown = false;
    for (int i = 0; i < 200 && !shown && program.state() == QProcess::Running; ++i) {
        QThread::msleep(100);
        QSettings settings(store, QSettings::IniFormat);
        shown = settings.contains("Settings/Window Height");
    }
    EXPECT_TRUE(shown) << "the window was not shown: a box is waiting\n" << program.readAll().toStdString();
    QSettings settings(store, QSettings::IniFormat);
    const QString english = QFileInfo(Root("usr/lib/torvalo-vireth/english.lng")).canonicalFilePath();
    EXPECT_EQ(settings.value("Settings/Language File").toString(), english);

    // A termination signal closes the program in order; the activity log it writes says what loaded.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(20000));
    QFile log(dir->filePath("home/Documents/TorvaloVirethActivityLog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << program.readAll().toStdString();
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(text.contains("Language loaded: " + english)) << qPrintable(text);
    EXPECT_FALSE(text.contains("Could not")) << qPrintable(text);
    close(slave);
    close(master);
}

} // namespace
