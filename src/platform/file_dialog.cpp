/*
 * Asks for a file name to open or save, through Qt's QFileDialog or, while a recorder is
 * registered in g_recorder, from that recorder's queue of prepared answers. Execute builds the
 * request from the public properties, and both routes end in the same last step, which stores the
 * name in FileName. With neither a recorder nor a QApplication nothing is shown, and the result is
 * the same as for a cancel.
 */
#include "platform/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace vireth {

namespace {
FileDialogRecorder *g_recorder = nullptr;
}

FileDialogRecorder::FileDialogRecorder() {
    g_recorder = this;
}

FileDialogRecorder::~FileDialogRecorder() {
    // A newer recorder may have taken the place of this one, and it must stay registered.
    if (g_recorder == this)
        g_recorder = nullptr;
}

void FileDialogRecorder::queueAnswer(std::optional<QString> path) {
    m_answers.append(std::move(path));
}

std::optional<QString> FileDialogRecorder::answer(const ShownFileDialog &dialog) {
    m_shown.append(dialog);
    if (m_answers.isEmpty())
        return std::nullopt;
    return m_answers.takeFirst();
}

TFileDialog::TFileDialog(Kind kind, QObject *parent) : QObject(parent), FKind(kind) {}

QStringList TFileDialog::NameFilters(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Parts are taken in pairs and a last one without a partner is dropped: "A|*.x;*.y|B" gives
    // only "A (*.x *.y)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file, also those without a dot in their name.
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return result;
}

QString TFileDialog::WithDefaultExt(const QString &path) const {
    QString ext = DefaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // With DefaultExt ".xls", "report" becomes "report.xls", but "report.v2" stays, because "v2"
    // already counts as an extension.
    if (path.isEmpty() || ext.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}

bool TFileDialog::Execute() {
    std::optional<QString> chosen;
    if (g_recorder) {
        chosen = g_recorder->answer({FKind, objectName(), FileName, InitialDir, Filter, DefaultExt});
    } else if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QFileDialog dialog(QApplication::activeWindow(), Title);
        dialog.setAcceptMode(FKind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(FKind == Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        const QStringList filters = NameFilters(Filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        QString ext = DefaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (!ext.isEmpty())
            dialog.setDefaultSuffix(ext);
        const QFileInfo current(FileName);
        // InitialDir wins over the folder in FileName.
        if (!InitialDir.isEmpty())
            dialog.setDirectory(InitialDir);
        else if (!FileName.isEmpty() && current.dir().exists())
            dialog.setDirectory(current.absolutePath());
        if (!FileName.isEmpty())
            dialog.selectFile(current.fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen || chosen->isEmpty())
        return false;
    // A recorder's answer has not been through setDefaultSuffix, so the extension is added here
    // too.
    FileName = FKind == Kind::Save ? WithDefaultExt(*chosen) : *chosen;
    return true;
}

} // namespace vireth
