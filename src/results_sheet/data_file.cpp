#include "results_sheet/data_file.h"

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "results_sheet/write_access.h"
#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook_format.h"

#include <QFileInfo>

namespace vireth {
namespace {

short ReadWorkbook(TF1Book &book, const QString &path) {
    try {
        return book.ReadEx(path);
    } catch (...) {
        return TF1Book::FileTypeFailure;
    }
}

} // namespace

bool WriteStartList(TF1Book &book, const QString &target, QString *reason) noexcept {
    // The write-access test refuses a file that may not be replaced before anything is written; the
    // control then writes beside the old file and replaces it only with a complete new one, so a failed
    // write (full disk, lost folder, crash) leaves the old start list as it was.
    try {
        if (!MayReplaceFile(target)) {
            if (reason)
                *reason = QStringLiteral("the file is read-only, locked or not a file");
            return false;
        }
        if (book.Write(target, StartListFileType(target)))
            return true;
        if (reason)
            *reason = book.LastError();
    } catch (const std::exception &e) {
        if (reason)
            *reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (reason)
            *reason = QStringLiteral("unknown failure");
    }
    return false;
}

short StartListFileType(const QString &target) {
    return workbookFormatForName(target) == WorkbookFormat::Xlsx ? TF1Book::FileTypeXlsx
                                                                 : TF1Book::FileTypeExcel97;
}

QString OpenFilterWithAllFormats(const QString &filter) {
    if (filter.contains(QLatin1String("*.xlsx"), Qt::CaseInsensitive))
        return filter;
    return QStringLiteral("All start lists|*.xls;*.xlsx;*.xlsm|") + filter +
           QStringLiteral("|Excel Workbooks|*.xlsx;*.xlsm");
}

QString SaveFilterWithAllFormats(const QString &filter) {
    if (filter.contains(QLatin1String("*.xlsx"), Qt::CaseInsensitive))
        return filter;
    return filter + QStringLiteral("|Excel Workbook|*.xlsx");
}

OpenOutcome OpenDataFile(TF1Book &book, TFileDialog &openDialog, TFileDialog &saveDialog,
                         const QString &documentsDir, const DataFileTexts &texts, const LogSink &log,
                         const std::function<void()> &save) {
    openDialog.InitialDir = documentsDir;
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
        ShowMessageBox(texts.couldNotOpen, texts.fileOpenError, MB_OK);
        log(texts.fileOpenError + QLatin1Char(' ') + fullPath);
        return false;
    }
    book.SetShowEditBar(true);
    saveDialog.FileName = fullPath;
    log(texts.fileOpened + QLatin1Char(' ') + fullPath);
    book.SetModified(false);
    return true;
}

bool SaveDataFile(TF1Book &book, TFileDialog &saveDialog, const QString &documentsDir,
                  const DataFileTexts &texts, const LogSink &log) noexcept {
    QString target;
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
        saved = WriteStartList(book, target);
        if (saved) {
            book.SetModified(false);
            log(texts.fileSaved + QLatin1Char(' ') + target);
            return true;
        }
    } catch (...) {
        saved = false;
    }
    // Reporting must not throw either: a failing box or log still leaves the caller running.
    try {
        ShowMessageBox(texts.couldNotSave, texts.fileSaveError, MB_OK);
        log(texts.fileNotSaved + QLatin1Char(' ') + target);
    } catch (...) {
    }
    return false;
}

} // namespace vireth
