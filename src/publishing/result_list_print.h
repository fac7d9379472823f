#pragma once
// The printed result list: A4 portrait, the class title, the date and time of printing, the table of
// competitors in the sheet's row order with its heading on every page, and "Page n of m" at the foot.
// The same painting goes to a PDF (QPdfWriter) or to a printer (QPrinter); it reads only the snapshot
// it is given, so it may run on any thread.

#include "publishing/results_snapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QPagedPaintDevice;

namespace vireth::publishing {

// Paints the list onto device, one page after another (the device's page layout is set to A4 portrait
// first). false, with error set, when the device could not be painted on.
bool PaintResultList(QPagedPaintDevice &device, const ResultsSnapshot &snapshot, const QDateTime &printedAt,
                     QString *error);

// The list as the bytes of a PDF document; empty, with error set, when it could not be made.
QByteArray ResultListPdf(const ResultsSnapshot &snapshot, const QDateTime &printedAt, QString *error);

// The PDF beside the start list: "<folder>/<list name>.pdf" for "<folder>/<list name>.xls".
QString ResultListPdfPath(const QString &listPath);

// Writes the list's PDF to pdfPath through a temporary file and a rename, so the name always holds a
// whole PDF (the old one or the new one). false, with error set, when it could not.
bool SaveResultListPdf(const ResultsSnapshot &snapshot, const QString &pdfPath, const QDateTime &printedAt,
                       QString *error);

} // namespace vireth::publishing
