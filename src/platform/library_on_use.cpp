#include "platform/library_on_use.h"

namespace vireth {

LibraryOnUse::LibraryOnUse(const QString &fileName) : m_fileName(fileName) {}

bool LibraryOnUse::Load(QString *error) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        // The exact file name: QLibrary tries it as given before any name of its own making.
        m_library.setFileName(m_fileName);
        // Bound at once: a function missing in an older library shows here, not in the middle of a save.
        m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        m_loaded = m_library.load();
        if (!m_loaded)
            m_error = m_library.errorString();
    }
    if (!m_loaded && error)
        *error = m_error;
    return m_loaded;
}

QFunctionPointer LibraryOnUse::Function(const char *name) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_loaded ? m_library.resolve(name) : nullptr;
}

} // namespace vireth
