#pragma once
// Telling an unclean end at the next start. A running program keeps a small marker file in the documents
// folder (when it started, its process, its journal, the start list it has open) and removes it at an
// orderly end; a marker found at start means the previous run crashed, was killed or lost its power, and
// the program says so, naming the journal and the command that rebuilds the list from it.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <future>
#include <optional>

namespace vireth {

inline const QString RunMarkerFileName = QStringLiteral("TorvaloVirethRunning.txt");

struct RunRecord {
    QDateTime started;
    qint64 processId = 0;
    QString journal;
    QString startList; // empty while none was opened
};

// The marker's text and back; nullopt for a text that is no marker.
QByteArray FormatRunRecord(const RunRecord &record);
std::optional<RunRecord> ParseRunRecord(const QByteArray &text);

// The text shown and logged for a run that did not end in order.
QString UncleanEndText(const RunRecord &previous);

class RunMarker {
public:
    // Puts a marker's text whole in place of the file at path, synced to the disk; false when it could
    // not. The program's own unless a test gives one.
    using WriteFunction = std::function<bool(const QString &path, const QByteArray &text)>;

    explicit RunMarker(const QString &folder, WriteFunction write = {});
    // Waits for a marker still being written.
    ~RunMarker();
    RunMarker(const RunMarker &) = delete;
    RunMarker &operator=(const RunMarker &) = delete;

    // Reads what an earlier run left behind and puts this run's marker in its place. Returns the earlier
    // run when it did not end in order. A marker of a program that is still running is left alone (and
    // this run keeps none). The marker is written and synced on a thread of its own, beside the start of
    // the window: syncing takes a millisecond here and many on a slow disk, and nothing the start does
    // needs the marker on the disk first. Everything later that touches the marker waits for it.
    std::optional<RunRecord> Begin(const RunRecord &self);
    // The start list this run has open, for the rebuild command of a later start.
    void SetStartList(const QString &path);
    // The orderly end: the marker goes.
    void End();
    // Whether this run keeps a marker (it waits for the marker being written).
    bool Owned();
    QString FilePath() const { return m_path; }

private:
    // Waits for the marker of Begin, if it is still being written; it is this run's when it was written.
    void finishWriting();

    QString m_path;
    WriteFunction m_write;
    RunRecord m_self;
    bool m_owned = false;
    std::future<bool> m_writing;
};

} // namespace vireth
