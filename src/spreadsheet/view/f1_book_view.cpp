#include "spreadsheet/view/f1_book_view.h"

#include "spreadsheet/f1_book.h"
#include "spreadsheet/view/f1_book_model.h"
#include "spreadsheet/view/fit_number.h"
#include "spreadsheet/workbook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Pixels of a length in twips (1/20 pt) on this screen.
int twipsToPixels(int twips, const QWidget *w) {
    return int(std::lround(twips / 20.0 * w->logicalDpiY() / 72.0));
}

// Numbers wider than their column: "General" ones are shortened, others become hashes, as in any
// spreadsheet; a number is never shown cut off.
class NumberFitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // A cell the sheet does not store shows nothing but the grid's lines (most of what a start or
        // a scroll paints), unless the view marks it; asking the model for all it could show costs more.
        constexpr QStyle::State marked =
            QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
        if (!(option.state & marked) && !(option.features & QStyleOptionViewItem::Alternate) &&
            !index.data(TF1BookModel::StoredRole).toBool())
            return;
        const QVariant number = index.data(TF1BookModel::NumberRole);
        if (!number.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget *w = opt.widget;
        const QStyle *style = w ? w->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const int available = opt.rect.width() - 2 * margin;
        const QFontMetrics fm(opt.font);
        if (fm.horizontalAdvance(opt.text) > available) {
            QString text = QStringLiteral("#");
            if (index.data(TF1BookModel::GeneralFormatRole).toBool())
                text = vireth::fitGeneralNumber(number.toDouble(), QLocale(), [&](const QString &s) {
                    return fm.horizontalAdvance(s) <= available;
                });
            if (text == QLatin1String("#"))
                text = QString(std::max(1, available / std::max(1, fm.horizontalAdvance(QLatin1Char('#')))),
                               QLatin1Char('#'));
            opt.text = text;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    }
};

