#include "app_shell/list_status.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace vireth {

ListStatus::ListStatus(QWidget *parent) : ElidingLabel(parent) {
    setObjectName(QStringLiteral("ListStatus"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setContentsMargins(8, 0, 8, 0);
    Refresh();
}

void ListStatus::ListOpened(const QString &path) {
    m_path = path;
    m_saved = QDateTime();
    m_modified = false;
    Refresh();
}

void ListStatus::ListSaved(const QString &path, const QDateTime &onDisk) {
    m_path = path;
    m_saved = onDisk;
    Refresh();
}

void ListStatus::SetModified(bool modified) {
    if (m_modified == modified)
        return;
    m_modified = modified;
    Refresh();
}

void ListStatus::Refresh() {
    if (m_path.isEmpty()) {
        setText(m_modified ? QStringLiteral("No start list file \u2022 unsaved changes")
                           : QStringLiteral("No start list open"));
        setToolTip(QString());
        return;
    }
    QString shown = QFileInfo(m_path).fileName();
    if (m_saved.isValid())
        shown += QStringLiteral(" \u2022 saved ") + m_saved.toString(QStringLiteral("HH:mm:ss"));
    if (m_modified)
        shown += QStringLiteral(" \u2022 unsaved changes");
    setText(shown);
    setToolTip(QDir::toNativeSeparators(m_path));
    QFont f = font();
    f.setBold(m_modified);
    setFont(f);
}

} // namespace vireth
