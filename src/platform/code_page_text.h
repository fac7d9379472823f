#pragma once
// 8-bit text in a Windows code page (the number Windows knows it by: 1251, 932, 10000 for Mac Roman),
// decoded to Unicode. The tables are the system's: ICU through Qt where Qt has it, the Windows API on
// Windows, whose Qt has no ICU and knows only UTF-x and Latin-1 by name.
// One implementation per system (code_page_text_posix.cpp, code_page_text_windows.cpp).

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace vireth {

class CodePageText {
public:
    explicit CodePageText(int windowsCodePage);
    ~CodePageText();
    CodePageText(const CodePageText &) = delete;
    CodePageText &operator=(const CodePageText &) = delete;

    // false when this system has no table for the code page; decode() must not be called then.
    bool known() const;
    // Each call stands alone: no state is carried from one string to the next.
    QString decode(QByteArrayView bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vireth