// Qt sizes a header from the labels of its first and last hundred sections, each measured by laying
// out its text, and measures them all again whenever it drops its cached size, which a start alone does
// several times (the model set, the window polished and shown). A sheet's labels (row numbers, column
// letters) stay what they were: each is measured once for the header's font and style. And of the two
// hundred labels only the widest counts: it is found from the advances of its characters, which the
// font keeps, and only it is laid out.
class SheetHeader : public QHeaderView {
public:
    explicit SheetHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent) {
        // As QTableView's own headers.
        setSectionsClickable(true);
        setHighlightSections(true);
        advances_.fill(-1);
    }

    QSize sizeHint() const override {
        const QAbstractItemModel *m = model();
        if (!m)
            return QHeaderView::sizeHint();
        keepMeasure();
        const bool plainLabels = qobject_cast<const TF1BookModel *>(m) != nullptr;
        // The sheet's labels follow from the sections' places alone, so its hint holds until the font,
        // the style, the number of sections or of hidden ones changes; every sort asks for it again.
        const HintFor now{m, count(), hiddenSectionCount()};
        if (plainLabels && hint_ && hintFor_ == now)
            return *hint_;
        // The sections Qt looks at: the first hundred shown and the last hundred shown after them.
        const int n = now.sections;
        std::vector<int> looked;
        int i = 0;
        for (; int(looked.size()) < 100 && i < n; ++i) {
            if (!isSectionHidden(i))
                looked.push_back(i);
        }
        for (int j = n - 1, checked = 0; j >= std::max(i, n - 100) && checked < 100; --j) {
            if (!isSectionHidden(j)) {
                ++checked;
                looked.push_back(j);
            }
        }
        int widest = -1, widestAdvance = -1;
        for (const int section : looked) {
            const int advance = labelAdvance(m, plainLabels, section);
            if (advance < 0)
                return QHeaderView::sizeHint(); // a label this estimate cannot judge: Qt measures them all
            if (advance > widestAdvance) {
                widestAdvance = advance;
                widest = section;
            }
        }
        const QSize hint = widest < 0 ? QSize(0, 0) : sectionSizeFromContents(widest);
        if (plainLabels) {
            hint_ = hint;
            hintFor_ = now;
        }
        return hint;
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QAbstractItemModel *m = model();
        // A size, font or icon of the model's own for a section is measured as Qt does.
        if (!m || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid() ||
            m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        keepMeasure();
        // Sized to contents, every label of the sheet would pass through here: the cache stays small.
        if (sizes_.size() > 1024)
            sizes_.clear();
        const QString label = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        const auto known = sizes_.constFind(label);
        if (known != sizes_.constEnd())
            return known.value();
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        sizes_.insert(label, size);
        return size;
    }

private:
    // The sizes and advances known so far hold for the header's present font and style only.
    void keepMeasure() const {
        const Measure now{font(), logicalDpiY(), style(), isSortIndicatorShown()};
        if (now == measure_)
            return;
        sizes_.clear();
        advances_.fill(-1);
        hint_.reset();
        measure_ = now;
    }

    // The width of a section's label as the sum of its characters' advances in the bold face Qt
    // measures header labels in; -1 where that says nothing of the laid-out width: a size, font or icon
    // of the model's own (the sheet's model has none), or characters other than printable ASCII.
    int labelAdvance(const QAbstractItemModel *m, bool plainLabels, int section) const {
        if (!plainLabels && (m->headerData(section, orientation(), Qt::SizeHintRole).isValid() ||
                             m->headerData(section, orientation(), Qt::FontRole).isValid() ||
                             m->headerData(section, orientation(), Qt::DecorationRole).isValid()))
            return -1;
        const QString label = m->headerData(section, orientation(), Qt::DisplayRole).toString();
        int advance = 0;
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u > 0x7e)
                return -1;
            int &known = advances_[u];
            if (known < 0) {
                QFont bold = font();
                bold.setBold(true);
                known = QFontMetrics(bold).horizontalAdvance(c);
            }
            advance += known;
        }
        return advance;
    }

    // What a label's size depends on besides its text.
    struct Measure {
        QFont font;
        int dpi = 0;
        const QStyle *style = nullptr;
        bool sortIndicator = false;
        bool operator==(const Measure &) const = default;
    };
    mutable Measure measure_;
    // What the last hint of the sheet's labels was taken for.
    struct HintFor {
        const QAbstractItemModel *model = nullptr;
        int sections = 0;
        int hidden = 0;
        bool operator==(const HintFor &) const = default;
    };
    mutable std::optional<QSize> hint_;
    mutable HintFor hintFor_;
    mutable QHash<QString, QSize> sizes_;
    mutable std::array<int, 128> advances_;
};

} // namespace

TF1BookGrid::TF1BookGrid(TF1Book *book, QWidget *parent) : QTableView(parent), book_(book) {
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setTabKeyNavigation(true);
    setHorizontalHeader(new SheetHeader(Qt::Horizontal, this));
    setVerticalHeader(new SheetHeader(Qt::Vertical, this));
    // 65,536 rows scroll smoothly only when the view need not measure each of them.
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setWordWrap(false);
    setItemDelegate(new NumberFitDelegate(this));
}

void TF1BookGrid::moveCurrent(int rowStep, int colStep) {
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !model())
        return;
    const int row = std::clamp(cur.row() + rowStep, 0, model()->rowCount() - 1);
    const int col = std::clamp(cur.column() + colStep, 0, model()->columnCount() - 1);
    setCurrentIndex(model()->index(row, col));
}

