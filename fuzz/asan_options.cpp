// AddressSanitizer settings of the fuzz targets (linked into each of them, not into the replay tests).
//
// A fuzz round allocates and frees many buffers (chunks, packets, formatted events, workbooks) and frees
// all of them before the next round. AddressSanitizer keeps freed memory in quarantine, 256 MB by default;
// with redzones and size classes on top, the decoder target grew to 1 GB and slowed down round after
// round as its cache thrashed, though nothing leaked. A small quarantine still catches any use after free
// within a round.
extern "C" const char *__asan_default_options();
extern "C" const char *__asan_default_options() {
    return "quarantine_size_mb=16";
}
