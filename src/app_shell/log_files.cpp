#include "app_shell/log_files.h"

#include "app_shell/ansi_codepage.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vireth {

QByteArray LogFileBytes(const QStringList &lines) {
    QByteArray bytes;
    for (QString line : lines) {
        line.replace(QChar(ShownCarriageReturn), QLatin1Char('\r'));
        bytes += EncodeWindows1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

QString LogFilePath(const QString &documentsDir, const QString &fileName) {
    return documentsDir + QLatin1Char('/') + fileName;
}

bool WriteLogFile(const QString &path, const QStringList &lines, QString *errorText) {
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    const QByteArray bytes = LogFileBytes(lines);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

} // namespace vireth
