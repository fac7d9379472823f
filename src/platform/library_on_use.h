#pragma once
// A shared library loaded the first time the program needs it, instead of by the system before the
// program's first line. The container library of .xlsx start lists (libzip) brings more with it (OpenSSL's
// libcrypto among them): loading and relocating them costs time at every start, and the window needs none
// of them. A list opened or saved loads them then, once, from any thread.

#include <QFunctionPointer>
#include <QLibrary>
#include <QString>

#include <mutex>

namespace vireth {

class LibraryOnUse {
public:
    // fileName: the name the system loads the library by (its soname on Linux, its DLL's name on
    // Windows), without a folder, so the system's own search finds it.
    explicit LibraryOnUse(const QString &fileName);
    LibraryOnUse(const LibraryOnUse &) = delete;
    LibraryOnUse &operator=(const LibraryOnUse &) = delete;

    // Loads the library unless it is loaded; false, with the reason in error, when it cannot be. A
    // failed load is not tried again.
    bool Load(QString *error);
    // The function of that name in the loaded library or in those it loaded itself; nullptr when there
    // is none or the library is not loaded.
    QFunctionPointer Function(const char *name);
    // Sets function to the library's function of that name; false, with the reason in error, when
    // there is none.
    template <typename F> bool Resolve(F *&function, const char *name, QString *error) {
        function = reinterpret_cast<F *>(Function(name));
        if (!function && error)
            *error = QStringLiteral("%1 has no function %2").arg(m_fileName, QLatin1String(name));
        return function != nullptr;
    }
    QString FileName() const { return m_fileName; }

private:
    const QString m_fileName;
    std::mutex m_mutex;
    QLibrary m_library;
    bool m_tried = false;
    bool m_loaded = false;
    QString m_error;
};

// A table of a library's functions, one member per function under the function's own name and with the
// type of its declaration in the library's header:
//     struct Table { LIST_OF_FUNCTIONS(VIRETH_FUNCTION_MEMBER) };
#define VIRETH_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;

// Such a table filled from a library, or why it could not be.
template <typename Table> struct LoadedFunctions {
    Table functions;
    QString error; // empty once the library is loaded with every function

    // The table; nullptr with "the <what> cannot be loaded: <reason>" in error where it could not be.
    const Table *Get(const char *what, QString *reason) const {
        if (error.isEmpty())
            return &functions;
        if (reason)
            *reason = QStringLiteral("the %1 cannot be loaded: %2").arg(QLatin1String(what), error);
        return nullptr;
    }
};

} // namespace vireth
