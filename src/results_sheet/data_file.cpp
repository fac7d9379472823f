#include "results_sheet/data_file.h"

#include "platform/file_dialog.h"
#include "platform/file_replace.h"
#include "platform/message_box.h"
#include "results_sheet/list_file_version.h"
#include "results_sheet/write_access.h"
#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook_format.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace vireth {
namespace {

// An exception during the read is folded into FileTypeFailure, so the caller has a single failure
// value to test.
short ReadWorkbook(TF1Book &book, const QString &path) {
    try {
        return book.ReadEx(path);
    } catch (...) {
        return TF1Book::FileTypeFailure;
    }
}

} // namespace

bool WriteStartList(TF1Book &book, const QString &target, QString *reason, QString *keptChanged) noexcept {
    // A file that may not be replaced is refused before anything is written; the file is then written
    // beside the old one and replaces it only once complete, so a failed write (full disk, lost folder,
    // crash) leaves the old start list as it was.
    QByteArray file;
    return SerializeStartList(book, target, &file, reason) &&
           ReplaceStartListFile(target, file, reason, keptChanged);
}

namespace {

// Runs a step of the save; an exception becomes its failure with a reason, never an escape.
template <typename Step> bool Guarded(QString *reason, Step step) noexcept {
    // A step that returns false must set its own reason; text is filled in here just for
    // exceptions.
    try {
        return step();
    } catch (const std::exception &e) {
        if (reason)
            *reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (reason)
            *reason = QStringLiteral("unknown failure");
    }
    return false;
}

} // namespace

bool SerializeStartList(TF1Book &book, const QString &target, QByteArray *file, QString *reason) noexcept {
    return Guarded(reason, [&] {
        if (book.Serialize(target, StartListFileType(target), file))
            return true;
        if (reason)
            *reason = book.LastError();
        return false;
    });
}

bool ReplaceStartListFile(const QString &target, const QByteArray &file, QString *reason,
                          QString *keptChanged) noexcept {
    return StartListReplacement(target).Commit(file, reason, keptChanged);
}

StartListReplacement::StartListReplacement(const QString &target) noexcept : m_target(target) {
    // A constructor has no result to return, so a refusal or an exception is kept in m_refused and
    // m_reason until Commit is called.
    m_refused = !Guarded(&m_reason, [&] {
        if (!MayReplaceFile(target)) {
            m_reason = QStringLiteral("the file is read-only, locked or not a file");
            return false;
        }
        m_file = std::make_unique<FileReplacement>(target);
        return true;
    });
}

// Defined here because the header only forward-declares FileReplacement, and unique_ptr needs the
// complete type to delete it.
StartListReplacement::~StartListReplacement() = default;

bool StartListReplacement::Commit(const QByteArray &file, QString *reason, QString *keptChanged) noexcept {
    if (keptChanged)
        keptChanged->clear();
    if (m_refused || !m_file) {
        if (reason)
            *reason = m_reason;
        return false;
    }
    return Guarded(reason, [&] {
        // What another program wrote into the list since it was last seen is kept before it is replaced;
        // one that cannot be kept is not replaced.
        QString error, kept;
        if (!KeepListChangedElsewhere(m_target, &kept, &error)) {
            if (reason)
                *reason = error;
            return false;
        }
        if (keptChanged)
            *keptChanged = kept;
        if (m_file->Commit(file, &error)) {
            RememberListFileWritten(m_target, file);
            return true;
        }
        if (reason)
            *reason = error;
        return false;
    });
}

short StartListFileType(const QString &target) {
    return workbookFormatForName(target) == WorkbookFormat::Xlsx ? TF1Book::FileTypeXlsx
                                                                 : TF1Book::FileTypeExcel97;
}

QString OpenFilterWithAllFormats(const QString &filter) {
    // OpenDataFile stores the result back in the dialog, so this test also keeps a second open
    // from widening the filter again. For example, "Lists|*.xls" becomes "All start
    // lists|*.xls;*.xlsx;*.xlsm|Lists|*.xls|Excel Workbooks|*.xlsx;*.xlsm", and from then on it is
    // returned as it is.
    if (filter.contains(QLatin1String("*.xlsx"), Qt::CaseInsensitive))
        return filter;
    return QStringLiteral("All start lists|*.xls;*.xlsx;*.xlsm|") + filter +
           QStringLiteral("|Excel Workbooks|*.xlsx;*.xlsm");
}

QString SaveFilterWithAllFormats(const QString &filter) {
    if (filter.contains(QLatin1String("*.xlsx"), Qt::CaseInsensitive))
        return filter;
    // The new entry goes last, so the entries already in the filter keep their positions.
    return filter + QStringLiteral("|Excel Workbook|*.xlsx");
}

QString DamagedOriginalPath(const QString &path, const QDateTime &when) {
    return CopyBesideListPath(path, QStringLiteral("damaged"), when);
}

QString ChangedElsewhereText(const QString &list, const QString &copy) {
    return QStringLiteral("File changed by another program: %1; that version kept as %2")
        .arg(QDir::toNativeSeparators(list), QDir::toNativeSeparators(copy));
}

