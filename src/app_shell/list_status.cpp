/*
 * Builds the one-line status text of the open start list from its file name, last save time and
 * unsaved changes. The setters store their part of the state and call Refresh, which rebuilds
 * text, tooltip and weight from the members. ListOpened drops the save time and the change flag,
 * so it has to come before ListSaved and SetModified for the same list.
 */
#include "app_shell/list_status.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace vireth {

namespace {
struct StatusWords {
    const char *code;
    const char *saved;
    const char *unsaved;
};
// The languages of the shipped language files; the first row is the default.
const StatusWords Words[] = {
    {"en", "saved", "unsaved changes"},
    {"de", "gespeichert", "ungespeicherte Änderungen"},
    {"fr", "enregistré", "modifications non enregistrées"},
    {"nl", "opgeslagen", "niet-opgeslagen wijzigingen"},
};
} // namespace

ListStatus::ListStatus(QWidget *parent) : ElidingLabel(parent) {
    setObjectName(QStringLiteral("ListStatus"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setContentsMargins(8, 0, 8, 0);
    SetLanguage(QString());
}

void ListStatus::SetLanguage(const QString &code) {
    const StatusWords *words = &Words[0];
    for (const StatusWords &w : Words) {
        if (code.compare(QLatin1String(w.code), Qt::CaseInsensitive) == 0)
            words = &w;
    }
    m_savedWord = QString::fromUtf8(words->saved);
    m_unsavedWord = QString::fromUtf8(words->unsaved);
    Refresh();
}

void ListStatus::ListOpened(const QString &path) {
    m_path = path;
    m_saved = QDateTime();
    m_modified = false;
    Refresh();
}

// Leaves the change flag alone: until SetModified(false) the label shows the save time and the
// unsaved words side by side.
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
    // With no list open and nothing changed it says nothing.
    QString shown = QFileInfo(m_path).fileName();
    if (m_path.isEmpty() && !m_modified) {
        setText(QString());
        setToolTip(QString());
        return;
    }
    if (m_saved.isValid())
        shown += QStringLiteral(" \u2022 ") + m_savedWord + QLatin1Char(' ') +
                 m_saved.toString(QStringLiteral("HH:mm:ss"));
    if (m_modified)
        shown += QStringLiteral(" \u2022 ") + m_unsavedWord;
    // With changes but no path the name is empty and the text starts with the separator; removing
    // its three characters turns " • unsaved changes" into "unsaved changes".
    if (shown.startsWith(QStringLiteral(" \u2022 ")))
        shown.remove(0, 3);
    setText(shown);
    setToolTip(QDir::toNativeSeparators(m_path));
    QFont f = font();
    f.setBold(m_modified);
    setFont(f);
}

} // namespace vireth
