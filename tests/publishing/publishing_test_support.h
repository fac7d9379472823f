#pragma once
// A GUI application for the painter's fonts, and the text of a PDF as poppler's pdftotext reads it (an
// independent reader of what we wrote).

#include "snapshot_builders.h"

#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QString>

inline void ensureGuiApp() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "publishing_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: torn down among the exit handlers it would outlive the Qt globals it needs.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

// The text of the PDF at path, in its physical layout; pages are separated by form feeds.
inline QString PdfText(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                           path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
