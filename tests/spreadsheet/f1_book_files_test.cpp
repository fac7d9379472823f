// TF1Book reading and writing .xls files: what a written workbook shows after reading it back, dates of
// both date systems against the texts Excel computed, real start lists, and refused files.

#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook.h"

#include "locale_scope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Resolves a stored .xls file by name for the tests that only read. VIRETH_SHARED_DIR must be a
// string literal, because it is joined to the folder name at compile time. The tests that write
// make their files in a QTemporaryDir instead, so the fixtures stay unchanged.
QString fixture(const char *name) {
    return QDir(QStringLiteral(VIRETH_SHARED_DIR "/fixtures/xls")).filePath(QString::fromUtf8(name));
}

TEST(TF1BookFiles, WrittenWorkbookShowsTheSameTextsWhenReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("startlist.xls"));
    struct {
        const char *format;
        double value;
    } cells[] = {{"0.00", 70.1},        {"#,##0", 1234567},      {"0%", 0.256},
                 {"dd.mm.yyyy", 34700}, {"[h]:mm:ss", 1.25},     {"0.000\" s\"", 45.123},
                 {"General", 1.0 / 3},  {"0.00;[Red]-0.00", -4}, {"@", 12}};
    TF1Book book;
    book.SetTextRC(1, 1, QStringLiteral("Bib"));
    book.SetTextRC(1, 2, QStringLiteral("Rider"));
    for (int i = 0; i < int(std::size(cells)); ++i) {
        // Row 1 holds the headings, so cells[0] lands in row 2 and cells[3], the date, in row 5.
        // The fixed texts at the end of the test count on this offset.
        const int row = i + 2;
        book.SetNumberRC(row, 1, i + 1);
        book.SetTextRC(row, 2, QStringLiteral("Rider Ä%1").arg(i));
        // SetNumberFormat takes no cell and acts on the selection, so the selection has to move to
        // this row first. The value follows the format and must leave it in place.
        book.SetSelection(row, 3, row, 3);
        book.SetNumberFormat(QString::fromUtf8(cells[i].format));
        book.SetNumberRC(row, 3, cells[i].value);
    }
    // "TRUE" goes in as a typed entry and is interpreted, while the "0" below is stored as text
    // and must not come back as a number.
    book.SetEntryRC(2, 4, QStringLiteral("TRUE"));
    book.SetTextRC(3, 4, QStringLiteral("0"));
    book.SetSheetName(1, QStringLiteral("Springen 1"));
    ASSERT_TRUE(book.Write(path, TF1Book::FileTypeExcel97)) << book.LastError().toStdString();
    EXPECT_FALSE(book.Modified());

    TF1Book back;
    // The cell lies outside the written range, so a read that merged into the held workbook
    // instead of replacing it would leave the 1 standing.
    back.SetNumberRC(40, 40, 1); // replaced by the read
    ASSERT_EQ(back.ReadEx(path), TF1Book::FileTypeExcel97) << back.LastError().toStdString();
    EXPECT_FALSE(back.Modified());
    EXPECT_EQ(back.NumberRC(40, 40), 0);
    EXPECT_EQ(back.SheetName(1), QStringLiteral("Springen 1"));
    // Texts depend on the default locale at the time of the call, so both books are asked under
    // the same scope. Column 4 is mostly empty, which compares empty cells too.
    for (const QLocale &locale : {commaLocale(), pointLocale()}) {
        LocaleScope scope(locale);
        for (int row = 1; row <= int(std::size(cells)) + 1; ++row)
            for (int col = 1; col <= 4; ++col) {
                EXPECT_EQ(back.TextRC(row, col), book.TextRC(row, col)) << row << "," << col;
                EXPECT_EQ(back.EntryRC(row, col), book.EntryRC(row, col)) << row << "," << col;
                EXPECT_EQ(back.NumberRC(row, col), book.NumberRC(row, col)) << row << "," << col;
            }
    }
    // Comparing two books cannot show an error both share, so three texts are fixed here. Serial
    // 34700 is 1 January 1995, and 1.25 days are 30 hours, which [h] does not wrap at 24.
    LocaleScope scope(commaLocale());
    EXPECT_EQ(back.TextRC(2, 3), QStringLiteral("70,10"));
    EXPECT_EQ(back.TextRC(5, 3), QStringLiteral("01.01.1995"));
    EXPECT_EQ(back.TextRC(6, 3), QStringLiteral("30:00:00"));
}

