#pragma once
// The two exceptions of the serial port layer. The port reports every failure as EComError through its
// OnError event; a handler that answers caAbort turns it into EAbort, the silent abort: callers stop what
// they were doing and nobody shows a message for it.

#include <QString>

#include <exception>
#include <string>

namespace vireth {

class EAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

class EComError : public std::exception {
public:
    EComError(int code, const QString &message)
        : m_code(code), m_message(message), m_what(message.toLocal8Bit().toStdString()) {}

    int Code() const { return m_code; }
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_code;
    QString m_message;
    std::string m_what;
};

} // namespace vireth
