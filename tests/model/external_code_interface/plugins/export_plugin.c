/* A test plug-in written against the public plug-in header alone. On 'FREG' it registers a
 * document-export filter whose format is the first four characters of its own file's name, so
 * that copies under different names stand for different plug-ins. It exports nothing. */
#include <string.h>

#include "zelvatrope_plugin.h"

ZV_PLUGIN_INTERFACE_VERSION_DEFINE;

typedef unsigned char (*path_get_t)(const void* file, char* out, int32_t length);
typedef void (*register_external_t)(int32_t kind, int32_t format, const char* name, const void* file, int16_t icon,
                                    int16_t dialog_template);

static zv_callback_lookup lookup;
static const zv_callback_entry* table;

static zv_callback_function find(const char* name) { return lookup ? lookup(table, name, NULL) : NULL; }

static int32_t register_filters(const void* file) {
    char path[1024];
    if (!((path_get_t)find("fm_file_identifier_path_get_f"))(file, path, sizeof path)) return ZV_ANSWER_FAILED;
    const char* name = strrchr(path, '/');
    name = name ? name + 1 : path;
    if (strlen(name) < 4) return ZV_ANSWER_FAILED;
    const int32_t format = ZV_FOURCC(name[0], name[1], name[2], name[3]);
    ((register_external_t)find("flt_filter_format_register_external_e"))(ZV_FILTER_KIND_DOCUMENT_EXPORT, format, name,
                                                                         file, 0, 0);
    return ZV_ANSWER_DONE;
}

ZV_PLUGIN_EXPORT int32_t main(int32_t selector, zv_word a1, zv_word a2, zv_word a3, zv_word a4, zv_word a5, zv_word a6,
                              zv_word a7, zv_word a8) {
    (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
    if (selector == ZV_SELECTOR_CALLBACKS) {
        lookup = (zv_callback_lookup)a1;
        table = (const zv_callback_entry*)a2;
        return ZV_ANSWER_NOT_HANDLED;
    }
    if (selector == ZV_SELECTOR_REGISTER) return register_filters((const void*)a1);
    return ZV_ANSWER_NOT_HANDLED;
}
