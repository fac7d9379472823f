#include "spreadsheet/xlsx/zip_library.h"

#include "platform/library_on_use.h"

namespace vireth::xlsx {

namespace {

struct Loaded {
    ZipLibrary functions;
    QString error; // empty once the library is loaded with every function
};

Loaded Load() {
    static LibraryOnUse library(QStringLiteral(VIRETH_LIBZIP_LIBRARY));
    Loaded loaded;
    ZipLibrary &f = loaded.functions;
#define VIRETH_ZIP_RESOLVE(name) &&library.Resolve(f.name, #name, &loaded.error)
    if (library.Load(&loaded.error) VIRETH_ZIP_FUNCTIONS(VIRETH_ZIP_RESOLVE))
        loaded.error.clear();
#undef VIRETH_ZIP_RESOLVE
    return loaded;
}

} // namespace

const ZipLibrary *Zip(QString *error) {
    static const Loaded loaded = Load();
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = QStringLiteral("the zip library cannot be loaded: %1").arg(loaded.error);
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace vireth::xlsx
