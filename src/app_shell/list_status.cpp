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
    // Its words are English in every language (the language files have no lines for them), so with no
    // list open it says nothing.
    QString shown = QFileInfo(m_path).fileName();
    if (m_path.isEmpty() && !m_modified) {
        setText(QString());
        setToolTip(QString());
        return;
    }
    if (m_saved.isValid())
        shown += QStringLiteral(" \u2022 saved ") + m_saved.toString(QStringLiteral("HH:mm:ss"));
    if (m_modified)
        shown += QStringLiteral(" \u2022 unsaved changes");
    if (shown.startsWith(QStringLiteral(" \u2022 ")))
        shown.remove(0, 3);
    setText(shown);
    setToolTip(QDir::toNativeSeparators(m_path));
    QFont f = font();
    f.setBold(m_modified);
    setFont(f);
}

} // namespace vireth