void KeepDamagedOriginal(const TF1Book &book, const QString &path, const LogSink &log) {
    const QStringList repairs = book.ReadRepairs();
    if (repairs.isEmpty())
        return;
    // The first save will replace the file with what could be read of it; whatever the reading left out
    // is then only in this copy.
    const QString copy = DamagedOriginalPath(path, QDateTime::currentDateTime());
    const QString native = QDir::toNativeSeparators(path);
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the file name
    // is not taken for a placeholder.
    QString line =
        QStringLiteral("Damaged file read anyway: %1 (%2)").arg(native, repairs.join(QStringLiteral("; ")));
    QString notice = QStringLiteral("The file %1 is damaged; it was read anyway (%2).\n\n")
                         .arg(native, repairs.join(QStringLiteral("; ")));
    QFile original(path);
    // QFile::copy does not overwrite, so a file already bearing the copy's name stays as it is and
    // the else branch reports the failure.
    if (original.copy(copy)) {
        line += QStringLiteral(", original kept as ") + QDir::toNativeSeparators(copy);
        notice += QStringLiteral("The original is kept unchanged as %1. Check the list before the class; "
                                 "saving writes what was read.")
                      .arg(QDir::toNativeSeparators(copy));
    } else {
        line += QStringLiteral(", no copy of the original could be kept: ") + original.errorString();
        notice += QStringLiteral("No copy of the original could be kept (%1): make one by hand before "
                                 "saving, or saving replaces it.")
                      .arg(original.errorString());
    }
    log(line);
    ShowNotice(notice, QStringLiteral("Damaged file"));
}

OpenOutcome OpenDataFile(TF1Book &book, TFileDialog &openDialog, TFileDialog &saveDialog,
                         const QString &documentsDir, const DataFileTexts &texts, const LogSink &log,
                         const std::function<void()> &save) {
    openDialog.InitialDir = documentsDir;
    // Asked before the file dialog, so save may have run even when the outcome is Cancelled.
    if (book.Modified() &&
        ShowMessageBox(texts.dataChangedSave, texts.saveDataCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        save();
    }
    openDialog.Filter = OpenFilterWithAllFormats(openDialog.Filter);
    if (!openDialog.Execute()) {
        return OpenOutcome::Cancelled;
    }
    return LoadDataFile(book, openDialog.FileName, saveDialog, texts, log) ? OpenOutcome::Opened
                                                                           : OpenOutcome::Failed;
}

bool LoadDataFile(TF1Book &book, const QString &path, TFileDialog &saveDialog, const DataFileTexts &texts,
                  const LogSink &log) {
    const QString fullPath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    if (fullPath.isEmpty() || ReadWorkbook(book, fullPath) == TF1Book::FileTypeFailure) {
        // In the log before the box: a box nobody answers must not keep the reason out of it.
        log(texts.fileOpenError + QLatin1Char(' ') + QDir::toNativeSeparators(fullPath));
        ShowMessageBox(texts.couldNotOpen, texts.fileOpenError, MB_OK);
        return false;
    }
    // A save compares the file with the version read now: changes made elsewhere since are kept.
    RememberListFileRead(fullPath);
    book.SetShowEditBar(true);
    saveDialog.FileName = fullPath;
    log(texts.fileOpened + QLatin1Char(' ') + QDir::toNativeSeparators(fullPath));
    KeepDamagedOriginal(book, fullPath, log);
    book.SetModified(false);
    return true;
}

bool SaveDataFile(TF1Book &book, TFileDialog &saveDialog, const QString &documentsDir,
                  const DataFileTexts &texts, const LogSink &log, QString *keptChanged) noexcept {
    QString target, kept;
    if (keptChanged)
        keptChanged->clear();
    bool saved = false;
    try {
        saveDialog.InitialDir = documentsDir;
        saveDialog.Filter = SaveFilterWithAllFormats(saveDialog.Filter);
        if (saveDialog.FileName.isEmpty() && !saveDialog.Execute()) {
            saveDialog.FileName.clear();
        }
        target = saveDialog.FileName;
        if (target.isEmpty()) {
            log(texts.fileNotSaved + QLatin1Char(' '));
            return false;
        }
        saved = WriteStartList(book, target, nullptr, &kept);
        if (!kept.isEmpty()) {
            log(ChangedElsewhereText(target, kept));
            if (keptChanged)
                *keptChanged = kept;
        }
        if (saved) {
            book.SetModified(false);
            log(texts.fileSaved + QLatin1Char(' ') + QDir::toNativeSeparators(target));
            return true;
        }
    } catch (...) {
        saved = false;
    }
    // Reporting must not throw either: a failing box or log still leaves the caller running. The log
    // comes first: a box nobody answers must not keep the failure out of it.
    try {
        log(texts.fileNotSaved + QLatin1Char(' ') + QDir::toNativeSeparators(target));
    } catch (...) {
    }
    try {
        ShowMessageBox(texts.couldNotSave, texts.fileSaveError, MB_OK);
    } catch (...) {
    }
    return false;
}

} // namespace vireth
