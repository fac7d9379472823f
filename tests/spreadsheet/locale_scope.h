#pragma once
// Sets QLocale's default for the life of a test and puts the previous one back, so that display and
// entry texts are checked with an explicit comma and point locale, never the machine's own.

#include <QLocale>

class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale previous_;
};

inline QLocale pointLocale() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
inline QLocale commaLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}
