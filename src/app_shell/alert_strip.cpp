#include "app_shell/alert_strip.h"

#include <QLabel>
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
    f.setPointSize(std::max(16, f.pointSize() * 2));
    f.setBold(true);
    FText->setFont(f);
    FText->setWordWrap(true);
    FText->setTextFormat(Qt::PlainText);
    FText->setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(FText);
    hide();
}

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

int AlertStrip::NeededHeight() const {
    if (FAlerts.empty())
        return 0;
    const QMargins m = layout()->contentsMargins();
    const int textWidth = std::max(1, width() - m.left() - m.right());
    return FText->heightForWidth(textWidth) + m.top() + m.bottom();
}

void AlertStrip::refresh() {
    FText->setText(Alerts().join(QLatin1Char('\n')));
    setVisible(!FAlerts.empty());
    emit alertsChanged();
}

} // namespace vireth
