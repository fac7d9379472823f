#include "platform/code_page_text.h"

#include <windows.h>

#include <limits>

namespace vireth {

struct CodePageText::State {
    UINT codePage = 0;
    bool known = false;
};

CodePageText::CodePageText(int windowsCodePage) : state_(std::make_unique<State>()) {
    // 0 to 3 are CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP: the machine's own, never a file's.
    if (windowsCodePage > 3 && windowsCodePage <= 65535 && IsValidCodePage(UINT(windowsCodePage))) {
        state_->codePage = UINT(windowsCodePage);
        state_->known = true;
    }
}

CodePageText::~CodePageText() = default;

bool CodePageText::known() const {
    return state_->known;
}

QString CodePageText::decode(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    // A string the API cannot take or convert is kept byte for byte rather than lost.
    if (bytes.size() > std::numeric_limits<int>::max())
        return QString::fromLatin1(bytes);
    const int in = int(bytes.size());
    // Bytes that the code page does not map become its default character, as Windows programs read them.
    const int needed = MultiByteToWideChar(state_->codePage, 0, bytes.data(), in, nullptr, 0);
    if (needed <= 0)
        return QString::fromLatin1(bytes);
    QString out(needed, Qt::Uninitialized);
    const int written =
        MultiByteToWideChar(state_->codePage, 0, bytes.data(), in, reinterpret_cast<wchar_t *>(out.data()), needed);
    if (written <= 0)
        return QString::fromLatin1(bytes);
    out.resize(written);
    return out;
}

} // namespace vireth
