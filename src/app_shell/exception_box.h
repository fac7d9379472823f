#pragma once
// The application's standard exception box: what escapes a handler is shown with the program's title and
// an OK button, and the program goes on. The silent abort (EAbort) shows nothing.

#include <QString>

#include <exception>

namespace vireth {

void ShowExceptionBox(const QString &message);
// Runs the box for the exception being handled (call inside a catch block); EAbort stays silent, an
// exception that is not a std::exception is shown with an empty message.
void ShowCurrentException(std::exception_ptr error);

} // namespace vireth
