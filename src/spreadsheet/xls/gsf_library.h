#pragma once
// libgsf's functions that the OLE2 container uses, from the library loaded the first time a container
// needs it (platform/library_on_use.h). Most lists never need it: a plainly laid-out file is read in
// place, and a stream of 4 KiB or more is written around without it. Each is called by its own name
// through the table: gsf->gsf_input_read(...).

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "platform/library_on_use.h"

#define VIRETH_GSF_FUNCTIONS(X)                                                                              \
    X(gsf_init)                                                                                              \
    X(gsf_input_memory_new)                                                                                  \
    X(gsf_infile_msole_new)                                                                                  \
    X(gsf_infile_num_children)                                                                               \
    X(gsf_infile_name_by_index)                                                                              \
    X(gsf_infile_child_by_index)                                                                             \
    X(gsf_input_size)                                                                                        \
    X(gsf_input_read)                                                                                        \
    X(gsf_output_memory_new)                                                                                 \
    X(gsf_outfile_msole_new)                                                                                 \
    X(gsf_outfile_new_child)                                                                                 \
    X(gsf_output_write)                                                                                      \
    X(gsf_output_close)                                                                                      \
    X(gsf_output_memory_get_bytes)                                                                           \
    X(gsf_output_size)                                                                                       \
    X(g_object_unref)                                                                                        \
    X(g_error_free)                                                                                          \
    X(g_log_set_handler)

namespace vireth::xls {

struct GsfLibrary {
    VIRETH_GSF_FUNCTIONS(VIRETH_FUNCTION_MEMBER)
};

// The functions, with the library loaded and set up the first time (from any thread); nullptr, with the
// reason in error, when the library cannot be loaded or lacks one of them.
const GsfLibrary *Gsf(QString *error);

} // namespace vireth::xls
