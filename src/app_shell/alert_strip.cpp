/*
 * Keeps keyed alert texts in the order their keys were first set and draws them through a single
 * label. SetAlert and ClearAlert change the list and end in refresh, which puts the unwrapped
 * texts in the label and emits alertsChanged. PlaceIn must follow, since it wraps or shortens the
 * texts for a given rectangle and sets the strip's geometry. NeededHeight and PlaceIn share
 * WrappedLines and HeightOfLines, so both measure by the same rules.
 */
#include "app_shell/alert_strip.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace vireth {

AlertStrip::AlertStrip(QWidget *parent) : QWidget(parent), FText(new QLabel(this)) {
    setObjectName(QStringLiteral("AlertStrip"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 235, 235));
    p.setColor(QPalette::WindowText, QColor(200, 0, 0));
    setPalette(p);
    QFont f = FText->font();
    // A 9-point font becomes 18 points and a 7-point font 16. A font sized in pixels reports -1
    // and also gets 16.
    f.setPointSize(std::max(16, f.pointSize() * 2));
    f.setBold(true);
    FText->setFont(f);
    // The strip breaks the lines itself, so that it knows how many there are and can shorten them.
    FText->setWordWrap(false);
    FText->setTextFormat(Qt::PlainText);
    FText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With Ignored, the label's text sets no minimum size in the layout, so PlaceIn can make the
    // strip narrower than a long unwrapped line.
    FText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FText->setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(FText);
    hide();
}

// Setting an unchanged text returns before refresh, so a fault reported repeatedly triggers no new
// layout.
void AlertStrip::SetAlert(const QString &key, const QString &text) {
    auto it = std::find_if(FAlerts.begin(), FAlerts.end(), [&](const auto &a) { return a.first == key; });
    if (it == FAlerts.end())
        FAlerts.emplace_back(key, text);
    else if (it->second == text)
        return;
    else
        it->second = text;
    refresh();
}

void AlertStrip::ClearAlert(const QString &key) {
    const auto it =
        std::find_if(FAlerts.begin(), FAlerts.end(), [&](const auto &a) { return a.first == key; });
    if (it == FAlerts.end())
        return;
    FAlerts.erase(it);
    refresh();
}

bool AlertStrip::HasAlert(const QString &key) const {
    return std::any_of(FAlerts.begin(), FAlerts.end(), [&](const auto &a) { return a.first == key; });
}

// An unknown key and a standing alert with an empty text both give an empty string; HasAlert tells
// them apart.
QString AlertStrip::AlertText(const QString &key) const {
    for (const auto &[k, text] : FAlerts) {
        if (k == key)
            return text;
    }
    return {};
}

QStringList AlertStrip::Alerts() const {
    QStringList texts;
    for (const auto &alert : FAlerts)
        texts << alert.second;
    return texts;
}

QStringList AlertStrip::WrappedLines(int width) const {
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &alert : Alerts()) {
        for (const QString &paragraph : alert.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, FText->font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width must be set before the line is read, because it decides how much text
                // the line takes.
                line.setLineWidth(width);
                lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
            if (paragraph.isEmpty())
                lines << QString();
        }
    }
    return lines;
}

// The first line counts its font height, each further one the line spacing. With height 30,
// spacing 33 and margins of 3 and 3, three lines need 6 + 30 + 66 = 102.
int AlertStrip::HeightOfLines(int lines) const {
    if (lines <= 0)
        return 0;
    const QMargins m = layout()->contentsMargins();
    const QFontMetrics fm(FText->font());
    return m.top() + m.bottom() + fm.height() + (lines - 1) * fm.lineSpacing();
}

int AlertStrip::NeededHeight() const {
    if (FAlerts.empty())
        return 0;
    const QMargins m = layout()->contentsMargins();
    return HeightOfLines(int(WrappedLines(std::max(1, width() - m.left() - m.right())).size()));
}

int AlertStrip::PlaceIn(const QRect &room) {
    if (FAlerts.empty()) {
        hide();
        return 0;
    }
    const QMargins m = layout()->contentsMargins();
    const int textWidth = std::max(1, room.width() - m.left() - m.right());
    QStringList lines = WrappedLines(textWidth);
    if (HeightOfLines(int(lines.size())) > room.height()) {
        // Not enough room for the whole texts: one shortened line per alert, as many as fit.
        const QFontMetrics fm(FText->font());
        // Starts at one even if the room is lower than a line; the height is then capped to the
        // room below.
        int fitting = 1;
        while (fitting < int(FAlerts.size()) && HeightOfLines(fitting + 1) <= room.height())
            ++fitting;
        const QStringList texts = Alerts();
        lines.clear();
        for (int i = 0; i < fitting; ++i) {
            // With three alerts and room for two lines, the first line shows alert 0 and the
            // second joins alerts 1 and 2 with a bar.
            const QString text = i + 1 < fitting ? texts[i] : texts.mid(i).join(QStringLiteral(" | "));
            lines << fm.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight,
                                   textWidth);
        }
    }
    FText->setText(lines.join(QLatin1Char('\n')));
    const int height = std::min(room.height(), HeightOfLines(int(lines.size())));
    setGeometry(room.x(), room.y(), room.width(), height);
    show();
    return height;
}

// The signal goes out last, so a directly connected slot that calls PlaceIn replaces the unwrapped
// text set here.
void AlertStrip::refresh() {
    setToolTip(Alerts().join(QLatin1Char('\n')));
    FText->setText(Alerts().join(QLatin1Char('\n')));
    setVisible(!FAlerts.empty());
    emit alertsChanged();
}

} // namespace vireth
