// arena-preview OUT.png [WIDTHxHEIGHT] [TOP]
// Renders the arena screen for a sample class (a finish just written, the best TOP below it) into a PNG
// of the given size (default 1920x1080, top 5), without a display: how a monitor or projector of that
// size shows it, before the show, and the README's picture.

#include "app_shell/arena_screen.h"

#include <QApplication>
#include <QPixmap>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace {

using namespace vireth::publishing;

// Builds the class in memory, with accents and an apostrophe in the names so that the picture
// shows how they are drawn.
SnapshotPtr SampleClass() {
    auto s = std::make_shared<ResultsSnapshot>();
    s->title = QStringLiteral("Grand Prix");
    const struct {
        int number;
        const char *rider;
        const char *horse;
        const char *points;
        const char *time;
    } rows[] = {
        {4, "Søren Ågård", "Balou", "0.00", "51.77"},          {8, "Chloé Dubois", "Éclair", "0.00", "53.20"},
        {12, "Sophie O'Brien", "Lord", "0.00", "56.33"},       {5, "Marco Bellini", "Stakkato", "0.00", "57.95"},
        {2, "Lukas Hofer", "Calvados", "0.00", "58.40"},       {10, "Eva Nováková", "Graf", "0.00", "59.99"},
        {9, "Thomas Brunner", "Cornflake", "4.00", "50.05"},   {1, "Anna Bergström", "Quintana", "4.00", "52.31"},
        {6, "Inès García", "Larissa", "4.00", "59.10"},        {11, "Björn Lindqvist", "Zoë", "8.00", "54.80"},
    };
    // The rank comes from the position in the table, so the rows must be listed best first. row is
    // set before rank goes up: the first competitor gets row 2 and rank 1.
    int rank = 0;
    for (const auto &r : rows) {
        CompetitorResult c;
        c.row = rank + 2;
        c.startNumber = r.number;
        c.rank = ++rank;
        c.rider = QString::fromUtf8(r.rider);
        c.horse = QString::fromUtf8(r.horse);
        c.pointsText = QLatin1String(r.points);
        c.timeText = QLatin1String(r.time);
        c.state = QStringLiteral("OK");
        s->competitors.append(c);
    }
    // Repeats the third row of the table, start number 12 with rank 3. The two are not linked, so
    // a change to that row has to be made here as well.
    s->current.startNumber = 12;
    s->current.rider = QStringLiteral("Sophie O'Brien");
    s->current.horse = QStringLiteral("Lord");
    s->current.timeText = QStringLiteral("56.33");
    s->current.pointsText = QStringLiteral("0.00");
    s->current.rank = 3;
    s->current.finished = true;
    return s;
}

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, whose constructor loads the platform plugin. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Taken from the application and not from argv, as Qt removes the options it handles itself.
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: arena-preview OUT.png [WIDTHxHEIGHT] [TOP]\n");
        return 2;
    }
    QSize size(1920, 1080);
    if (args.size() > 2) {
        // The anchors demand the whole argument: 1280x720 gives 1280 and 720, while "1280x" or
        // "1280x720px" is refused.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args[2]);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "arena-preview: a size is WIDTHxHEIGHT, such as 1280x720\n");
            return 2;
        }
        size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    // A widget may only be created once the QApplication exists, and it must be gone before the
    // application is.
    vireth::ArenaScreen arena;
    arena.SetTop(args.size() > 3 ? args[3].toInt() : 5);
    arena.resize(size);
    arena.ShowSnapshot(SampleClass());
    arena.show();
    // Handles the events that show() and resize() have queued, so that the layout is done before
    // the picture is taken.
    QCoreApplication::processEvents();
    // The format is given, so the file is a PNG whatever its name ends in. A failed save exits
    // with 1, wrong arguments with 2.
    if (!arena.grab().save(args[1], "PNG")) {
        std::fprintf(stderr, "arena-preview: could not write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
