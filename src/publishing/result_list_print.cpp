/*
 * Lays out the result list and paints it onto a paged device, either one the caller gives or a PDF
 * built in memory. PaintResultList measures the page and the columns once, then has PaintPage draw
 * each page from those shared measures, so the pages line up. ResultListPdf runs the same painting
 * into a buffer, and SaveResultListPdf goes on to the disk only when that has succeeded. Lengths
 * are device pixels taken from the device's own font metrics, so the layout follows its
 * resolution.
 */
#include "publishing/result_list_print.h"

#include "platform/file_replace.h"
#include "publishing/publishing_text.h"
#include "publishing/result_list_table.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace vireth::publishing {

namespace {

// Points of the faces on paper: readable on a notice board, 50 competitors to a page.
constexpr int TitlePoints = 16;
constexpr int TextPoints = 9;
constexpr qreal MarginMillimetres = 15;

QFont PrintFont(int points, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"), points, bold ? QFont::Bold : QFont::Normal);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

struct PageGeometry {
    QRect page;       // the printable room inside the margins, in device pixels
    int titleHeight;  // the class title's line
    int textHeight;   // one line of the table and of the date line
    int tableTop;     // where the table's heading starts
    int footerTop;    // where "Page n of m" stands
    int rowsPerPage;
};

PageGeometry MeasurePage(QPainter &painter, const QRect &page) {
    PageGeometry g;
    g.page = page;
    g.titleHeight = QFontMetrics(PrintFont(TitlePoints, true), painter.device()).height();
    // A fifth is added as space between the lines: a font height of 50 gives lines of 60.
    g.textHeight = QFontMetrics(PrintFont(TextPoints, false), painter.device()).height() * 6 / 5;
    g.tableTop = page.top() + g.titleHeight + g.textHeight * 2;
    g.footerTop = page.bottom() - g.textHeight;
    // The heading takes the first line of the table, a gap keeps the last row off the footer.
    const int rowsRoom = g.footerTop - g.textHeight - (g.tableTop + g.textHeight + g.textHeight / 2);
    // With textHeight 60, tableTop 200 and footerTop 3200 the room is 3200 - 60 - 290 = 2850,
    // which gives 47 rows. At least one row is kept, since with zero PaintPage would never get on
    // in the list.
    g.rowsPerPage = std::max(1, rowsRoom / g.textHeight);
    return g;
}

// The left edge of each column and the right edge of the last: the figures and the state as wide as their
// heading or widest cell (never shortened), the names sharing what is left.
QVector<int> ColumnEdges(const QVector<ResultListColumn> &columns, const ResultsSnapshot &snapshot,
                         const QPainter &painter, const QRect &page, int pad) {
    const QFontMetrics headingMetrics(PrintFont(TextPoints, true), painter.device());
    const QFontMetrics cellMetrics(PrintFont(TextPoints, false), painter.device());
    // The rounded advance can be a fraction short of what eliding measures: a text of exactly that
    // width would lose its last letter.
    pad += 1;
    QVector<int> widths(columns.size(), 0);
    for (int i = 0; i < columns.size(); ++i)
        widths[i] = headingMetrics.horizontalAdvance(columns[i].heading) + 2 * pad;
    // The whole class is measured, not just one page of it, so the columns stay put from page to
    // page.
    for (const CompetitorResult &c : snapshot.competitors) {
        const QStringList cells = ResultListCells(c, snapshot.twoPhases);
        for (int i = 0; i < columns.size() && i < cells.size(); ++i) {
            if (columns[i].stretch == 0)
                widths[i] = std::max(widths[i], cellMetrics.horizontalAdvance(cells[i]) + 2 * pad);
        }
    }
    int fixed = 0;
    int stretch = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].stretch == 0)
            fixed += widths[i];
        stretch += columns[i].stretch;
    }
    const int rest = std::max(0, page.width() - fixed);
    for (int i = 0; i < columns.size(); ++i) {
        // A rest of 1000 with shares of 55 and 45 gives 550 and 450. The division rounds down, so
        // a rest of 999 gives 549 and 449, and the last edge lies one pixel short of the margin.
        if (columns[i].stretch > 0)
            widths[i] = stretch > 0 ? rest * columns[i].stretch / stretch : 0;
    }
    // Holds one more entry than there are columns, since PaintRow reads the edge after each cell
    // as its right side.
    QVector<int> edges;
    int x = page.left();
    for (int w : widths) {
        edges.append(x);
        x += w;
    }
    edges.append(x);
    return edges;
}

int CellPad(int lineHeight) {
    return lineHeight / 4;
}

void PaintRow(QPainter &painter, const QVector<ResultListColumn> &columns, const QVector<int> &edges,
              const QStringList &cells, int top, int height) {
    const int pad = CellPad(height);
    // Measures with the font now set on the painter, so the caller sets it first: bold for the
    // headings, regular for the rows.
    const QFontMetrics metrics(painter.font(), painter.device());
    for (int i = 0; i < columns.size() && i < cells.size(); ++i) {
        // ColumnEdges reserved one pixel more on each side than is taken off here, so the widest
        // text of a fixed column still has two pixels to spare and is not shortened.
        const QRect cell(edges[i] + pad, top, edges[i + 1] - edges[i] - 2 * pad, height);
        const QString text = metrics.elidedText(cells[i], Qt::ElideRight, cell.width());
        painter.drawText(cell, Qt::AlignVCenter | (columns[i].alignRight ? Qt::AlignRight : Qt::AlignLeft),
                         text);
    }
}

