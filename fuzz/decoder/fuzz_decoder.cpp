// libFuzzer entry for the timing decoder (see decoder_check.h).

#include "decoder_check.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string fault = vireth::fuzz::CheckDecoder(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "decoder fault: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
