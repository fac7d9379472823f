#pragma once
// Opening a start-list workbook into the sheet and saving it back. The save is the one save of the
// program (by hand, after a finish, after a state, at close): it never throws, reports its own failures
// to the operator and the activity log, and clears the modified mark only when the file is safely on disk.
//
// The save target is the file name held by the save dialog: empty at start, the opened file after an
// open, or what the operator picks in the dialog.

#include "results_sheet/log_sink.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QDateTime;
class TF1Book;

namespace vireth {

class FileReplacement;

class TFileDialog;

// The message texts used here (they follow the loaded language).
struct DataFileTexts {
    QString couldNotOpen = QStringLiteral("Could not open data file!");
    QString fileOpenError = QStringLiteral("File open error");
    QString fileOpened = QStringLiteral("File opened:");
    QString fileSaved = QStringLiteral("File saved:");
    QString fileNotSaved = QStringLiteral("File NOT saved:");
    QString couldNotSave = QStringLiteral("Could not save data file!");
    QString fileSaveError = QStringLiteral("File save error");
    QString dataChangedSave = QStringLiteral("Data changed. Save?");
    QString saveDataCaption = QStringLiteral("Save Data?");
};

enum class OpenOutcome { Cancelled, Opened, Failed };

// "Open File": offers to save a modified workbook (through `save`), asks for a file in the documents
// folder and loads it. On Opened the caller marks the list as loaded.
OpenOutcome OpenDataFile(TF1Book &book, TFileDialog &openDialog, TFileDialog &saveDialog,
                         const QString &documentsDir, const DataFileTexts &texts, const LogSink &log,
                         const std::function<void()> &save);

// Loads a named workbook as "Open File" does after its dialog (also used for a file named at start).
// On success the file becomes the save target, the edit bar shows and the modified mark is cleared.
bool LoadDataFile(TF1Book &book, const QString &path, TFileDialog &saveDialog, const DataFileTexts &texts,
                  const LogSink &log);

// The file type a start list is written in: .xlsx (and .xlsm) names as Office Open XML, every other name
// as an Excel 97-2003 workbook (type 11). A list opened as .xlsx so goes back as .xlsx under its own name.
short StartListFileType(const QString &target);
// The dialogs' filters (from the language file) widened to both formats: the open dialog leads with
// "All start lists" (.xls, .xlsx, .xlsm), the save dialog offers .xlsx beside .xls. A filter that already
// names .xlsx stays as it is.
QString OpenFilterWithAllFormats(const QString &filter);
QString SaveFilterWithAllFormats(const QString &filter);
// The one write of a start list to disk: refuses a target that may not be replaced (read-only, locked,
// a folder) and otherwise writes the workbook in its place, the old file staying whole until the new one
// is complete. Shows nothing and does not touch the modified mark; reason says why it failed. A file that
// another program changed since the program last read or wrote it is first kept beside the list
// (list_file_version.h): keptChanged then names that copy, and ChangedElsewhereText says so.
bool WriteStartList(TF1Book &book, const QString &target, QString *reason = nullptr,
                    QString *keptChanged = nullptr) noexcept;
// WriteStartList in its two halves, for a save whose disk work runs elsewhere: the file in memory (fast,
// on the thread that owns the book), then its bytes put in place of the target (refused as above; any
// thread, touches nothing but the disk).
bool SerializeStartList(TF1Book &book, const QString &target, QByteArray *file,
                        QString *reason = nullptr) noexcept;
bool ReplaceStartListFile(const QString &target, const QByteArray &file, QString *reason = nullptr,
                          QString *keptChanged = nullptr) noexcept;
// ReplaceStartListFile begun before the bytes exist: the list is checked and the temporary file beside it
// made at once, so that only writing, syncing and renaming remain when the bytes come. A refusal or a
// failure in the making is Commit's, with the same reasons; one never committed leaves nothing behind.
class StartListReplacement {
public:
    explicit StartListReplacement(const QString &target) noexcept;
    ~StartListReplacement();
    StartListReplacement(const StartListReplacement &) = delete;
    StartListReplacement &operator=(const StartListReplacement &) = delete;

    const QString &target() const { return m_target; }
    bool Commit(const QByteArray &file, QString *reason = nullptr, QString *keptChanged = nullptr) noexcept;

private:
    QString m_target;
    bool m_refused = false;
    QString m_reason; // why, when refused or the making failed
    std::unique_ptr<FileReplacement> m_file;
};
// After a workbook was read in spite of damage (TF1Book::ReadRepairs): copies the file as it is on disk
// to DamagedOriginalPath beside it, before any save can replace it, logs what was repaired and where the
// copy is, and tells the operator without stopping anything (a notice, not a modal box). Nothing for a
// sound file.
void KeepDamagedOriginal(const TF1Book &book, const QString &path, const LogSink &log);
// "list.xls" read at 14:02:17 on 16 Dec 2026 -> "list-damaged-20261216-140217.xls" in the same folder.
QString DamagedOriginalPath(const QString &path, const QDateTime &when);
// The log line and the main page's alert after a save that first kept the version another program had
// written: "File changed by another program: <list>; that version kept as <copy>".
QString ChangedElsewhereText(const QString &list, const QString &copy);

// "Save File": asks for a target when there is none, then writes the workbook in place of the target.
// Returns whether the file was saved. Never throws. keptChanged as for WriteStartList (the log gets the
// line of ChangedElsewhereText).
bool SaveDataFile(TF1Book &book, TFileDialog &saveDialog, const QString &documentsDir,
                  const DataFileTexts &texts, const LogSink &log, QString *keptChanged = nullptr) noexcept;

} // namespace vireth
