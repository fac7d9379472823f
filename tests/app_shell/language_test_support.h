#pragma once
// What the language tests share: an application object, a private settings store, documents folder and
// port map folder per test, the shipped language files, and a snapshot of every text the operator can see.

#include "app_shell/Unit1.h"
#include "app_shell/settings_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace language_test {

// Never destroyed, as the other window tests' one: a static application object goes after Qt's own
// statics at exit (the font cache of the main thread is then lost unfreed, which the leak checker reports
// once the program also links Qt Network).
inline QApplication &App() {
    static int argc = 1;
    static char name[] = "language_test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

inline QString ShippedFile(const char *name) {
    return QStringLiteral(VIRETH_SOURCE_DIR "/lang/") + QLatin1String(name);
}

inline QStringList FileLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every text the window shows or offers: captions, hints, list entries and selections, edit texts, tab
// texts, the sheet name, the dialogs' filters and the message texts. Log memo contents are not texts of
// the interface and are left out.
inline QStringList Snapshot(const TForm1 &form, bool withSelections = true) {
    QStringList out;
    out << "form.caption=" + form.windowTitle() << "form.hint=" + form.toolTip();
    for (int i = 0; i < form.PageControl1->count(); ++i)
        out << QStringLiteral("tab%1=%2|%3")
                   .arg(i)
                   .arg(form.PageControl1->tabText(i), form.PageControl1->tabToolTip(i));
    const QList<QWidget *> widgets = form.findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString p = QLatin1String(w->metaObject()->className()) + ' ' + name;
        out << p + ".hint=" + w->toolTip();
        if (auto *l = qobject_cast<const QLabel *>(w))
            out << p + ".caption=" + l->text();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            out << p + ".caption=" + b->text();
        if (auto *g = qobject_cast<const QGroupBox *>(w))
            out << p + ".caption=" + g->title();
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            out << p + ".text=" + e->text();
        if (auto *c = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < c->count(); ++i)
                out << p + QStringLiteral(".item%1=").arg(i) + c->itemText(i);
            if (withSelections)
                out << p + ".selected=" + QString::number(c->currentIndex());
        }
    }
    out << "sheet=" + form.Data->SheetName(1);
    out << "filters=" + form.SaveDataDlg->Filter + "||" + form.OpenDataDlg->Filter + "||" +
               form.OpenLanguageDlg->Filter;
    for (int slot = 1; slot <= TMessageTexts::Count; ++slot)
        out << QStringLiteral("slot%1=").arg(slot) + form.MessageTexts[slot];
    return out;
}

// A private settings store, documents folder and port map folder; "Com Port" 0 so that no serial port is
// looked for unless a test sets one up.
class Environment {
public:
    Environment() {
        App();
        qputenv("XDG_CONFIG_HOME", qPrintable(dir.filePath("config")));
        qputenv("XDG_DOCUMENTS_DIR", qPrintable(dir.filePath("documents")));
        qputenv("VIRETH_PORT_DIR", qPrintable(dir.filePath("ports")));
        WriteRegistryInteger(vireth::settings::Key, vireth::settings::ComPort, 0);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    static void SetLanguageFile(const QString &path) {
        WriteRegistryString(vireth::settings::Key, vireth::settings::LanguageFile, path);
    }
    static QString LanguageFileSetting() {
        return ReadRegistryString(vireth::settings::Key, vireth::settings::LanguageFile, QString());
    }

private:
    QTemporaryDir dir;
};

} // namespace language_test
