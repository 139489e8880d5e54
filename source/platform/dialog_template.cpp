// Item lists built from the resources into the classic block layout, and read back item by item.
#include "platform/dialog_template.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/resources/resources.h"
#include "platform/dialog_template_internal.h"

namespace {

// Turns the JSON description of an item list into one packed block and reads items back out of it.
// Loading finds the list, checks and encodes it item by item, and makes a handle from the bytes;
// one bad item refuses the whole list. Items vary in length, so the readers walk from the start of
// the block to the one they want. The dialog scale factors are applied either while an item is
// read or by rewriting the block in place; doing both to one block applies them twice.
struct kind_name {
    const char* name;
    int16_t type;
};
// The type values all lie below 0x80, because item_encode puts the disabled flag into bit 7 of the
// same byte. A new kind has to keep to that.
constexpr kind_name KINDS[] = {
    {"user", DGT_USER_ITEM},
    {"help", DGT_HELP_ITEM},
    {"button", DGT_BUTTON},
    {"check_box", DGT_CHECK_BOX},
    {"radio_button", DGT_RADIO_BUTTON},
    {"control", DGT_CONTROL},
    {"static_text", DGT_STATIC_TEXT},
    {"edit_text", DGT_EDIT_TEXT},
    {"icon", DGT_ICON},
    {"picture", DGT_PICTURE},
    {"border", DGT_BORDER},
};

// An unknown name leaves the output as it was; item_encode then refuses the item, and with it the
// list.
bool kind_type(const std::string& name, int16_t* type) {
    for (const kind_name& k : KINDS)
        if (name == k.name) {
            *type = k.type;
            return true;
        }
    return false;
}

// Copies the bytes in host order, just as get16 reads them back, so the two have to change
// together.
void put16(std::vector<char>& out, int16_t v) {
    char bytes[2];
    std::memcpy(bytes, &v, 2);
    out.insert(out.end(), bytes, bytes + 2);
}

int16_t get16(const char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// One item in the block layout; false when the description is damaged.
bool item_encode(const nlohmann::json& item, std::vector<char>& out) {
    // Each return of false comes before the first byte is written, so a refused item adds nothing
    // to the block.
    if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string()) return false;
    int16_t type = 0;
    if (!kind_type(item["kind"].get<std::string>(), &type)) return false;
    const auto rect = item.find("rect");
    if (rect == item.end() || !rect->is_array() || rect->size() != 4) return false;
    // Coordinates are stored in 16 bits; 40000, for example, refuses the item.
    for (const auto& c : *rect)
        if (!c.is_number_integer() || c.get<int32_t>() < INT16_MIN || c.get<int32_t>() > INT16_MAX) return false;
    std::string data;
    if (dgt_item_type_is_text_f(type)) {
        const auto text = item.find("text");
        if (text != item.end() && !text->is_string()) return false;
        // The length is tested after the conversion, since it is the Mac Roman bytes that have to
        // fit the single length byte. A missing text counts as empty.
        data = text == item.end() ? std::string() : hr_utf8_to_mac_roman(text->get<std::string>());
        if (data.size() > size_t(DGT_TEXT_LENGTH_MAX)) return false;
    } else if (const auto id = item.find("id"); id != item.end()) {
        if (!id->is_number_integer()) return false;
        const int16_t value = id->get<int16_t>();
        data.assign(reinterpret_cast<const char*>(&value), 2);
    }
    put16(out, 0);
    put16(out, 0);
    for (const auto& c : *rect) put16(out, c.get<int16_t>());
    const bool disabled = item.value("disabled", false);
    // A disabled button, for example, is stored as 0x84: type 4 with bit 7 set.
    out.push_back(char(uint8_t(type) | (disabled ? DGT_DISABLED_BIT : 0)));
    out.push_back(char(uint8_t(data.size())));
    out.insert(out.end(), data.begin(), data.end());
    // The padding byte is not counted in the length byte, so item_offset has to add it again.
    if (data.size() % 2) out.push_back(0);
    return true;
}

// The offset of item `item` (from 1) in a locked block; the caller checked the range.
int32_t item_offset(const char* block, int16_t item) {
    int32_t at = 2;
    for (int16_t i = 1; i < item; ++i) {
        // Read as unsigned, because a plain char may be signed and a length of 200 would come out
        // negative. With 3 bytes of text in item 1, item 2 starts at 2 + 14 + 3 + 1 = 20.
        const uint8_t length = uint8_t(block[at + 13]);
        at += DGT_ITEM_HEADER_SIZE + length + (length & 1);
    }
    return at;
}

} // namespace

const nlohmann::json* dgt_item_list_json_f(int16_t id) {
    // A list of its own goes before a dialog's items, and a dialog's before an alert's. A dialog
    // entry without "items" does not end the search.
    if (const nlohmann::json* list = hr_resource_get("item_lists", id)) return list;
    for (const char* type : {"dialogs", "alerts"})
        if (const nlohmann::json* t = hr_resource_get(type, id); t && t->is_object() && t->contains("items"))
            return &(*t)["items"];
    return nullptr;
}

// Encoding and reading both ask this to tell text from an id, so a type changed here changes the
// layout on both sides.
bool dgt_item_type_is_text_f(int16_t type) {
    return type == DGT_BUTTON || type == DGT_CHECK_BOX || type == DGT_RADIO_BUTTON || type == DGT_STATIC_TEXT ||
           type == DGT_EDIT_TEXT;
}

