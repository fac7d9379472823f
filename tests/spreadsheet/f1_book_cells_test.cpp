// Cell operations of TF1Book: values, displayed texts and entries in both locales, Modified through
// every path, number formats on a selection, clearing and reading failures.

#include "spreadsheet/f1_book.h"
#include "spreadsheet/workbook.h"

#include "locale_scope.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Drives TF1Book through its public calls and compares what it stores, shows and signals with
// expected values. A table of typed entries runs first, then separate tests for formats, range
// limits, the Modified flag, clearing, files, properties, selection and batches. Tests build a
// fresh book, and where notifications matter they attach a QSignalSpy after the setup calls, so
// that setup signals don't reach the counts. Rows and columns passed to the book count from 1,
// while those passed to its workbook count from 0.
struct EntryCase {
    const char *typed;
    bool comma;
    double number;     // NumberRC afterwards
    const char *entry; // EntryRC afterwards
    const char *text;  // TextRC afterwards (General format)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const EntryCase &c, std::ostream *os) {
    *os << '"' << c.typed << "\" in " << (c.comma ? "de" : "en");
}

class SetEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(SetEntryTest, StoresWhatTypingStores) {
    const EntryCase &c = GetParam();
    // The book is given no locale of its own, so the scope has to live through the entry and all
    // three reads.
    LocaleScope scope(c.comma ? commaLocale() : pointLocale());
    TF1Book book;
    book.SetEntryRC(2, 3, QString::fromUtf8(c.typed));
    EXPECT_EQ(book.NumberRC(2, 3), c.number);
    EXPECT_EQ(book.EntryRC(2, 3).toStdString(), c.entry);
    EXPECT_EQ(book.TextRC(2, 3).toStdString(), c.text);
}

// In the comma locale "70.1" is still a number and reads back as "70,1". A leading apostrophe
// forces a text and is dropped, so "'4" reads 0 as a number. A formula is kept as its text. Both
// dates mean 4 March 2001, serial 36954, typed day first in German and month first in US English.
const EntryCase entryCases[] = {
    {"70,1", true, 70.1, "70,1", "70,1"},
    {"70.1", true, 70.1, "70,1", "70,1"},
    {"70.1", false, 70.1, "70.1", "70.1"},
    {"70,1", false, 0, "70,1", "70,1"}, // not a number in en_US: a text
    {"OK", false, 0, "OK", "OK"},
    {"'4", true, 0, "4", "4"},
    {"true", false, 1, "TRUE", "TRUE"},
    {"=B2*2", false, 0, "=B2*2", "=B2*2"},
    {"", false, 0, "", ""},
    {"04.03.2001", true, 36954, "04.03.2001", "04.03.2001"},
    {"3/4/2001", false, 36954, "3/4/2001", "3/4/2001"},
    {"0", true, 0, "0", "0"},
};
INSTANTIATE_TEST_SUITE_P(Typed, SetEntryTest, ::testing::ValuesIn(entryCases));

TEST(TF1BookCells, EmptyAndTextCellsReadZero) {
    TF1Book book;
    EXPECT_EQ(book.NumberRC(5, 5), 0);
    EXPECT_EQ(book.TextRC(5, 5), QString());
    EXPECT_EQ(book.EntryRC(5, 5), QString());
    book.SetTextRC(5, 5, QStringLiteral("12"));
    EXPECT_EQ(book.NumberRC(5, 5), 0); // a text, even one that looks like a number
    EXPECT_EQ(book.EntryRC(5, 5), QStringLiteral("12"));
    // Sheet, row and column count from 0 here, so (0, 4, 4) is the cell that the book calls (5,
    // 5).
    EXPECT_EQ(book.workbook().cell(0, 4, 4)->type, vireth::CellType::Text);
    book.SetNumberRC(5, 5, 4);
    EXPECT_EQ(book.NumberRC(5, 5), 4);
    // An empty text empties the cell instead of storing a text of length zero, which is why
    // LastRow falls back to 0 below.
    book.SetTextRC(5, 5, QString());
    EXPECT_EQ(book.TextRC(5, 5), QString());
    EXPECT_EQ(book.NumberRC(5, 5), 0);
    EXPECT_EQ(book.LastRow(), 0);
}

