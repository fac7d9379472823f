// The grid of TF1Book, offscreen: what it shows, editing in place and through the edit bar, keys,
// selection mirrored both ways, clipboard keys and the file's layout. A QTableView commits an edit only
// once the event loop has run, so results of edits are awaited, never asserted at once.

#include "spreadsheet/f1_book.h"
#include "spreadsheet/view/f1_book_model.h"
#include "spreadsheet/view/f1_book_view.h"
#include "spreadsheet/workbook.h"

#include "gui_app.h"
#include "locale_scope.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the event loop until the condition holds and returns false after three seconds without it.
// Tests use it wherever an edit goes through an editor, while changes made directly in the book
// are checked at once.
bool waitFor(const std::function<bool()> &condition) {
    return QTest::qWaitFor(condition, 3000);
}

// Gives each test a new book and a shown view on it. A failed assertion in SetUp keeps the test
// body from running.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Widgets cannot be created before the application object, so this has to come first. The
        // book member is already constructed by then.
        ensureGuiApp();
        view = std::make_unique<TF1BookView>(&book);
        view->resize(640, 400);
        view->show();
        // Typed keys follow the focus, so the window is activated and awaited before a test sends
        // any.
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The book counts rows and columns from 1, the model from 0: at(2, 1) is index(1, 0).
    QModelIndex at(int row, int col) const { return view->model()->index(row - 1, col - 1); }

    // Types into the grid as a user does: the first key opens the editor, the rest go to it.
    void typeIntoGrid(const QString &text) {
        view->grid()->setFocus();
        QTest::keyClicks(view->grid(), text.left(1));
        // A failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return view->grid()->isEditing(); }));
        // Once editing has begun the focus is in the editor. Sending the remaining keys to the
        // grid would miss it.
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, view->grid());
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    TF1Book book;
    // Declared after the book and so destroyed before it, because the view holds a pointer to the
    // book.
    std::unique_ptr<TF1BookView> view;
};

