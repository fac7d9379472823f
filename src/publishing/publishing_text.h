#pragma once
// The texts of what publishes the class (the printed list, the arena screen, the live results, their
// buttons and settings) in the language in force. The 163-line language files have no lines for them:
// they come from Qt's translation files (lang/qt/vireth_<language>.ts, context "Publishing"), installed
// with the language file (app_shell/qt_translation.h).
//
//     button->setText(PublishingText("Save PDF"));

#include <QCoreApplication>
#include <QString>

namespace vireth::publishing {

inline QString PublishingText(const char *english) {
    return QCoreApplication::translate("Publishing", english);
}

} // namespace vireth::publishing