TEST(TF1BookCells, FormattedNumbersShowFormatButEntryKeepsValue) {
    struct {
        QLocale locale;
        const char *text, *entry, *zeroText;
    } cases[] = {{commaLocale(), "70,12", "70,123", "0,00"}, {pointLocale(), "70.12", "70.123", "0.00"}};
    for (const auto &c : cases) {
        LocaleScope scope(c.locale);
        TF1Book book;
        // The format is applied while the nine cells of rows 2 to 10 are still empty, so the
        // numbers written afterwards must pick it up from the empty cells.
        book.SetSelection(2, 4, 10, 4);
        book.SetNumberFormat(QStringLiteral("0.00"));
        book.SetNumberRC(2, 4, 70.123);
        book.SetNumberRC(3, 4, 0);
        EXPECT_EQ(book.TextRC(2, 4).toStdString(), c.text);
        EXPECT_EQ(book.EntryRC(2, 4).toStdString(), c.entry);
        EXPECT_EQ(book.TextRC(3, 4).toStdString(), c.zeroText);
        EXPECT_EQ(book.EntryRC(3, 4), QStringLiteral("0")); // a number 0 reads "0" whatever its format
        // empty cells of the selection got the format too, and emptying a cell keeps it
        book.SetNumberRC(10, 4, 1);
        // Four characters are "1.00" or "1,00", so the check holds in both locales. Without the
        // format the text would be "1".
        EXPECT_EQ(book.TextRC(10, 4).size(), 4);
        book.SetTextRC(2, 4, QString());
        book.SetNumberRC(2, 4, 5);
        EXPECT_EQ(book.TextRC(2, 4).size(), 4);
        // cells outside the selection keep General
        book.SetNumberRC(11, 4, 1);
        EXPECT_EQ(book.TextRC(11, 4), QStringLiteral("1"));
        EXPECT_EQ(book.NumberFormat(), QStringLiteral("0.00")); // selection still starts at row 2, col 4
    }
}

TEST(TF1BookCells, NumberFormatReusesCellFormatsAndKeepsFonts) {
    TF1Book book;
    vireth::Workbook &wb = book.workbook();
    vireth::Font bold;
    bold.weight = 700;
    wb.fonts.push_back(bold);
    // This is a copy, not a reference: the push_back below may move the vector's storage.
    vireth::Xf boldXf = wb.xfs[15];
    // The index fits only while a new workbook starts with exactly four fonts, so that the bold
    // one lands in fonts[4].
    boldXf.font = 5; // font index 4 is skipped in files: 5 is fonts[4]
    wb.xfs.push_back(boldXf);
    const auto boldIndex = std::uint16_t(wb.xfs.size() - 1);
    // Written through the workbook because the book's own setters take no XF. Position (0, 0) is
    // row 1, column 1 of the selection made below.
    wb.setText(0, 0, 0, QStringLiteral("Time"), boldIndex);
    book.SetNumberRC(2, 1, 1.5);
    // Counted after the cells are written, so that the difference comes from SetNumberFormat
    // alone.
    const std::size_t before = wb.xfs.size();
    book.SetSelection(1, 1, 1000, 1);
    book.SetNumberFormat(QStringLiteral("0.00"));
    // The thousand selected cells share two base formats, the bold one and the default one, hence
    // the limit of two.
    EXPECT_LE(wb.xfs.size(), before + 2); // one new XF per distinct base format, not per cell
    EXPECT_TRUE(wb.fontOfXf(wb.cell(0, 0, 0)->xf).bold());
    // No locale scope is set in this test, so the expected text is built with the default locale's
    // own decimal point, giving "1.50" or "1,50".
    EXPECT_EQ(book.TextRC(2, 1).toStdString(),
              QStringLiteral("1%1").arg(QLocale().decimalPoint()).toStdString() + "50");
}