void TF1BookGrid::keyPressEvent(QKeyEvent *event) {
    if (state() != EditingState) {
        if (event == QKeySequence::Copy) {
            book_->EditCopy();
            return;
        }
        if (event == QKeySequence::Cut) {
            book_->EditCut();
            return;
        }
        if (event == QKeySequence::Paste) {
            book_->EditPaste();
            return;
        }
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            moveCurrent(event->modifiers() & Qt::ShiftModifier ? -1 : 1, 0);
            return;
        case Qt::Key_Delete: {
            int r1, c1, r2, c2;
            book_->Selection(r1, c1, r2, c2);
            book_->ClearRange(r1, c1, r2, c2, 3);
            return;
        }
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void TF1BookGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    // The delegate ends an edit with SubmitModelCache only for Enter: the edit is committed by now and,
    // as in a spreadsheet, the cell below becomes current.
    QTableView::closeEditor(
        editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        moveCurrent(1, 0);
}

TF1BookView::TF1BookView(TF1Book *book, QWidget *parent) : QWidget(parent), book_(book) {
    model_ = new TF1BookModel(book, this);

    editBarRow_ = new QWidget(this);
    reference_ = new QLabel(editBarRow_);
    reference_->setObjectName(QStringLiteral("CellReference"));
    reference_->setMinimumWidth(60);
    editBar_ = new QLineEdit(editBarRow_);
    editBar_->setObjectName(QStringLiteral("EditBar"));
    auto *barLayout = new QHBoxLayout(editBarRow_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(reference_);
    barLayout->addWidget(editBar_, 1);

    grid_ = new TF1BookGrid(book, this);
    grid_->setObjectName(QStringLiteral("Grid"));
    // The font and default sizes first: the model's 65,536 rows and 256 columns are then created at
    // their size, rather than created at Qt's and each resized again.
    applyLayout();
    grid_->setModel(model_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(editBarRow_);
    layout->addWidget(grid_, 1);

    editBarRow_->setVisible(book->ShowEditBar());
    connect(book, &TF1Book::showEditBarChanged, editBarRow_, &QWidget::setVisible);
    connect(book, &TF1Book::selectionChanged, this, &TF1BookView::bookSelectionChanged);
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TF1BookView::tableSelectionChanged);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TF1BookView::updateEditBar);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &br) {
                const QModelIndex cur = grid_->currentIndex();
                if (cur.row() >= tl.row() && cur.row() <= br.row() && cur.column() >= tl.column() &&
                    cur.column() <= br.column())
                    updateEditBar();
            });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset forgets sizes, the current cell and the selection; the book still knows them.
        applyLayout();
        int r1, c1, r2, c2;
        book_->Selection(r1, c1, r2, c2);
        bookSelectionChanged(r1, c1, r2, c2);
        updateEditBar();
    });
    connect(editBar_, &QLineEdit::returnPressed, this, &TF1BookView::commitEditBar);

    applyLayout();
    int r1, c1, r2, c2;
    book->Selection(r1, c1, r2, c2);
    bookSelectionChanged(r1, c1, r2, c2);
    updateEditBar();
}

namespace {
// A new default size resizes every section of the default size, and the header reports each one: for
// 65,536 rows that is 65,536 signals whose only effect is a new layout of the view. One layout and one
// repaint do the same.
void SetDefaultSectionSize(TF1BookGrid *grid, QHeaderView *header, int size) {
    if (header->defaultSectionSize() == size)
        return;
    {
        const QSignalBlocker quiet(header);
        header->setDefaultSectionSize(size);
    }
    QMetaObject::invokeMethod(grid, "updateGeometries");
    header->viewport()->update();
    grid->viewport()->update();
}
} // namespace

