#pragma once
// TUpDown: a pair of small arrow buttons bound to a buddy edit box, holding an integer position between
// Min and Max. The buddy shows the position; typing a number into the buddy moves the position, the way
// an up-down control with an associated edit box behaves on the desktop.

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget *parent = nullptr);

    int Position() const { return FPosition; }
    // Clamps to Min..Max and writes the new position into the buddy (which raises the buddy's own
    // change notification when its text changes).
    void SetPosition(int position);

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMin(int min);
    void SetMax(int max);

    // The edit box that shows the position. The up-down places itself at the buddy's right edge.
    void SetAssociate(QLineEdit *buddy);
    QLineEdit *Associate() const { return FBuddy; }

    void SetHint(const QString &hint);
    QString Hint() const { return toolTip(); }

signals:
    // The position changed, by the arrows, by the buddy's text or by SetPosition.
    void positionChanged(int position);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Step(int delta);
    void BuddyTextChanged(const QString &text);

    QPointer<QLineEdit> FBuddy;
    QToolButton *FUp = nullptr;
    QToolButton *FDown = nullptr;
    int FPosition = 1;
    int FMin = 1;
    int FMax = 100;
};
