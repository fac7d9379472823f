#pragma once
// The declarations of the libgsf functions and types that the OLE2 container calls through its table
// (xls/gsf_library.h), for a build without libgsf's headers: the Windows build, where libgsf with glib,
// GObject and libxml2 has no place. There the library is not found when first needed, and a list that
// needs it (a short stream to write, a file laid out otherwise than in one run) is refused with that
// reason; plainly laid-out files are read in place and streams of 4 KiB or more are written without it.
// The signatures are those of libgsf 1.14 and GLib 2.

#include <cstddef>
#include <cstdint>

extern "C" {
typedef char gchar;
typedef int gint;
typedef unsigned int guint;
typedef gint gboolean;
typedef unsigned char guint8;
typedef std::int64_t gint64;
typedef std::uint32_t GQuark;
typedef void *gpointer;
typedef gint64 gsf_off_t;
#ifndef FALSE
#define FALSE 0
#endif

struct GError {
    GQuark domain;
    gint code;
    gchar *message;
};
enum GLogLevelFlags {
    G_LOG_LEVEL_CRITICAL = 1 << 3,
    G_LOG_LEVEL_WARNING = 1 << 4,
    G_LOG_LEVEL_MESSAGE = 1 << 5,
};
typedef void (*GLogFunc)(const gchar *log_domain, GLogLevelFlags log_level, const gchar *message,
                         gpointer user_data);

struct GsfInput;
struct GsfInfile;
struct GsfOutput;
struct GsfOutfile;
struct GsfOutputMemory;

void gsf_init(void);
GsfInput *gsf_input_memory_new(const guint8 *buf, gsf_off_t length, gboolean needs_free);
GsfInfile *gsf_infile_msole_new(GsfInput *source, GError **err);
int gsf_infile_num_children(GsfInfile *infile);
const char *gsf_infile_name_by_index(GsfInfile *infile, int i);
GsfInput *gsf_infile_child_by_index(GsfInfile *infile, int i);
gsf_off_t gsf_input_size(GsfInput *input);
const guint8 *gsf_input_read(GsfInput *input, size_t num_bytes, guint8 *optional_buffer);
GsfOutput *gsf_output_memory_new(void);
GsfOutfile *gsf_outfile_msole_new(GsfOutput *sink);
GsfOutput *gsf_outfile_new_child(GsfOutfile *outfile, const char *name, gboolean is_dir);
gboolean gsf_output_write(GsfOutput *output, size_t num_bytes, const guint8 *data);
gboolean gsf_output_close(GsfOutput *output);
const guint8 *gsf_output_memory_get_bytes(GsfOutputMemory *mem);
gsf_off_t gsf_output_size(GsfOutput *output);
void g_object_unref(gpointer object);
void g_error_free(GError *error);
guint g_log_set_handler(const gchar *log_domain, GLogLevelFlags log_levels, GLogFunc log_func,
                        gpointer user_data);
}
