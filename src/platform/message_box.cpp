/*
 * Sends message boxes, notices and beeps either to real Qt widgets or to the one registered
 * MessageBoxRecorder, which each of these calls checks first. ShowMessageBox blocks until it has
 * an answer, while ShowNotice returns at once and leaves its box on screen. Both enter their real
 * boxes in a shared list, through which CloseOpenMessageBoxes can end them from elsewhere in the
 * event loop. The shared state has no lock, and widgets belong to the GUI thread.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>
#include <QScopeGuard>

namespace vireth {

namespace {
MessageBoxRecorder *g_recorder = nullptr;
QList<QPointer<QMessageBox>> g_openBoxes;
// Boxes whose handler waits for the answer (boxes open inside boxes count each).
int g_awaitedBoxes = 0;
} // namespace

MessageBoxRecorder::MessageBoxRecorder() {
    g_recorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // A recorder created later has taken the place over, and the end of an older one must not
    // unregister it.
    if (g_recorder == this)
        g_recorder = nullptr;
}

void MessageBoxRecorder::queueAnswer(int answer) {
    m_answers.append(answer);
}

void MessageBoxRecorder::setAnswerer(std::function<int(const ShownMessage &)> answerer) {
    m_answerer = std::move(answerer);
}

void MessageBoxRecorder::setWhileShown(std::function<void(const ShownMessage &)> whileShown) {
    m_whileShown = std::move(whileShown);
}

QStringList MessageBoxRecorder::texts() const {
    QStringList list;
    for (const auto &m : m_shown)
        list << m.text;
    return list;
}

// The answerer and the while-shown callback stay set; only what was recorded and the queued
// answers go.
void MessageBoxRecorder::clear() {
    m_shown.clear();
    m_answers.clear();
    m_beeps = 0;
    m_beepTypes.clear();
}

// The order matters: the message is recorded before the callbacks run, so they find it in shown(),
// and the queue is read last, so m_whileShown can still queue the answer to this very box.
int MessageBoxRecorder::answer(const ShownMessage &message) {
    m_shown.append(message);
    if (m_whileShown)
        m_whileShown(message);
    if (m_answerer)
        return m_answerer(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return (message.flags & MB_YESNO) ? IDNO : IDOK;
}

void MessageBoxRecorder::beep(unsigned type) {
    ++m_beeps;
    m_beepTypes.append(type);
}

int ShowMessageBox(const QString &text, const QString &caption, int flags) {
    // Counted ahead of every return, so recorded boxes count too; the guard lowers the count on
    // each way out.
    ++g_awaitedBoxes;
    const auto answered = qScopeGuard([] { --g_awaitedBoxes; });
    if (g_recorder)
        return g_recorder->answer({text, caption, flags});
    // Widgets need a QApplication. Without one a question gets the cautious answer: flags 36
    // contain 4, hence IDNO, while 0 or 64 give IDOK.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return (flags & MB_YESNO) ? IDNO : IDOK;

    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    if (flags & MB_YESNO) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setIcon(flags & MB_ICONINFORMATION ? QMessageBox::Information : QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
    }
    // A box is never narrower than its caption: the window manager would cut the title short.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(caption) + 120;
        // An empty row across all columns sets the minimum width: a caption 200 pixels wide in
        // bold asks for 320.
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    g_openBoxes.append(&box);
    const int result = box.exec();
    g_openBoxes.removeAll(&box);
    // Whatever ended the box other than Yes, Escape included, counts as No.
    if (flags & MB_YESNO)
        return result == QMessageBox::Yes ? IDYES : IDNO;
    return IDOK;
}

void ShowMessage(const QString &text) {
    ShowMessageBox(text, QCoreApplication::applicationName(), MB_OK);
}

void ShowNotice(const QString &text, const QString &caption) {
    if (g_recorder) {
        // The result is dropped, yet a queued answer is used up by a notice as well.
        g_recorder->answer({text, caption, MB_OK | MB_ICONINFORMATION, false});
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Owned by the window shown, so that it never keeps the program running once that window is closed.
    QWidget *owner = QApplication::activeWindow();
    if (!owner) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<QMessageBox *>(w)) {
                owner = w;
                break;
            }
        }
    }
    auto *box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    // Closing deletes the box, which turns its QPointer in g_openBoxes null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    g_openBoxes.append(box);
    box->show();
}

void MessageBeep(unsigned type) {
    if (g_recorder) {
        g_recorder->beep(type);
        return;
    }
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

void ProcessMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool MessageBoxAwaited() {
    return g_awaitedBoxes > 0;
}

void CloseOpenMessageBoxes() {
    // Walks a copy, because done() can run handlers that change the list.
    const auto boxes = g_openBoxes;
    for (const auto &box : boxes) {
        if (!box)
            continue;
        // A question closes as "No", a notice as OK: nothing is done that the operator did not choose.
        if (box->standardButtons() & QMessageBox::No)
            box->done(QMessageBox::No);
        else
            box->done(QMessageBox::Ok);
    }
}

} // namespace vireth