TEST(TF1BookCells, OutOfRangeIsIgnored) {
    TF1Book book;
    QSignalSpy changed(&book, &TF1Book::cellChanged);
    // Row 0, column 0, one past the last row 65536, one past the last column 256, and both
    // negative. Writes there are dropped and reads give zero or an empty text.
    for (auto [r, c] : {std::pair{0, 1}, {1, 0}, {65537, 1}, {1, 257}, {-3, -3}}) {
        book.SetNumberRC(r, c, 1);
        book.SetTextRC(r, c, QStringLiteral("x"));
        book.SetEntryRC(r, c, QStringLiteral("1"));
        EXPECT_EQ(book.NumberRC(r, c), 0);
        EXPECT_EQ(book.TextRC(r, c), QString());
    }
    EXPECT_FALSE(book.Modified());
    EXPECT_EQ(changed.count(), 0);
    book.SetNumberRC(65536, 256, 7); // the last cell exists
    EXPECT_EQ(book.NumberRC(65536, 256), 7);
}

TEST(TF1BookCells, NonFiniteNumbersBecomeNumError) {
    TF1Book book;
    // NaN and infinity are shown as an error text, and the cell then reads 0 as a number.
    book.SetNumberRC(2, 2, std::nan(""));
    book.SetNumberRC(2, 3, INFINITY);
    EXPECT_EQ(book.TextRC(2, 2), QStringLiteral("#NUM!"));
    EXPECT_EQ(book.TextRC(2, 3), QStringLiteral("#NUM!"));
    EXPECT_EQ(book.NumberRC(2, 2), 0);
}

// Every path that changes a cell sets Modified and says which cell or that many changed.
TEST(TF1BookModified, EveryChangeSetsIt) {
    // The book starts with 9 in (2, 2) and 1 in (3, 2), and each action must really alter that.
    // The empty text therefore goes to the filled cell (2, 2), and the ascending sort on column 2
    // has to swap the two rows.
    const std::pair<const char *, std::function<void(TF1Book &)>> paths[] = {
        {"SetNumberRC", [](TF1Book &b) { b.SetNumberRC(3, 3, 1); }},
        {"SetTextRC", [](TF1Book &b) { b.SetTextRC(3, 3, QStringLiteral("x")); }},
        {"SetTextRC empty", [](TF1Book &b) { b.SetTextRC(2, 2, QString()); }},
        {"SetEntryRC", [](TF1Book &b) { b.SetEntryRC(3, 3, QStringLiteral("4")); }},
        {"SetNumberFormat",
         [](TF1Book &b) {
             b.SetSelection(2, 2, 3, 2);
             b.SetNumberFormat(QStringLiteral("0.00"));
         }},
        {"Sort3", [](TF1Book &b) { b.Sort3(2, 1, 3, 2, 1, 2, 0, 0); }},
        {"ClearRange", [](TF1Book &b) { b.ClearRange(2, 2, 2, 2, 3); }},
        {"EditCut",
         [](TF1Book &b) {
             b.SetSelection(2, 2, 2, 2);
             b.EditCut();
         }},
    };
    for (const auto &[name, action] : paths) {
        TF1Book book;
        book.SetNumberRC(2, 2, 9);
        book.SetNumberRC(3, 2, 1);
        // The setup writes have already set the flag. It is cleared before the spy is attached, so
        // the one signal counted below is the action's own change from clear to set.
        book.SetModified(false);
        QSignalSpy modified(&book, &TF1Book::modifiedChanged);
        action(book);
        EXPECT_TRUE(book.Modified()) << name;
        EXPECT_EQ(modified.count(), 1) << name;
    }
}

