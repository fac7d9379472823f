#pragma once
// Which start list is open, when it last reached the disk and whether it has changes since: shown beside
// the page tabs, so the operator sees it on the main page without the window's caption changing.

#include "app_shell/competitor_panel.h"

#include <QDateTime>
#include <QString>

namespace vireth {

class ListStatus : public ElidingLabel {
    Q_OBJECT
public:
    explicit ListStatus(QWidget *parent = nullptr);

    // A list was opened from `path` (empty: none is open). It has no save of this run yet.
    void ListOpened(const QString &path);
    // The list's file at `path` reached the disk at `onDisk`.
    void ListSaved(const QString &path, const QDateTime &onDisk);
    void SetModified(bool modified);
    // The language of its words, as a code ("de", "fr", "nl"; see LanguageOfFile): the language files
    // have no lines for them, so they come from a small table of their own; English for a language the
    // table lacks or an empty code.
    void SetLanguage(const QString &code);

    QString FilePath() const { return m_path; }
    QDateTime LastSaved() const { return m_saved; }
    bool Modified() const { return m_modified; }

private:
    void Refresh();
    QString m_path;
    QDateTime m_saved;
    bool m_modified = false;
    QString m_savedWord;
    QString m_unsavedWord;
};

} // namespace vireth