void TF1BookView::applyLayout() {
    const vireth::Workbook &wb = book_->workbook();
    const vireth::Sheet &sheet = wb.sheet(0);
    const QFont font = model_->fontOfXf(15);
    // A font set again still makes every child and header measure itself anew.
    if (grid_->font() != font)
        grid_->setFont(font);
    // Column widths count in 1/256 of the width of the digit zero of the default font.
    const double digit = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    const int padding = 5;
    QHeaderView *columns = grid_->horizontalHeader();
    const int defaultWidth = int(std::lround(sheet.defaultColWidth * digit)) + padding;
    SetDefaultSectionSize(grid_, columns, defaultWidth);
    for (int c = 0; c < TF1Book::MaxCol; ++c)
        if (columns->sectionSize(c) != defaultWidth)
            columns->resizeSection(c, defaultWidth);
    for (const vireth::ColumnInfo &ci : sheet.columns) {
        const bool hidden = ci.options & 0x0001;
        const int px = hidden ? 0 : int(std::lround(ci.width / 256.0 * digit)) + padding;
        for (int c = ci.first; c <= ci.last && c < TF1Book::MaxCol; ++c)
            columns->resizeSection(c, px);
    }
    // Merged ranges show as one cell (the top-left one holds the value).
    grid_->clearSpans();
    for (const vireth::Range &m : sheet.merged) {
        const int r1 = std::clamp(m.firstRow, 0, TF1Book::MaxRow - 1),
                  r2 = std::clamp(m.lastRow, r1, TF1Book::MaxRow - 1);
        const int c1 = std::clamp(m.firstCol, 0, TF1Book::MaxCol - 1),
                  c2 = std::clamp(m.lastCol, c1, TF1Book::MaxCol - 1);
        if (r2 > r1 || c2 > c1)
            grid_->setSpan(r1, c1, r2 - r1 + 1, c2 - c1 + 1);
    }
    // Rows: one uniform default size; only rows with a height of their own get a section size.
    QHeaderView *rows = grid_->verticalHeader();
    const int defaultHeight =
        std::max(twipsToPixels(sheet.defaultRowHeight, this),
                 QFontMetricsF(font).height() > 0 ? int(QFontMetricsF(font).height()) + 4 : 18);
    rows->setMinimumSectionSize(1);
    SetDefaultSectionSize(grid_, rows, defaultHeight);
    for (std::size_t r = 0; r < sheet.rows.size() && r < std::size_t(TF1Book::MaxRow); ++r) {
        const vireth::Row &row = sheet.rows[r];
        if (row.hidden)
            rows->resizeSection(int(r), 0);
        else if (row.customHeight)
            rows->resizeSection(int(r), std::max(1, twipsToPixels(row.height, this)));
    }
}

void TF1BookView::tableSelectionChanged() {
    if (syncing_)
        return;
    const QItemSelection sel = grid_->selectionModel()->selection();
    if (sel.isEmpty())
        return;
    int r1 = TF1Book::MaxRow, c1 = TF1Book::MaxCol, r2 = 0, c2 = 0;
    for (const QItemSelectionRange &range : sel) {
        r1 = std::min(r1, range.top() + 1);
        c1 = std::min(c1, range.left() + 1);
        r2 = std::max(r2, range.bottom() + 1);
        c2 = std::max(c2, range.right() + 1);
    }
    syncing_ = true;
    book_->SetSelection(r1, c1, r2, c2);
    syncing_ = false;
}

void TF1BookView::bookSelectionChanged(int row1, int col1, int row2, int col2) {
    if (syncing_)
        return;
    syncing_ = true;
    const QModelIndex tl = model_->index(row1 - 1, col1 - 1);
    const QModelIndex br = model_->index(row2 - 1, col2 - 1);
    grid_->selectionModel()->setCurrentIndex(tl, QItemSelectionModel::NoUpdate);
    grid_->selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
    updateEditBar();
}

void TF1BookView::updateEditBar() {
    const QModelIndex cur = grid_->currentIndex();
    if (!cur.isValid()) {
        reference_->clear();
        editBar_->clear();
        return;
    }
    // A sort moves the selection and rewrites cells, and the bar is told each time, mostly with the text
    // it shows: laying that out again costs more than the rest of the change.
    const QString reference = TF1BookModel::columnName(cur.column() + 1) + QString::number(cur.row() + 1);
    if (reference_->text() != reference)
        reference_->setText(reference);
    const QString text = model_->editText(cur.row() + 1, cur.column() + 1);
    if (editBar_->text() != text)
        editBar_->setText(text);
}

void TF1BookView::commitEditBar() {
    const QModelIndex cur = grid_->currentIndex();
    if (!cur.isValid())
        return;
    book_->SetEntryRC(cur.row() + 1, cur.column() + 1, editBar_->text());
    grid_->setFocus();
}
