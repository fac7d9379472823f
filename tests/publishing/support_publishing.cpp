/*
 * Gives the tests a Qt application object, a wait that keeps events flowing, and snapshots of a
 * chosen size. EnsureApplication comes first in a test that waits for events, since WaitUntil
 * delivers them through QCoreApplication.
 */
#include "support_publishing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace vireth::publishing::test {

void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    // QCoreApplication refers to argc and argv for as long as it lives, so they are static like
    // the application itself.
    static int argc = 1;
    static char name[] = "publishing_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool WaitUntil(const std::function<bool()> &done, int ms) {
    const QDeadlineTimer deadline(ms);
    // The condition is asked before the deadline, so one that already holds gives true even with
    // ms = 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

std::shared_ptr<ResultsSnapshot> MakeSnapshot(int count, quint64 sequence) {
    auto s = std::make_shared<ResultsSnapshot>();
    s->title = QStringLiteral("Grand Prix");
    s->updated = QDateTime::currentDateTime();
    s->sequence = sequence;
    for (int i = 1; i <= count; ++i) {
        CompetitorResult c;
        c.row = i + 1;
        c.startNumber = i;
        c.rider = QStringLiteral("Rider %1").arg(i);
        c.horse = QStringLiteral("Horse %1").arg(i);
        if (i <= count / 2) {
            c.rank = i;
            // Integer division gives steps of three: ranks 1 to 3 get 0 points, 4 to 6 get 4, 7 to
            // 9 get 8.
            c.points = (i - 1) / 3 * 4;
            c.time = 60.0 + i * 0.37;
            c.pointsText = QString::number(*c.points, 'f', 2);
            c.timeText = QString::number(*c.time, 'f', 2);
            c.state = QStringLiteral("OK");
        }
        s->competitors.append(c);
    }
    s->current.startNumber = 1;
    s->current.rider = QStringLiteral("Rider 1");
    s->current.horse = QStringLiteral("Horse 1");
    s->current.timeText = QStringLiteral("60.37");
    s->current.pointsText = QStringLiteral("0.00");
    s->current.rank = 1;
    s->current.finished = true;
    return s;
}

} // namespace vireth::publishing::test
