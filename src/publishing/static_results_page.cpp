/*
 * Builds the page as one string from top to bottom: head and title bar, a box for the competitor
 * on course if there is one, then the results table. Table texts are escaped in Cell, the others
 * where they are handed to arg. The column order is laid down twice, in the heading and in the row
 * loop, so a column added or moved in one must follow in the other.
 */
#include "publishing/static_results_page.h"

#include "publishing/publishing_text.h"

#include <QCoreApplication>
#include <QLocale>

namespace vireth::publishing {
namespace {

// cls goes into the markup unescaped, so it has to be a plain class name; null gives a cell
// without a class.
QString Cell(const QString &text, const char *cls = nullptr) {
    return cls ? QStringLiteral("<td class=\"%1\">%2</td>").arg(QLatin1String(cls), text.toHtmlEscaped())
               : QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
}

} // namespace

QByteArray StaticResultsPage(const ResultsSnapshot &s) {
    // Escaped once here, since %1 places it both in the title element and in the heading.
    const QString title =
        s.title.isEmpty() ? PublishingText("Results").toHtmlEscaped() : s.title.toHtmlEscaped();
    QString html;
    // A size estimate to save reallocations: 40 competitors reserve 8256 characters, and a longer
    // page still grows.
    html.reserve(256 + int(s.competitors.size()) * 200);
    // The "100%;" in the styles survives arg, which replaces only a percent sign that introduces a
    // number.
    html +=
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"refresh\" content=\"15\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%1</title>\n<style>\n"
            "body{font-family:system-ui,Arial,sans-serif;margin:0;background:#f4f5f7;color:#111}\n"
            "header{background:#123d6a;color:#fff;padding:.6rem 1rem}h1{margin:0;font-size:1.4rem}\n"
            "main{max-width:70rem;margin:0 auto;padding:.6rem}\n"
            ".current{background:#fff;padding:.6rem;margin-bottom:.8rem;border-left:.4rem solid #1d7a3a}\n"
            "table{width:100%;border-collapse:collapse;background:#fff}\n"
            "th,td{padding:.35rem .5rem;text-align:left;border-bottom:1px solid #e1e4e8}\n"
            "th{background:#e8ebef}.num{text-align:right}\n"
            "</style></head><body>\n<header><h1>%1</h1><div>%2 %3</div></header>\n<main>\n")
            .arg(title, PublishingText("Updated").toHtmlEscaped(),
                 QLocale().toString(s.updated, QLocale::ShortFormat).toHtmlEscaped());
    const CurrentCompetitor &c = s.current;
    if (c.startNumber) {
        // One arg call fills all six places in a single pass, so a horse name containing "%1"
        // stays as typed; chained calls would substitute into it.
        html += QStringLiteral("<div class=\"current\">%1 <b>%2</b> %3 – %4 &nbsp; %5 &nbsp; %6")
                    .arg(PublishingText("On course:").toHtmlEscaped(), QString::number(*c.startNumber),
                         c.rider.toHtmlEscaped(), c.horse.toHtmlEscaped(), c.timeText.toHtmlEscaped(),
                         c.pointsText.toHtmlEscaped());
        // The panel's rank is held back until the finish has been found in the list.
        if (c.finished && c.rank)
            html += QStringLiteral(" &nbsp; %1 %2.")
                        .arg(PublishingText("Rank").toHtmlEscaped(), QString::number(*c.rank));
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("<table><thead><tr><th class=\"num\">%1</th><th class=\"num\">%2</th><th>%3</th>"
                           "<th>%4</th>")
                .arg(PublishingText("Rank").toHtmlEscaped(), PublishingText("No.").toHtmlEscaped(),
                     PublishingText("Rider").toHtmlEscaped(), PublishingText("Horse").toHtmlEscaped());
    if (s.twoPhases)
        html += QStringLiteral("<th class=\"num\">%1</th><th class=\"num\">%2</th>")
                    .arg(PublishingText("Phase 1 Points").toHtmlEscaped(),
                         PublishingText("Phase 1 Time").toHtmlEscaped());
    html +=
        QStringLiteral("<th class=\"num\">%1</th><th class=\"num\">%2</th><th>%3</th></tr></thead><tbody>\n")
            .arg(PublishingText("Points").toHtmlEscaped(), PublishingText("Time").toHtmlEscaped(),
                 PublishingText("State").toHtmlEscaped());
    // Rows keep the snapshot's order; nothing is sorted by rank here.
    for (const CompetitorResult &r : s.competitors) {
        html += QStringLiteral("<tr>");
        // A competitor without a rank still gets a cell, an empty one, so the following cells stay
        // under their headings.
        html += Cell(r.rank ? QString::number(*r.rank) + QLatin1Char('.') : QString(), "num");
        html += Cell(QString::number(r.startNumber), "num");
        html += Cell(r.rider);
        html += Cell(r.horse);
        if (s.twoPhases) {
            html += Cell(r.phase1PointsText, "num");
            html += Cell(r.phase1TimeText, "num");
        }
        html += Cell(r.pointsText, "num");
        html += Cell(r.timeText, "num");
        html += Cell(r.state);
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody></table>\n</main></body></html>\n");
    // The encoding has to match the charset declared in the head.
    return html.toUtf8();
}

} // namespace vireth::publishing
