/*
 * Maps a Windows code page number to a codec name and opens a Qt decoder for that name in the
 * constructor. An empty optional stands for a code page that cannot be decoded; known() reports
 * it, and decode() dereferences the optional without checking. The one decoder is reused by every
 * decode() call, so an object must not be used by two threads at once.
 */
#include "platform/code_page_text.h"

#include <QStringDecoder>

#include <optional>

namespace vireth {

namespace {
// The name QStringDecoder (ICU) knows a Windows code page by; nullptr when unknown.
const char *CodecName(int codePage) {
    // Only listed numbers get a name: 1251 gives "windows-1251", while 1200 falls to the default
    // and leaves known() false.
    switch (codePage) {
    case 20127:
        return "US-ASCII";
    case 437:
        return "IBM437";
    case 737:
        return "IBM737";
    case 775:
        return "IBM775";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 855:
        return "IBM855";
    case 857:
        return "IBM857";
    case 860:
        return "IBM860";
    case 861:
        return "IBM861";
    case 862:
        return "IBM862";
    case 863:
        return "IBM863";
    case 864:
        return "IBM864";
    case 865:
        return "IBM865";
    case 866:
        return "IBM866";
    case 869:
        return "IBM869";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1252:
        return "windows-1252";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-centraleurroman";
    case 10079:
        return "x-mac-icelandic";
    case 10081:
        return "x-mac-turkish";
    default:
        return nullptr;
    }
}
} // namespace

struct CodePageText::State {
    std::optional<QStringDecoder> decoder;
};

CodePageText::CodePageText(int windowsCodePage) : state_(std::make_unique<State>()) {
    if (const char *name = CodecName(windowsCodePage)) {
        state_->decoder.emplace(name);
        // A listed name can still lack a codec, as in a Qt built without ICU; dropping the invalid
        // decoder keeps known() truthful.
        if (!state_->decoder->isValid())
            state_->decoder.reset();
    }
}

CodePageText::~CodePageText() = default;

bool CodePageText::known() const {
    return state_->decoder.has_value();
}

QString CodePageText::decode(QByteArrayView bytes) {
    // Input cut inside a two-byte character, such as a lone lead byte in 932, stays pending in the
    // decoder and would otherwise join the next string's first byte.
    state_->decoder->resetState();
    return state_->decoder->decode(bytes);
}

} // namespace vireth
