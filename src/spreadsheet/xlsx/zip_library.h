/*
 * Lists libzip's functions once and turns that list into a table of function pointers. The list is
 * expanded here into the members of the table and again by the loader, which looks each name up in
 * the library, so the two cannot drift apart. Callers get the table from Zip, which loads the
 * library on its first call and hands back the same table, or the same failure, on later ones.
 */
#pragma once
// libzip's functions that the package reader and writer use, from the library loaded the first time a
// package is read or written (platform/library_on_use.h). Each is called by its own name through the
// table: zip->zip_fread(...).

#include <zip.h>

#include "platform/library_on_use.h"

// A function has to be listed here before a call through the table will compile. In the loader
// each entry becomes one link of an && chain: X(zip_fread) expands to
// &&library.Resolve(f.zip_fread, "zip_fread", &loaded.error). The look-up therefore stops at the
// first name the library lacks, and every name listed is required, even one that a given run would
// not call.
#define VIRETH_ZIP_FUNCTIONS(X)                                                                              \
    X(zip_close)                                                                                             \
    X(zip_discard)                                                                                           \
    X(zip_error_code_zip)                                                                                    \
    X(zip_error_fini)                                                                                        \
    X(zip_error_init)                                                                                        \
    X(zip_error_init_with_code)                                                                              \
    X(zip_error_set)                                                                                         \
    X(zip_error_strerror)                                                                                    \
    X(zip_error_to_data)                                                                                     \
    X(zip_fclose)                                                                                            \
    X(zip_file_add)                                                                                          \
    X(zip_file_set_dostime)                                                                                  \
    X(zip_file_strerror)                                                                                     \
    X(zip_fopen_index)                                                                                       \
    X(zip_fread)                                                                                             \
    X(zip_name_locate)                                                                                       \
    X(zip_open)                                                                                              \
    X(zip_open_from_source)                                                                                  \
    X(zip_set_file_compression)                                                                              \
    X(zip_source_buffer)                                                                                     \
    X(zip_source_buffer_create)                                                                              \
    X(zip_source_close)                                                                                      \
    X(zip_source_free)                                                                                       \
    X(zip_source_function)                                                                                   \
    X(zip_source_keep)                                                                                       \
    X(zip_source_make_command_bitmap)                                                                        \
    X(zip_source_open)                                                                                       \
    X(zip_source_read)                                                                                       \
    X(zip_source_stat)                                                                                       \
    X(zip_stat_init)                                                                                         \
    X(zip_strerror)

namespace vireth::xlsx {

// The instance that callers see lives inside Zip as a function-local static and is shared as const
// by the reader and the writer. Its initialiser runs once per process, so a failed load is kept
// and not tried again.
struct ZipLibrary {
    // The members carry the C functions' own names because the loader writes them as f.zip_close,
    // f.zip_fread and so on.
    VIRETH_ZIP_FUNCTIONS(VIRETH_FUNCTION_MEMBER)
};

// The functions, with the library loaded the first time (from any thread); nullptr, with the reason in
// error, when the library cannot be loaded or lacks one of them.
const ZipLibrary *Zip(QString *error);

} // namespace vireth::xlsx
