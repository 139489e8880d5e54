#include "core/strings_by_number.h"

#include <string>

#include "core/strings.h"
#include "host/resources/resources.h"

char* st_string_get_f(char* out, int32_t id) {
    std::string text;
    if (!hr_string_get(id, text)) return nullptr;
    return st_str_copy_f(out, text.c_str(), 256);
}

char* st_indexed_str_get_f(int16_t list, int16_t index, char* out) {
    std::string text;
    if (!hr_string_list_item_get(list, index, text) || text.empty()) {
        out[0] = 0;
        return nullptr;
    }
    return st_str_copy_f(out, text.c_str(), 256);
}

int16_t st_str_list_count_get_f(int16_t list) { return static_cast<int16_t>(hr_string_list_count(list)); }