TEST(TF1BookModified, OperationsThatChangeNothingLeaveItClear) {
    // With 9 above 1, the key -2 asks for descending order, which the rows already have. The
    // reversed sort uses the ascending key that would swap them, so it stays without effect only
    // because a range from row 3 to row 2 is ignored, not put in order as SetSelection does.
    const std::pair<const char *, std::function<void(TF1Book &)>> paths[] = {
        {"Sort3 of sorted rows", [](TF1Book &b) { b.Sort3(2, 1, 3, 2, 1, -2, 0, 0); }},
        {"Sort3 of reversed range", [](TF1Book &b) { b.Sort3(3, 1, 2, 2, 1, 2, 0, 0); }},
        {"ClearRange of empty cells", [](TF1Book &b) { b.ClearRange(5, 1, 1000, 6, 3); }},
        {"ClearRange reversed", [](TF1Book &b) { b.ClearRange(1001, 6, 1000, 6, 3); }},
        {"SetSelection", [](TF1Book &b) { b.SetSelection(1, 1, 4, 4); }},
        {"EditCopy", [](TF1Book &b) { b.EditCopy(); }},
        {"SetNumberFormat again",
         [](TF1Book &b) {
             b.SetSelection(2, 2, 2, 2);
             b.SetNumberFormat(QStringLiteral("0.00"));
         }},
    };
    for (const auto &[name, action] : paths) {
        TF1Book book;
        book.SetNumberRC(2, 2, 9);
        book.SetNumberRC(3, 2, 1);
        book.SetSelection(2, 2, 2, 2);
        // The cell already has this format before the flag is cleared, so the last action in the
        // table applies it a second time.
        book.SetNumberFormat(QStringLiteral("0.00"));
        book.SetModified(false);
        action(book);
        EXPECT_FALSE(book.Modified()) << name;
        EXPECT_EQ(book.NumberRC(2, 2), 9) << name;
    }
}

TEST(TF1BookClear, ClearRangeEmptiesValuesKeepsFormatsAndNeighbours) {
    TF1Book book;
    // The value encodes its place, row times 10 plus column: (2, 6) holds 26 and (3, 5) holds 35.
    // A cell cleared or moved by mistake shows up at once.
    for (int r = 1; r <= 6; ++r)
        for (int c = 5; c <= 7; ++c)
            book.SetNumberRC(r, c, r * 10 + c);
    book.SetSelection(1, 6, 6, 6);
    book.SetNumberFormat(QStringLiteral("0.0"));
    // The range runs far past the last filled row, 6. Rows 3 to 6 lose their values, while row 2
    // and the columns on both sides must keep theirs.
    book.ClearRange(3, 6, 1000, 6, 3);
    EXPECT_EQ(book.NumberRC(2, 6), 26);
    for (int r = 3; r <= 6; ++r) {
        EXPECT_EQ(book.TextRC(r, 6), QString()) << r;
        EXPECT_EQ(book.NumberRC(r, 5), r * 10 + 5) << r;
        EXPECT_EQ(book.NumberRC(r, 7), r * 10 + 7) << r;
    }
    book.SetNumberRC(4, 6, 2);
    EXPECT_EQ(book.TextRC(4, 6).size(), 3); // "2.0" / "2,0": the format stayed
}

TEST(TF1BookFiles, FailedReadKeepsWorkbookAndModified) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notXls = dir.filePath(QStringLiteral("list.xls"));
    {
        // The inner block destroys the QFile, which flushes and closes it, so the text is on disk
        // before ReadEx opens it.
        QFile f(notXls);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Bib;Horse;Rider\n1;Fidelio;Anna\n");
    }
    // Three ways to fail: a text file with an .xls name, a file that does not exist, and an empty
    // path.
    for (const QString &path : {notXls, dir.filePath(QStringLiteral("missing.xls")), QString()}) {
        TF1Book book;
        book.SetTextRC(1, 1, QStringLiteral("Bib"));
        QSignalSpy reset(&book, &TF1Book::sheetReset);
        EXPECT_EQ(book.ReadEx(path), TF1Book::FileTypeFailure) << path.toStdString();
        EXPECT_FALSE(book.LastError().isEmpty());
        EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("Bib"));
        // The flag was set by SetTextRC, and a failed read must not clear it, or the unsaved text
        // would pass for saved.
        EXPECT_TRUE(book.Modified());
        EXPECT_EQ(reset.count(), 0);
    }
}

