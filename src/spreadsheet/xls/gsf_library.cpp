#include "spreadsheet/xls/gsf_library.h"

namespace vireth::xls {

namespace {

LoadedFunctions<GsfLibrary> Load() {
    static LibraryOnUse library(QStringLiteral(VIRETH_GSF_LIBRARY));
    LoadedFunctions<GsfLibrary> loaded;
    GsfLibrary &f = loaded.functions;
#define VIRETH_GSF_RESOLVE(name) &&library.Resolve(f.name, #name, &loaded.error)
    if (!(library.Load(&loaded.error) VIRETH_GSF_FUNCTIONS(VIRETH_GSF_RESOLVE)))
        return loaded;
#undef VIRETH_GSF_RESOLVE
    f.gsf_init();
    // Damaged containers are reported through our own error; libgsf's console warnings about them would
    // only alarm the operator.
    for (const char *domain : {"libgsf", "libgsf:msole"})
        f.g_log_set_handler(
            domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_MESSAGE),
            [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    return loaded;
}

} // namespace

const GsfLibrary *Gsf(QString *error) {
    static const LoadedFunctions<GsfLibrary> loaded = Load();
    return loaded.Get("OLE2 container library", error);
}

} // namespace vireth::xls
