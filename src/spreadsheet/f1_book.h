#pragma once
// TF1Book: the spreadsheet control that holds the start list. It owns a workbook (sheets of sparse cells,
// formats, fonts, column widths, merged ranges, print settings) and offers the operations the timing
// desk uses on it: cell access by row and column, selection and number format, sorting, clearing,
// clipboard, and reading and writing Excel .xls files.
//
// Rows and columns count from 1 (row 1 holds the headings). Only the first sheet is addressed by the cell
// operations; other sheets are kept and written back unchanged.
//
// This object is not a widget, so the results-sheet logic can use it without a window. The grid that
// shows and edits it is TF1BookView (view/f1_book_view.h).

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vireth {
class Workbook;
}

class TF1Book : public QObject {
    Q_OBJECT
public:
    // File-type codes of ReadEx and Write.
    static constexpr short FileTypeExcel97 = 11; // BIFF8, Excel 97-2003 (also the type Write takes)
    static constexpr short FileTypeExcel5 = 5;   // BIFF5/BIFF7, Excel 5.0/95
    static constexpr short FileTypeExcel4 = 4;   // BIFF4 and older worksheets
    static constexpr short FileTypeFailure = 8;  // could not be read; LastError() tells why
    static constexpr short FileTypeXlsx = 20; // Office Open XML (.xlsx, .xlsm read as data); Write takes it

    static constexpr int MaxRow = 65536;
    static constexpr int MaxCol = 256;

    explicit TF1Book(QObject *parent = nullptr);
    ~TF1Book() override;

    // Holds back the change notifications (cellChanged, sheetReset, selectionChanged) of what is done
    // while it lives and sends them when the outermost batch ends: the cells that changed, or one
    // sheetReset when many did, then the selection if it ended elsewhere than it began. A sort and its
    // ranks change a thousand cells and move the selection several times; a view that follows each
    // change takes longer than the sort itself. modifiedChanged is never held.
    class ChangeBatch {
    public:
        explicit ChangeBatch(TF1Book &book);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch &) = delete;
        ChangeBatch &operator=(const ChangeBatch &) = delete;

    private:
        TF1Book &m_book;
    };

    // Cell operations on the first sheet. Out-of-range rows or columns read as an empty cell and
    // writes to them are ignored.
    double NumberRC(int row, int col) const;            // the value; 0 for an empty cell or a text
    void SetNumberRC(int row, int col, double value);   // the cell holds the number
    QString TextRC(int row, int col) const;             // displayed text (number format, QLocale())
    void SetTextRC(int row, int col, const QString &t); // "" empties the cell; otherwise stored as text
    QString EntryRC(int row, int col) const;            // the entry as typed; "" when empty
    // Stored as if typed: a number in QLocale()'s or C notation becomes a number, TRUE/FALSE a boolean, a
    // date or time in the locale's short notation a date serial, "'..." the text after the apostrophe;
    // anything else, "=..." included (no formulas are evaluated), a text. "" empties the cell.
    void SetEntryRC(int row, int col, const QString &t);

    bool Modified() const;
    void SetModified(bool modified);
    // Counts every change of the content (each mark as modified, each read): a save of the bytes taken at
    // one count saved the current content only while the count is still the same.
    quint64 ChangeCount() const;

    // Loads the workbook; returns the file-type code, FileTypeFailure when the file cannot be read (the
    // workbook held before stays as it was).
    short ReadEx(const QString &path);
    // Writes the workbook as an Excel 97-2003 .xls (type FileTypeExcel97) or as .xlsx (FileTypeXlsx). The
    // file on disk is replaced only once the new one is complete. Returns false (and sets LastError) on
    // failure.
    bool Write(const QString &path, short type = FileTypeExcel97);
    // The file Write would put under path, in memory, for a writer elsewhere (path only chooses the
    // content type of an .xlsm name). Does not touch the disk or the modified mark.
    bool Serialize(const QString &path, short type, QByteArray *file);
    QString LastError() const;
    // What the last read had to leave out of a damaged file that it read anyway; empty for a sound file.
    QStringList ReadRepairs() const;

    void SetSelection(int row1, int col1, int row2, int col2); // reversed bounds are put in order
    void Selection(int &row1, int &col1, int &row2, int &col2) const;
    // Applies to every cell of the selection, empty ones included (they keep the format for later).
    void SetNumberFormat(const QString &format);
    QString NumberFormat() const; // the format code of the selection's first cell
    // Sorts rows row1..row2 by up to three key columns (1-based sheet columns; negative = descending,
    // 0 = none), moving only the columns col1..col2. sortByRows 1 = sort rows (the only kind offered).
    // A key column outside col1..col2 is ignored, since it would not move with its rows; a reversed
    // range sorts nothing.
    void Sort3(int row1, int col1, int row2, int col2, short sortByRows, int key1, int key2, int key3);
    // Puts rows row1..row2 in the order given, moving only the columns col1..col2: the new row row1 + i
    // receives what row order[i] held (1-based rows). For an order that no key expresses (rows of one
    // kind first); an order that is not a rearrangement of exactly those rows changes nothing.
    void ReorderRows(int row1, int col1, int row2, int col2, const std::vector<int> &order);
    // Every clear type empties the values and keeps the cells' formats; a reversed range clears nothing.
    void ClearRange(int row1, int col1, int row2, int col2, short clearType);

    // Clipboard as tab-separated text: copy puts the displayed texts of the selection (up to the last
    // stored row and column), paste parses each field as typed from the selection's first cell on. A
    // paste of what this control copied itself restores the exact values and formats.
    void ClearClipboard();
    void EditCopy();
    void EditCut();
    void EditPaste();

    void SetShowEditBar(bool show);
    bool ShowEditBar() const;

    void SetDefaultFontName(const QString &name);
    void SetDefaultFontSize(int size);
    void SetDefaultFontCharSet(int charSet);
    QString DefaultFontName() const;
    int DefaultFontSize() const;
    int DefaultFontCharSet() const;

    void SetSheetName(int sheet, const QString &name); // sheet counts from 1
    QString SheetName(int sheet) const;

    // The last row of the first sheet that holds a cell (0 when the sheet is empty).
    int LastRow() const;
    int LastCol() const;

    // The workbook itself, for the grid and the file tools.
    vireth::Workbook &workbook();
    const vireth::Workbook &workbook() const;

signals:
    // A cell of the first sheet changed (by any path); row and col count from 1.
    void cellChanged(int row, int col);
    // Many cells changed at once (load, sort, clear, paste): views reread everything.
    void sheetReset();
    void modifiedChanged(bool modified);
    void selectionChanged(int row1, int col1, int row2, int col2);
    void showEditBarChanged(bool show);

private:
    void notifyCell(int row, int col);
    void notifySheet();
    void notifySelection();
    void endBatch();

    struct Impl;
    std::unique_ptr<Impl> d;
};
