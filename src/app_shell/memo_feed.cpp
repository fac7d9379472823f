#include "app_shell/memo_feed.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

namespace vireth {
namespace {

// Lives as a child of its memo, so it goes with it.
class MemoFeed : public QObject {
public:
    explicit MemoFeed(QPlainTextEdit *memo) : QObject(memo), m_memo(memo) {
        setObjectName(Name);
        m_flush.setSingleShot(true);
        m_flush.setInterval(0);
        connect(&m_flush, &QTimer::timeout, this, &MemoFeed::flushWhenShown);
    }

    static MemoFeed *of(const QPlainTextEdit *memo) {
        // Found by name: the class has no meta-object of its own to be told apart by.
        return static_cast<MemoFeed *>(memo->findChild<QObject *>(Name, Qt::FindDirectChildrenOnly));
    }

    void add(const QStringList &lines) {
        m_pending << lines;
        if (!m_flush.isActive())
            m_flush.start(0);
    }

    // While the memo's repainting is held (screen_hold.h), laying out its lines would take the processor
    // from the save that holds it: they wait.
    void flushWhenShown() {
        if (!m_memo->updatesEnabled()) {
            m_flush.start(HeldRetryMs);
            return;
        }
        flush();
    }

    void flush() {
        m_flush.stop();
        if (m_pending.isEmpty())
            return;
        // Lines the memo would drop at once are not laid out at all.
        const int limit = m_memo->maximumBlockCount();
        if (limit > 0 && m_pending.size() > limit)
            m_pending = m_pending.mid(m_pending.size() - limit);
        m_memo->appendPlainText(m_pending.join(QLatin1Char('\n')));
        m_pending.clear();
    }

private:
    static constexpr int HeldRetryMs = 5;
    static inline const QString Name = QStringLiteral("vireth_memo_feed");
    QPlainTextEdit *m_memo;
    QStringList m_pending;
    QTimer m_flush;
};

} // namespace

void AppendToMemo(QPlainTextEdit *memo, const QString &line) {
    AppendToMemo(memo, QStringList{line});
}

void AppendToMemo(QPlainTextEdit *memo, const QStringList &lines) {
    MemoFeed *feed = MemoFeed::of(memo);
    if (!feed)
        feed = new MemoFeed(memo);
    feed->add(lines);
}

void FlushMemo(const QPlainTextEdit *memo) {
    if (MemoFeed *feed = MemoFeed::of(memo))
        feed->flush();
}

} // namespace vireth