TEST(TF1BookFiles, WriteRefusesOtherTypesAndUnwritablePlaces) {
    QTemporaryDir dir;
    TF1Book book;
    book.SetNumberRC(2, 1, 1);
    // The folder exists and is writable, so the type 5 is what makes this fail. The next call
    // leaves the type at its default and fails because of the missing folder.
    EXPECT_FALSE(book.Write(dir.filePath(QStringLiteral("a.xls")), 5));
    EXPECT_FALSE(book.Write(dir.filePath(QStringLiteral("no/such/folder/a.xls"))));
    EXPECT_FALSE(book.LastError().isEmpty());
    EXPECT_TRUE(book.Modified());
}

TEST(TF1BookProperties, DefaultFontSheetNameAndEditBar) {
    TF1Book book;
    EXPECT_EQ(book.SheetName(1), QStringLiteral("Sheet1"));
    book.SetSheetName(1, QStringLiteral("Startliste"));
    EXPECT_EQ(book.SheetName(1), QStringLiteral("Startliste"));
    // The slash, the colon and both brackets each become an underscore, so the length stays the
    // same.
    book.SetSheetName(1, QStringLiteral("Round 1/2: [A]"));
    EXPECT_EQ(book.SheetName(1), QStringLiteral("Round 1_2_ _A_"));
    book.SetSheetName(1, QStringLiteral("A very long sheet name of forty characters"));
    // Excel limits sheet names to 31 characters, and longer ones are cut to that.
    EXPECT_EQ(book.SheetName(1).size(), 31);
    // An empty name is ignored: the 31 characters set before are still there.
    book.SetSheetName(1, QString());
    EXPECT_EQ(book.SheetName(1).size(), 31);
    book.SetSheetName(2, QStringLiteral("x")); // no second sheet
    EXPECT_EQ(book.SheetName(2), QString());

    book.SetDefaultFontName(QStringLiteral("Tahoma"));
    book.SetDefaultFontSize(11);
    book.SetDefaultFontCharSet(238);
    EXPECT_EQ(book.DefaultFontName(), QStringLiteral("Tahoma"));
    EXPECT_EQ(book.DefaultFontSize(), 11);
    EXPECT_EQ(book.DefaultFontCharSet(), 238);
    // The default font is the font of XF 15, so the setters must reach the workbook and not just
    // the book's own properties.
    EXPECT_EQ(book.workbook().fontOfXf(15).name, QStringLiteral("Tahoma"));
    // A size of 0 is refused and the 11 stays.
    book.SetDefaultFontSize(0);
    EXPECT_EQ(book.DefaultFontSize(), 11);

    QSignalSpy bar(&book, &TF1Book::showEditBarChanged);
    book.SetShowEditBar(true);
    // Setting the same value again must not signal, hence the count of 1.
    book.SetShowEditBar(true);
    EXPECT_TRUE(book.ShowEditBar());
    EXPECT_EQ(bar.count(), 1);
}

TEST(TF1BookSelection, PutsBoundsInOrderAndSignals) {
    TF1Book book;
    QSignalSpy spy(&book, &TF1Book::selectionChanged);
    // Both pairs are given backwards: rows 10 and 2 become 2 and 10, columns 5 and 3 become 3 and
    // 5.
    book.SetSelection(10, 5, 2, 3);
    int r1, c1, r2, c2;
    book.Selection(r1, c1, r2, c2);
    EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array{2, 3, 10, 5}));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
    // This is the same rectangle, already in order, so no second signal is sent.
    book.SetSelection(2, 3, 10, 5);
    EXPECT_EQ(spy.count(), 1);
    book.SetSelection(1, 1, 70000, 300); // clamped to the sheet
    book.Selection(r1, c1, r2, c2);
    EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array{1, 1, TF1Book::MaxRow, TF1Book::MaxCol}));
}