dgt_dialog_template_hndl dgt_dialog_template_load_f(int16_t id) {
    const nlohmann::json* items = dgt_item_list_json_f(id);
    if (!items) {
        em_error_report(DGT_RES_NOT_FOUND, EM_MANAGER_PLATFORM);
        return Handle();
    }
    std::vector<char> block;
    // An empty list counts as damaged. The upper limit keeps the count within 16 bits when the
    // reader adds the 1 back.
    bool sound = items->is_array() && !items->empty() && items->size() <= size_t(INT16_MAX);
    if (sound) {
        put16(block, int16_t(items->size() - 1));
        // After the first bad item the rest are no longer encoded, and the partial block is
        // dropped below.
        for (const auto& item : *items) sound = sound && item_encode(item, block);
    }
    if (!sound) {
        em_error_report(DGT_RES_DAMAGED, EM_MANAGER_PLATFORM);
        return Handle();
    }
    return mm_handle_from_ptr_f(block.data(), int32_t(block.size()));
}

void dgt_dialog_template_unload_f(dgt_dialog_template_hndl template_hndl) { mm_handle_dispose(template_hndl); }

int16_t dgt_dialog_template_item_count_get_f(dgt_dialog_template_hndl template_hndl) {
    if (!template_hndl || mm_handle_size_get_f(template_hndl) < 2) return 0;
    return int16_t(get16(*template_hndl) + 1);
}

bool dgt_item_raw_get_f(dgt_dialog_template_hndl template_hndl, int16_t item, gm_2d_rect_type* rect, char* text,
                        int16_t* type) {
    // Emptied before the range test, so the caller has a valid string even when the item does not
    // exist.
    if (text) text[0] = 0;
    if (item < 1 || item > dgt_dialog_template_item_count_get_f(template_hndl)) return false;
    // The block is movable and at points into it, so it stays locked until the last field has been
    // copied out.
    mm_handle_lock(template_hndl);
    const char* at = *template_hndl + item_offset(*template_hndl, item);
    const int16_t item_type = int16_t(uint8_t(at[12]) & ~DGT_DISABLED_BIT);
    const uint8_t length = uint8_t(at[13]);
    if (type) *type = item_type;
    if (rect) *rect = {get16(at + 4), get16(at + 6), get16(at + 8), get16(at + 10)};
    if (text) {
        if (dgt_item_type_is_text_f(item_type)) {
            std::memcpy(text, at + DGT_ITEM_HEADER_SIZE, length);
            text[length] = 0;
        } else {
            // The id goes in as two raw bytes without a closing zero, so the caller has to go by
            // the type before treating the buffer as a string.
            const int16_t id = length >= 2 ? get16(at + DGT_ITEM_HEADER_SIZE) : 0;
            std::memcpy(text, &id, 2);
        }
    }
    mm_handle_unlock(template_hndl);
    return true;
}

bool dgt_dialog_template_item_get_f(dgt_dialog_template_hndl template_hndl, int16_t item, gm_2d_rect_type* rect,
                                    char* text, int16_t* type) {
    // Read into a local first, so the scaling works on the stored values and the caller may pass a
    // null rect.
    gm_2d_rect_type r{};
    if (!dgt_item_raw_get_f(template_hndl, item, &r, text, type)) return false;
    if (rect)
        *rect = {dgt_coordinate_scale_f(r.top, en_dialog_item_scale_y),
                 dgt_coordinate_scale_f(r.left, en_dialog_item_scale_x),
                 dgt_coordinate_scale_f(r.bottom, en_dialog_item_scale_y),
                 dgt_coordinate_scale_f(r.right, en_dialog_item_scale_x)};
    return true;
}

bool dgt_dialog_template_item_disabled_f(dgt_dialog_template_hndl template_hndl, int16_t item) {
    // item_offset has no range test of its own, so the number is checked before the walk.
    if (item < 1 || item > dgt_dialog_template_item_count_get_f(template_hndl)) return false;
    const char* block = *template_hndl;
    return (uint8_t(block[item_offset(block, item) + 12]) & DGT_DISABLED_BIT) != 0;
}

bool dgt_dialog_template_item_ids_set_e(dgt_dialog_template_hndl, int16_t) { return false; }

// Truncation goes toward zero on both sides: 15 times 1.5 gives 22 and -15 times 1.5 gives -22,
// where rounding down would give -23.
int16_t dgt_coordinate_scale_f(int16_t value, float factor) { return int16_t(std::trunc(float(value) * factor)); }

void dgt_dialog_items_scale(dgt_dialog_template_hndl template_hndl) {
    const int16_t count = dgt_dialog_template_item_count_get_f(template_hndl);
    if (count == 0) return;
    // Taken once for the whole loop; a call added there that can move memory would need the handle
    // locked.
    char* block = *template_hndl;
    for (int16_t item = 1; item <= count; ++item) {
        char* at = block + item_offset(block, item);
        for (int k = 0; k < 4; ++k) {
            // The fields run top, left, bottom, right, so even k are vertical: k = 2 is the
            // bottom, at byte 8 of the item. The length bytes stay untouched, so item_offset still
            // finds the next item.
            const float factor = (k % 2 == 0) ? en_dialog_item_scale_y : en_dialog_item_scale_x;
            const int16_t scaled = dgt_coordinate_scale_f(get16(at + 4 + 2 * k), factor);
            std::memcpy(at + 4 + 2 * k, &scaled, 2);
        }
    }
}
