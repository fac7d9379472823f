#pragma once
// AlertStrip: the main page's strip for faults that the operator must see but that must never stop the
// timing path with a box (a save that keeps failing, a timing port that is gone, an unclean end of the
// last run). Each fault has a key of its own; its text stays on the strip until the fault is cleared, in
// large bold red letters that can be read from a metre away. The strip is hidden while nothing stands.
//
//     form.Alerts->SetAlert(QStringLiteral("save"), QStringLiteral("Could not save data file! ..."));
//     form.Alerts->ClearAlert(QStringLiteral("save"));

#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QLabel;

namespace vireth {

class AlertStrip : public QWidget {
    Q_OBJECT
public:
    explicit AlertStrip(QWidget *parent = nullptr);

    // Shows text under key; a key already standing keeps its place and gets the new text.
    void SetAlert(const QString &key, const QString &text);
    // Removes the alert of key (nothing happens when it does not stand).
    void ClearAlert(const QString &key);

    bool HasAlert(const QString &key) const;
    QString AlertText(const QString &key) const;
    // The standing texts, oldest first, as shown.
    QStringList Alerts() const;

    // The height the strip needs to show every alert whole at its width (0 while nothing stands).
    int NeededHeight() const;

    // Places the strip at the top of room, as high as its alerts need but never higher than room, and
    // returns the height it took (0 while nothing stands). Alerts are broken into lines at the width
    // (inside a word, such as a long path, where the word is wider than the strip); when the lines do
    // not fit, each alert gets one line ending in an ellipsis, and the alerts that find no line of
    // their own share the last one. The whole texts are always in the strip's tooltip.
    int PlaceIn(const QRect &room);

signals:
    // An alert was set, changed or cleared: the page lays itself out again.
    void alertsChanged();

private:
    void refresh();
    QStringList WrappedLines(int width) const;
    int HeightOfLines(int lines) const;

    QLabel *FText;
    std::vector<std::pair<QString, QString>> FAlerts;
};

} // namespace vireth
