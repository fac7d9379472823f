#include "spreadsheet/xlsx/zip_library.h"

namespace vireth::xlsx {

namespace {

LoadedFunctions<ZipLibrary> Load() {
    static LibraryOnUse library(QStringLiteral(VIRETH_LIBZIP_LIBRARY));
    LoadedFunctions<ZipLibrary> loaded;
    ZipLibrary &f = loaded.functions;
#define VIRETH_ZIP_RESOLVE(name) &&library.Resolve(f.name, #name, &loaded.error)
    // Nothing to set up: a failure leaves its reason in loaded.error.
    (void)(library.Load(&loaded.error) VIRETH_ZIP_FUNCTIONS(VIRETH_ZIP_RESOLVE));
#undef VIRETH_ZIP_RESOLVE
    return loaded;
}

} // namespace

const ZipLibrary *Zip(QString *error) {
    static const LoadedFunctions<ZipLibrary> loaded = Load();
    return loaded.Get("zip library", error);
}

} // namespace vireth::xlsx
