#pragma once
// Message boxes, the simple message, beeps and one pass of the event loop, as the program's handlers use
// them. Everything goes through one seam so that tests can answer the boxes and read back what was shown
// without a person at the screen (see MessageBoxRecorder).

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vireth {

// Flags of ShowMessageBox (the values the program stores and compares).
constexpr int MB_OK = 0;
constexpr int MB_YESNO = 4;
constexpr int MB_ICONQUESTION = 32;
constexpr int MB_ICONINFORMATION = 64;
// Answers.
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Modal message box owned by the application. flags 0: OK only; 36 (MB_YESNO | MB_ICONQUESTION): Yes and
// No with a question icon. Returns the button pressed (IDOK, IDYES, IDNO).
int ShowMessageBox(const QString &text, const QString &caption, int flags);
// A box with the application title as caption and an OK button.
void ShowMessage(const QString &text);
// A box that tells the operator something without waiting for them: it stays on screen, over the
// window, until they close it, while everything goes on (the timing line included).
void ShowNotice(const QString &text, const QString &caption);
// 0 is the default beep; MB_ICONINFORMATION the information sound. Both sound the system beep here.
void MessageBeep(unsigned type);
// One pass of the user-interface event loop.
void ProcessMessages();
// Closes every message box that is open now, as if "No" (or OK) had been pressed.
void CloseOpenMessageBoxes();
// Whether a handler waits for the answer of a ShowMessageBox box now (a recorded one too): what it does
// after the answer must still find what it left.
bool MessageBoxAwaited();

// Test seam: while a recorder exists, no box is shown. Each call is recorded and answered from the queue
// (IDOK for an OK box and IDNO for a question when the queue is empty, or from the answerer if set).
struct ShownMessage {
    QString text;
    QString caption;
    int flags = 0;
    bool modal = true; // false for ShowNotice
};

class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void queueAnswer(int answer);
    // Called for every box; its result is the answer (overrides the queue).
    void setAnswerer(std::function<int(const ShownMessage &)> answerer);
    // Called while a box is "open", before it answers: lets a test pump events or feed more input
    // the way a real modal loop would.
    void setWhileShown(std::function<void(const ShownMessage &)> whileShown);

    const QList<ShownMessage> &shown() const { return m_shown; }
    QStringList texts() const;
    int beeps() const { return m_beeps; }
    QList<unsigned> beepTypes() const { return m_beepTypes; }
    void clear();

    // Used by the seam itself.
    int answer(const ShownMessage &message);
    void beep(unsigned type);

private:
    QList<ShownMessage> m_shown;
    QList<int> m_answers;
    std::function<int(const ShownMessage &)> m_answerer;
    std::function<void(const ShownMessage &)> m_whileShown;
    int m_beeps = 0;
    QList<unsigned> m_beepTypes;
};

} // namespace vireth