// What the views hear of a batch: nothing while it lives, then the cells (or one reset when many changed)
// and the selection once, if it ended elsewhere than it began.
struct BatchCase {
    const char *name;
    std::function<void(TF1Book &)> change;
    // This and the next two are the signal counts expected once the outer batch has ended.
    int resets;
    int cells;
    int selections;
    bool modifiedDuring; // modifiedChanged is never held
};

TEST(TF1BookChangeBatch, TellsTheViewsOnceWhenTheBatchEnds) {
    // Three writes are told cell by cell, while 500 collapse into one reset. A sort also asks for
    // a reset, which then covers the single writes before and after it. A new book has (1, 1)
    // selected, so moving away and back there ends where it began and tells nothing.
    const BatchCase cases[] = {
        {"three cells",
         [](TF1Book &b) {
             for (int r = 2; r <= 4; ++r)
                 b.SetNumberRC(r, 1, r);
         },
         0, 3, 0, true},
        {"a rank column of 500",
         [](TF1Book &b) {
             for (int r = 2; r <= 501; ++r)
                 b.SetNumberRC(r, 6, r - 1);
         },
         1, 0, 0, true},
        {"a sort among cell writes",
         [](TF1Book &b) {
             b.SetNumberRC(2, 1, 3);
             b.SetNumberRC(3, 1, 1);
             b.Sort3(2, 1, 3, 1, 1, 1, 0, 0);
             b.SetTextRC(2, 2, "x");
         },
         1, 0, 0, true},
        {"selection moved and back",
         [](TF1Book &b) {
             b.SetSelection(2, 6, 9, 6);
             b.SetSelection(1, 1, 1, 1);
         },
         0, 0, 0, false},
        {"selection moved twice",
         [](TF1Book &b) {
             b.SetSelection(2, 6, 9, 6);
             b.SetSelection(4, 2, 4, 2);
         },
         0, 0, 1, false},
        {"nothing", [](TF1Book &) {}, 0, 0, 0, false},
    };
    for (const BatchCase &c : cases) {
        SCOPED_TRACE(c.name);
        TF1Book book;
        QSignalSpy resets(&book, &TF1Book::sheetReset);
        QSignalSpy cells(&book, &TF1Book::cellChanged);
        QSignalSpy selections(&book, &TF1Book::selectionChanged);
        QSignalSpy modified(&book, &TF1Book::modifiedChanged);
        {
            const TF1Book::ChangeBatch outer(book);
            {
                // Batches nest: the end of the inner one must not release the signals while the
                // outer one lives.
                const TF1Book::ChangeBatch inner(book);
                c.change(book);
            }
            // The inner batch has ended here and the outer one has not, so the held signals must
            // still be silent.
            EXPECT_EQ(resets.count() + cells.count() + selections.count(), 0) << "heard before the end";
            EXPECT_EQ(modified.count() > 0, c.modifiedDuring);
        }
        EXPECT_EQ(resets.count(), c.resets);
        EXPECT_EQ(cells.count(), c.cells);
        EXPECT_EQ(selections.count(), c.selections);
        if (c.selections > 0) {
            // One signal is sent for two moves, and it must carry the final place, row 4 and
            // column 2, not the row 2 and column 6 passed through.
            EXPECT_EQ(selections.last().at(0).toInt(), 4);
            EXPECT_EQ(selections.last().at(1).toInt(), 2);
        }
        if (c.cells > 0) {
            // The cells are told in the order written, so the last one is row 4 of the loop from 2
            // to 4.
            EXPECT_EQ(cells.last().at(0).toInt(), 4);
        }
    }
}

// After a batch the same changes are heard one by one again.
TEST(TF1BookChangeBatch, ChangesAfterTheBatchAreHeardAtOnce) {
    TF1Book book;
    {
        const TF1Book::ChangeBatch batch(book);
        book.SetNumberRC(2, 2, 1);
    }
    // Attached after the batch has ended, so the signal for (2, 2) is not counted.
    QSignalSpy cells(&book, &TF1Book::cellChanged);
    book.SetNumberRC(3, 3, 1);
    EXPECT_EQ(cells.count(), 1);
}

} // namespace