// The fixtures hold the same serials in the 1900 and the 1904 date system next to the date texts that
// Excel itself computed; with the same format our display must agree with them.
TEST(TF1BookFiles, DatesOfBothSystemsMatchExcelsOwnTexts) {
    for (const char *name : {"dates_1900.xls", "dates_1904.xls"}) {
        TF1Book book;
        ASSERT_EQ(book.ReadEx(fixture(name)), TF1Book::FileTypeExcel97) << name;
        book.SetSelection(1, 2, 5, 2);
        book.SetNumberFormat(QStringLiteral("yyyy-mm-dd"));
        for (int row = 1; row <= 5; ++row) {
            // Two empty cells would compare equal, so a missing reference text has to fail before
            // the comparison.
            ASSERT_FALSE(book.TextRC(row, 3).isEmpty()) << name << " row " << row;
            EXPECT_EQ(book.TextRC(row, 2), book.TextRC(row, 3)) << name << " row " << row;
        }
    }
}

TEST(TF1BookFiles, ReadsStartListsOfOtherWriters) {
    LocaleScope scope(commaLocale());
    for (const char *name :
         {"gen_startlist_xlwt.xls", "gen_startlist_lo.xls", "gen_startlist_gnumeric.xls"}) {
        TF1Book book;
        // Sets the flag first, so that the check below proves that reading clears it.
        book.SetModified(true);
        ASSERT_EQ(book.ReadEx(fixture(name)), TF1Book::FileTypeExcel97) << name;
        EXPECT_FALSE(book.Modified()) << name;
        EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("Bib")) << name;
        EXPECT_EQ(book.TextRC(2, 2), QStringLiteral("Anna Müller")) << name;
        EXPECT_EQ(book.NumberRC(2, 1), 1) << name;
        EXPECT_EQ(book.NumberRC(2, 7), 1.5) << name;
        EXPECT_EQ(book.SheetName(1), QStringLiteral("Start list")) << name;
    }
}

TEST(TF1BookFiles, RefusedFilesKeepTheHeldWorkbook) {
    for (const char *name : {"bad_truncated.xls", "enc_rc4.xls", "not_xls_bmp.xls", "bad_msat.xls"}) {
        TF1Book book;
        // This edit also sets the modified flag, which a refused read must leave set along with
        // the text. Each file gets a new book, so an earlier error message cannot satisfy the
        // LastError check.
        book.SetTextRC(1, 1, QStringLiteral("Bib"));
        EXPECT_EQ(book.ReadEx(fixture(name)), TF1Book::FileTypeFailure) << name;
        EXPECT_FALSE(book.LastError().isEmpty()) << name;
        EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("Bib")) << name;
        EXPECT_TRUE(book.Modified()) << name;
    }
}

TEST(TF1BookFiles, OlderFormatsReportTheirType) {
    TF1Book book;
    EXPECT_EQ(book.ReadEx(fixture("biff5_cp1251_ru.xls")), TF1Book::FileTypeExcel5);
    EXPECT_EQ(book.ReadEx(fixture("biff4_raw.xls")), TF1Book::FileTypeExcel4);
}

TEST(TF1BookFiles, WriteReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xls"));
    {
        // The inner block closes the file before Write replaces it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    TF1Book book;
    book.SetNumberRC(2, 1, 17);
    // Without a type argument Write produces the Excel 97 format, as the read below confirms.
    ASSERT_TRUE(book.Write(path));
    TF1Book back;
    ASSERT_EQ(back.ReadEx(path), TF1Book::FileTypeExcel97);
    EXPECT_EQ(back.NumberRC(2, 1), 17);
}

} // namespace