TEST_F(ViewTest, ShowsSheetWithHeadersFormatsAndAlignment) {
    LocaleScope scope(commaLocale());
    TF1BookModel *m = view->model();
    EXPECT_EQ(m->rowCount(), 65536);
    EXPECT_EQ(m->columnCount(), 256);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    EXPECT_EQ(m->headerData(25, Qt::Horizontal).toString(), QStringLiteral("Z"));
    EXPECT_EQ(m->headerData(26, Qt::Horizontal).toString(), QStringLiteral("AA"));
    EXPECT_EQ(m->headerData(255, Qt::Horizontal).toString(), QStringLiteral("IV"));
    EXPECT_EQ(m->headerData(65535, Qt::Vertical).toInt(), 65536);

    book.SetNumberRC(2, 1, 70.1);
    book.SetSelection(2, 1, 2, 1);
    book.SetNumberFormat(QStringLiteral("0.00"));
    book.SetTextRC(2, 2, QStringLiteral("Fidelio"));
    book.SetEntryRC(2, 3, QStringLiteral("TRUE"));
    // The display role applies the cell's format, the edit role gives the entry with its own
    // digits, so editing does not depend on the decimals shown.
    EXPECT_EQ(m->data(at(2, 1)).toString(), QStringLiteral("70,10"));
    EXPECT_EQ(m->data(at(2, 1), Qt::EditRole).toString(), QStringLiteral("70,1"));
    const auto align = [&](int r, int c) {
        return Qt::Alignment(m->data(at(r, c), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    // Without an alignment in the format, the kind of value decides: numbers right, texts left,
    // booleans centred.
    EXPECT_EQ(align(2, 1), Qt::AlignRight);
    EXPECT_EQ(align(2, 2), Qt::AlignLeft);
    EXPECT_EQ(align(2, 3), Qt::AlignHCenter);

    // an XF that centres and a bold font
    vireth::Workbook &wb = book.workbook();
    vireth::Font bold = wb.fonts.front();
    bold.weight = 700;
    wb.fonts.push_back(bold);
    vireth::Xf xf = wb.xfs[15];
    // The low three bits hold the horizontal alignment, and 2 means centred. The mask keeps the
    // other bits.
    xf.align = std::uint8_t((xf.align & ~0x07) | 2);
    // With five fonts after the push, the new one is at vector position 4 and its file index is 5,
    // equal to size(). This works only if at least four fonts were there before.
    xf.font = std::uint16_t(wb.fonts.size()); // file index: slot 4 is skipped
    wb.xfs.push_back(xf);
    // The workbook counts from 0, so row 4 and column 0 are the cell at(5, 1) checked below.
    wb.setNumber(0, 4, 0, 5, std::uint16_t(wb.xfs.size() - 1));
    EXPECT_EQ(align(5, 1), Qt::AlignHCenter);
    EXPECT_TRUE(m->data(at(5, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(m->data(at(2, 1), Qt::FontRole).value<QFont>().bold());
}

TEST_F(ViewTest, EditingInPlaceStoresAsTypedAndMovesDown) {
    LocaleScope scope(commaLocale());
    struct {
        const char *typed;
        double number;
        const char *text;
    } cases[] = {{"12,5", 12.5, "12,5"}, {"OK", 0, "OK"}, {"'7", 0, "7"}};
    int row = 2;
    for (const auto &c : cases) {
        view->grid()->setCurrentIndex(at(row, 2));
        typeIntoGrid(QString::fromUtf8(c.typed));
        ASSERT_TRUE(waitFor([&] { return book.TextRC(row, 2) == QString::fromUtf8(c.text); })) << c.typed;
        EXPECT_EQ(book.NumberRC(row, 2), c.number);
        // The move to the next row is awaited separately from the stored value.
        EXPECT_TRUE(waitFor([&] { return view->grid()->currentIndex() == at(row + 1, 2); }));
        ++row;
    }
    EXPECT_TRUE(book.Modified());
}

TEST_F(ViewTest, KeysMoveAndDeleteClearsTheSelection) {
    view->grid()->setFocus();
    view->grid()->setCurrentIndex(at(3, 3));
    QTest::keyClick(view->grid(), Qt::Key_Return);
    EXPECT_EQ(view->grid()->currentIndex(), at(4, 3));
    QTest::keyClick(view->grid(), Qt::Key_Tab);
    EXPECT_EQ(view->grid()->currentIndex(), at(4, 4));

    for (int r = 2; r <= 4; ++r)
        book.SetNumberRC(r, 2, r);
    // Clears the flag set by filling the cells, so that only the Delete key can set it again.
    book.SetModified(false);
    book.SetSelection(2, 2, 3, 2);
    QTest::keyClick(view->grid(), Qt::Key_Delete);
    EXPECT_EQ(book.TextRC(2, 2), QString());
    EXPECT_EQ(book.TextRC(3, 2), QString());
    EXPECT_EQ(book.NumberRC(4, 2), 4);
    EXPECT_TRUE(book.Modified());
}

TEST_F(ViewTest, EditBarShowsReferenceAndEntryAndCommitsOnEnter) {
    LocaleScope scope(commaLocale());
    book.SetNumberRC(3, 3, 70.1);
    book.SetTextRC(4, 3, QStringLiteral("0"));
    view->grid()->setCurrentIndex(at(3, 3));
    EXPECT_EQ(view->cellReference()->text(), QStringLiteral("C3"));
    EXPECT_EQ(view->editBar()->text(), QStringLiteral("70,1"));
    view->grid()->setCurrentIndex(at(4, 3));
    EXPECT_EQ(view->editBar()->text(), QStringLiteral("'0")); // a text that would read as a number

    view->editBar()->setFocus();
    // Without this the typed digits would join the "'0" already in the bar.
    view->editBar()->selectAll();
    QTest::keyClicks(view->editBar(), QStringLiteral("65,25"));
    QTest::keyClick(view->editBar(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return book.NumberRC(4, 3) == 65.25; }));
    // a change from elsewhere shows up in the bar
    book.SetTextRC(4, 3, QStringLiteral("DNF"));
    EXPECT_EQ(view->editBar()->text(), QStringLiteral("DNF"));
}

TEST_F(ViewTest, EditBarFollowsShowEditBar) {
    // The bar's container is what gets shown and hidden. isVisibleTo asks about its state relative
    // to the view, whether or not the window itself is on screen.
    QWidget *bar = view->editBar()->parentWidget();
    EXPECT_FALSE(bar->isVisibleTo(view.get()));
    book.SetShowEditBar(true);
    EXPECT_TRUE(bar->isVisibleTo(view.get()));
    book.SetShowEditBar(false);
    EXPECT_FALSE(bar->isVisibleTo(view.get()));
}

TEST_F(ViewTest, SelectionIsMirroredBothWays) {
    book.SetSelection(2, 2, 4, 3);
    const QItemSelection sel = view->grid()->selectionModel()->selection();
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(sel.first().topLeft(), at(2, 2));
    EXPECT_EQ(sel.first().bottomRight(), at(4, 3));

    view->grid()->selectionModel()->select(QItemSelection(at(5, 1), at(9, 6)),
                                           QItemSelectionModel::ClearAndSelect);
    int r1, c1, r2, c2;
    book.Selection(r1, c1, r2, c2);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array{5, 1, 9, 6}));

    // a sort resets the model; the selection survives it
    book.Sort3(2, 1, 10, 6, 1, 1, 0, 0);
    book.SetNumberRC(2, 1, 1);
    book.SetNumberRC(3, 1, 0);
    book.Sort3(2, 1, 3, 6, 1, 1, 0, 0);
    // A model reset empties a Qt selection model, so the view has to put the selection back
    // afterwards.
    EXPECT_EQ(view->grid()->selectionModel()->selection().first().topLeft(), at(5, 1));
}

TEST_F(ViewTest, ClipboardKeysCopyAndPasteTabSeparatedText) {
    LocaleScope scope(pointLocale());
    book.SetNumberRC(2, 2, 1.5);
    book.SetTextRC(2, 3, QStringLiteral("Anna"));
    book.SetSelection(2, 2, 2, 3);
    view->grid()->setFocus();
    QTest::keyClick(view->grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.5\tAnna\n"));

    QGuiApplication::clipboard()->setText(QStringLiteral("7\tBen\n8\tCarla\n"));
    // One selected cell is enough: it becomes the top left corner, and the two lines of two fields
    // fill rows 5 and 6 in columns 1 and 2.
    book.SetSelection(5, 1, 5, 1);
    QTest::keyClick(view->grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(book.NumberRC(5, 1), 7);
    EXPECT_EQ(book.TextRC(6, 2), QStringLiteral("Carla"));
    EXPECT_EQ(view->model()->data(at(6, 2)).toString(), QStringLiteral("Carla"));
}

TEST_F(ViewTest, ModelFollowsBookSignals) {
    QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(view->model(), &QAbstractItemModel::modelReset);
    book.SetNumberRC(7, 4, 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), at(7, 4));
    book.SetNumberRC(8, 4, 1);
    // Sorting swaps the 3 and the 1 and is announced as one reset, not cell by cell.
    book.Sort3(7, 4, 8, 4, 1, 4, 0, 0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(view->model()->data(at(7, 4)).toString(), QStringLiteral("1"));
}

TEST_F(ViewTest, HeadersAreAsWideAndHighAsQtMakesThemForTheirLabels) {
    QHeaderView *headers[] = {view->grid()->horizontalHeader(), view->grid()->verticalHeader()};
    const auto expectAsQt = [&] {
        for (QHeaderView *h : headers) {
            // A plain Qt header with the same model and font serves as the measure, so no pixel
            // sizes are fixed that would vary with the machine's fonts.
            QHeaderView plain(h->orientation());
            plain.setModel(view->model());
            plain.setFont(h->font());
            EXPECT_EQ(h->sizeHint(), plain.sizeHint()) << h->orientation();
        }
    };
    expectAsQt();
    // A larger default font makes larger labels: no size measured for the old font stays.
    const QSize before = headers[1]->sizeHint();
    book.SetDefaultFontSize(20);
    ASSERT_EQ(view->grid()->font().pointSize(), 20);
    EXPECT_GT(headers[1]->sizeHint().width(), before.width());
    expectAsQt();
}

TEST_F(ViewTest, ColumnWidthsRowHeightsAndTheLastRow) {
    vireth::Sheet &sheet = book.workbook().sheet(0);
    vireth::ColumnInfo wide;
    wide.first = wide.last = 2;
    // Widths are stored in 1/256 of a character, so this column is 30 characters wide.
    wide.width = 30 * 256;
    sheet.columns.push_back(wide);
    sheet.rows.resize(4);
    sheet.rows[3].customHeight = true;
    sheet.rows[3].height = 900; // 45 pt
    sheet.rows[2].hidden = true;
    sheet.merged.push_back(vireth::Range{5, 1, 6, 3});
    // The layout must get past this range and still apply the valid one above, which spans rows 5
    // to 6 and columns 1 to 3.
    sheet.merged.push_back(vireth::Range{70000, 300, 1, 1}); // damaged: reversed and off the sheet
    // A new font resets the sheet: the layout is read anew.
    book.SetDefaultFontName(QStringLiteral("Courier New"));
    QHeaderView *cols = view->grid()->horizontalHeader();
    QHeaderView *rows = view->grid()->verticalHeader();
    EXPECT_GT(cols->sectionSize(2), 3 * cols->sectionSize(0));
    EXPECT_GT(rows->sectionSize(3), 2 * rows->sectionSize(0));
    EXPECT_EQ(rows->sectionSize(2), 0);
    // Row 100 has no entry in sheet.rows and falls back to the default height.
    EXPECT_EQ(rows->sectionSize(100), rows->sectionSize(0));
    EXPECT_EQ(view->grid()->rowSpan(5, 1), 2);
    EXPECT_EQ(view->grid()->columnSpan(5, 1), 3);

    view->grid()->scrollToBottom();
    book.SetNumberRC(65536, 1, 42);
    view->grid()->setCurrentIndex(at(65536, 1));
    EXPECT_EQ(view->cellReference()->text(), QStringLiteral("A65536"));
    EXPECT_EQ(view->model()->data(at(65536, 1)).toString(), QStringLiteral("42"));
    // rowAt gives -1 where no row is drawn, so this also fails if the grid scrolls past its last
    // row into empty space.
    EXPECT_GE(view->grid()->rowAt(view->grid()->viewport()->height() - 2), 65000);
}

} // namespace
