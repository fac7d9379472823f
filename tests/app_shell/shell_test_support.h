#pragma once
// What the window and settings tests share: one application object, and per test a private settings
// store, documents folder and port map folder, so nothing touches the user's own.

#include "app_shell/settings_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace shell_test {

// Never destroyed: a static application object would go after Qt's own statics at exit and crash there.
inline QApplication &App() {
    static int argc = 1;
    static char name[] = "app_shell_test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// Pumps events until done holds or timeoutMs passes; returns whether it held.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs = 8000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Pumps events for about ms milliseconds.
inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A private world for one test: $XDG_CONFIG_HOME, $XDG_DOCUMENTS_DIR and $VIRETH_PORT_DIR point into a
// temporary folder for the test's lifetime.
class Isolated : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("config"));
        QDir(root.path()).mkpath(QStringLiteral("documents"));
        QDir(root.path()).mkpath(QStringLiteral("ports"));
        qputenv("XDG_CONFIG_HOME", qPrintable(ConfigDir()));
        qputenv("XDG_DOCUMENTS_DIR", qPrintable(DocumentsDir()));
        qputenv("VIRETH_PORT_DIR", qPrintable(PortDir()));
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
        qunsetenv("VIRETH_PORT_DIR");
    }

    QString ConfigDir() const { return root.path() + QStringLiteral("/config"); }
    QString DocumentsDir() const { return root.path() + QStringLiteral("/documents"); }
    QString PortDir() const { return root.path() + QStringLiteral("/ports"); }
    QString SettingsFile() const { return ConfigDir() + QStringLiteral("/TORVALO/Vireth.conf"); }

    // The stored settings as text, straight from the file (keys without the group).
    QMap<QString, QString> Stored() const {
        QMap<QString, QString> values;
        QSettings file(SettingsFile(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Settings"));
        for (const QString &k : file.childKeys())
            values.insert(k, file.value(k).toString());
        return values;
    }
    void Store(const QString &name, const QVariant &value) {
        QSettings file(SettingsFile(), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Settings"));
        file.setValue(name, value);
    }

    QTemporaryDir root;
};

} // namespace shell_test