void PaintPage(QPainter &painter, const PageGeometry &g, const ResultsSnapshot &snapshot,
               const QString &printedLine, const QVector<ResultListColumn> &columns, const QVector<int> &edges,
               int page, int pages) {
    const QRect &room = g.page;
    painter.setFont(PrintFont(TitlePoints, true));
    const QFontMetrics titleMetrics(painter.font(), painter.device());
    painter.drawText(QRect(room.left(), room.top(), room.width(), g.titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(snapshot.title, Qt::ElideRight, room.width()));

    painter.setFont(PrintFont(TextPoints, false));
    painter.drawText(QRect(room.left(), room.top() + g.titleHeight, room.width(), g.textHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, printedLine);

    painter.setFont(PrintFont(TextPoints, true));
    PaintRow(painter, columns, edges, [&] {
        QStringList headings;
        for (const ResultListColumn &c : columns)
            headings << c.heading;
        return headings;
    }(), g.tableTop, g.textHeight);
    const int lineY = g.tableTop + g.textHeight;
    painter.drawLine(room.left(), lineY, room.right(), lineY);

    painter.setFont(PrintFont(TextPoints, false));
    // Pages count from 1: with 47 rows a page and 60 competitors, page 2 covers the indexes 47 to
    // 59. For an empty class the loop below does not run, and title, heading and footer remain.
    const int first = (page - 1) * g.rowsPerPage;
    const int last = std::min<int>(snapshot.competitors.size(), first + g.rowsPerPage);
    // This is the same half line that MeasurePage took off the room; a larger gap here would push
    // the last row towards the footer.
    int top = lineY + g.textHeight / 2;
    for (int i = first; i < last; ++i, top += g.textHeight)
        PaintRow(painter, columns, edges, ResultListCells(snapshot.competitors[i], snapshot.twoPhases), top,
                 g.textHeight);

    painter.drawText(QRect(room.left(), g.footerTop, room.width(), g.textHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     ResultListPageFooter(page, pages));
}

} // namespace

bool PaintResultList(QPagedPaintDevice &device, const ResultsSnapshot &snapshot, const QDateTime &printedAt,
                     QString *error) {
    // Set before begin, so that the first page already has this layout and the measures below
    // match it.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres,
                                               MarginMillimetres),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = PublishingText("The result list could not be printed");
        return false;
    }
    // The painter's origin is the top left corner inside the margins.
    const QRect room(QPoint(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    const PageGeometry g = MeasurePage(painter, room);
    const QVector<ResultListColumn> columns = ResultListColumns(snapshot.twoPhases);
    const QVector<int> edges = ColumnEdges(columns, snapshot, painter, room, CellPad(g.textHeight));
    const QLocale locale;
    // Both texts go in through one arg call, so a percent sign in the date cannot be taken for a
    // place marker.
    const QString printedLine =
        PublishingText("Printed %1 %2")
            .arg(locale.toString(printedAt.date(), QLocale::ShortFormat),
                 locale.toString(printedAt.time(), QLocale::ShortFormat));
    const int pages = ResultListPageCount(snapshot.competitors.size(), g.rowsPerPage);
    for (int page = 1; page <= pages; ++page) {
        // The first page is open once begin succeeds, so newPage is called only between pages:
        // twice for three pages.
        if (page > 1 && !device.newPage()) {
            if (error)
                *error = PublishingText("The result list could not be printed");
            return false;
        }
        PaintPage(painter, g, snapshot, printedLine, columns, edges, page, pages);
    }
    if (!painter.end()) {
        if (error)
            *error = PublishingText("The result list could not be printed");
        return false;
    }
    return true;
}

QByteArray ResultListPdf(const ResultsSnapshot &snapshot, const QDateTime &printedAt, QString *error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Goes before the painting, because the pixel measures depend on it: margins of 15 mm
        // leave 180 mm of A4's width, about 2126 pixels at 300 dpi.
        writer.setResolution(300);
        writer.setTitle(snapshot.title);
        writer.setCreator(QStringLiteral("Torvalo Vireth"));
        if (!PaintResultList(writer, snapshot, printedAt, error))
            return {};
    }
    // The writer is destroyed by now, so nothing of the document can still be on its way to the
    // buffer.
    return buffer.data();
}

QString ResultListPdfPath(const QString &listPath) {
    const QFileInfo list(listPath);
    // Only the last extension is dropped: "Class.2.xls" gives "Class.2.pdf".
    return QDir(list.path()).filePath(list.completeBaseName() + QStringLiteral(".pdf"));
}

bool SaveResultListPdf(const ResultsSnapshot &snapshot, const QString &pdfPath, const QDateTime &printedAt,
                       QString *error) {
    const QByteArray pdf = ResultListPdf(snapshot, printedAt, error);
    // No bytes mean that the painting failed; returning here leaves an existing PDF untouched.
    if (pdf.isEmpty())
        return false;
    return ReplaceFileContents(pdfPath, pdf, error);
}

} // namespace vireth::publishing
