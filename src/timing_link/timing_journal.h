#pragma once
// The journal of the timing port: every byte received, with the wall-clock time it arrived, appended to a
// text file in the documents folder, one file a day. It is what a jury asks for ("what did the board show
// at 14:02?") and what a rebuild feeds back after a crash, so it is written as the bytes arrive and
// synced to disk often.
//
// The file is plain text, one record a line (LF; a CR LF written by an editor reads the same):
//
//   # Torvalo Vireth journal 2026-12-16 ...      first line; further '#' lines are notes
//   14:02:17.305 A 17       .00:00:04.100  \x0d   time of day (ms), one space, the bytes
//
// Bytes 32..126 stand for themselves except the backslash; every other byte, the backslash included, is
// written as \xHH. A record never holds a raw CR or LF, so any byte value, a line split across reads and a
// CR without LF all come back exactly. A chunk is split after each line end so that a board line starts a
// record and the file reads line by line. A file cut off inside a record (a power cut) still reads: the
// cut record gives the bytes that are whole, and the next run starts on a fresh line.

#include "platform/background_sync.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
class QTimer;

namespace vireth {

inline constexpr char JournalHeaderStart[] = "# Torvalo Vireth journal";

// "TorvaloVirethJournal-2026-12-16.txt".
QString JournalFileName(const QDate &day);

// One record: bytes received at one moment (milliseconds since midnight, local time).
struct JournalRecord {
    int msOfDay = 0;
    QByteArray bytes;
};

// The lines of the file for bytes received at `when` (split after line ends), each ending in LF.
QByteArray FormatJournalRecords(const QTime &when, const QByteArray &bytes);
// "14:02:17.305".
QByteArray FormatTimeOfDay(int msOfDay);
// HH:MM, HH:MM:SS or HH:MM:SS.mmm; -1 for anything else.
int ParseTimeOfDay(const QString &text);

// A '#' note with its time of day, and how many records come before it.
struct JournalNote {
    int msOfDay = 0;
    QByteArray text; // after the time and its space
    qsizetype recordsBefore = 0;
};

// A state the operator applied to a competitor: the board's lines cannot tell it, so the journal keeps
// it as a note, and a rebuild applies it again at its place among the records:
//   # 14:05:12.345 State applied: start number 17, "DISQ"
// The state is written as a record's bytes are (UTF-8; \xHH for bytes outside 32..126, the backslash and
// the double quote), so the quotes around it are always its own.
struct AppliedState {
    int startNumber = 0;
    QString state;
};
QByteArray FormatStateAppliedNote(const AppliedState &applied);
// The applied state of a note's text; nullopt for any other note.
std::optional<AppliedState> ParseStateAppliedNote(const QByteArray &noteText);

struct JournalContents {
    QList<JournalRecord> records;
    // The timed notes after the header (ports opened, starts, states applied), in file order.
    QList<JournalNote> notes;
    // The file did not end with a whole line: its last record is cut.
    bool truncated = false;
    // Lines that are neither a record nor a note (zeros left by a power cut, a hand edit): skipped.
    int damagedLines = 0;
    int firstDamagedLine = 0; // 1-based
};

// Whether these first bytes of a file are a journal's.
bool IsJournal(const QByteArray &start);
// Reads a journal's text (the header is not checked here: IsJournal does that).
JournalContents ReadJournal(const QByteArray &text);
// What was wrong with a journal, for a message ("2 damaged lines skipped (the first is line 7)"); empty
// when it read cleanly. A cut last record is not mentioned: it is what a crash leaves, and it reads.
QString JournalDamageText(const JournalContents &contents);
// The bytes of the records from `fromMsOfDay` on (all with 0), concatenated as they were received.
QByteArray JournalBytes(const JournalContents &contents, int fromMsOfDay = 0);

// Appends to the day's journal in a folder. Every append is written through to the operating system at
// once (a killed program loses nothing), into the file its path names at that moment: a file found gone
// (its folder removed and made again) is started again with a note of the gap; the file is synced to the disk
// within SyncDelayMs of a write and whenever Sync() is called (after a line that wrote a result), so a power
// cut loses at most that second. The sync itself runs on a thread of its own: the line's handling goes on
// while the disk works.
class TimingJournal : public QObject {
    Q_OBJECT
public:
    static constexpr int SyncDelayMs = 1000;
    using Clock = std::function<QDateTime()>;

    // The clock is the wall clock unless a test gives its own.
    explicit TimingJournal(const QString &folder, Clock clock = {}, QObject *parent = nullptr);
    ~TimingJournal() override;

    // Opens today's file (made with its header if new). False with ErrorText() when it cannot be written.
    bool Open();
    bool IsOpen() const;
    QString FilePath() const { return m_path; }
    QString ErrorText() const { return m_error; }

    // Records bytes received now. A day that has turned moves on to the new day's file.
    void Append(const QByteArray &bytes);
    // A '#' note line with the time (a port opened, the program started).
    void AppendNote(const QString &text);
    // A state applied by hand, as FormatStateAppliedNote writes it.
    void AppendStateApplied(const AppliedState &applied);
    // Has what has been written pushed to the disk, without waiting for it; nothing to do when nothing
    // was written since.
    void Sync();
    // Sync(), and returns once the disk has it.
    void SyncNow();
    bool SyncPending() const { return m_dirty; }

signals:
    // A write or sync failed (disk full, medium pulled); once until a write succeeds again.
    void writeFailed(const QString &reason);
    // A write succeeded after writeFailed or a failed Open().
    void writeResumed();
    // The file was gone from its folder (the folder removed and made again, a share reconnected) and a new
    // one was started; the text says so, as the note at the top of the new file does.
    void reopened(const QString &text);

private:
    void fail(const QString &reason);

    bool openFor(const QDate &day);
    void appendNoteBytes(const QByteArray &text);
    void write(const QByteArray &lines);

    QString m_folder;
    Clock m_clock;
    QDate m_day;
    QString m_path;
    QString m_error;
    std::unique_ptr<QFile> m_file;
    QTimer *m_syncTimer;
    // Declared after the file: it goes first, finishing its sync while the file is still open.
    std::unique_ptr<BackgroundSync> m_syncer;
    bool m_dirty = false;
    bool m_failing = false;
    bool m_openFailed = false;
    // The file was found gone; the next file opened starts with a note of the gap.
    bool m_lost = false;
};

} // namespace vireth
