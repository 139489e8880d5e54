#include "dt_data/dt_data_descriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_data_traverse.h"

namespace {

using DescriptorBytes = std::vector<uint8_t>;

int32_t descriptor_be32(const DescriptorBytes& b, size_t at) {
    return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
                                uint32_t{b[at + 3]});
}

// Under 2-byte packing a type that holds anything wider than a byte ends on an even position.
bool holds_wide(const dtd_field_entry_type* t) {
    if (!t[0].type) return t[0].count > 1;
    for (const dtd_field_entry_type* e = t; e->count > 0; ++e)
        if (holds_wide(e->type)) return true;
    return false;
}

// Where each byte of a converted record takes its value from, -1 where no field covers it.
using Sources = std::vector<int64_t>;

// Lays out `count` items of `t` from `position` as the record tables do (2-byte packing). With
// `sources`, also notes for each byte at base + position below base + limit where conversion takes
// its value from: the mirror place within a wider primitive, its own place for single bytes,
// handles and alignment pads.
void layout(const dtd_field_entry_type* t, int32_t count, int64_t& position, Sources* sources = nullptr,
            int64_t base = 0, int64_t limit = 0) {
    auto note = [&](int64_t at, int64_t source) {
        if (sources && at < limit) (*sources)[base + at] = base + source;
    };
    auto pad = [&] {
        note(position, position);
        ++position;
    };
    if (!t[0].type) {
        const int64_t n = t[0].count;
        const bool reversed = n > 1 && t != hndl_dtd_type && t != ptr_dtd_type;
        for (int32_t r = 0; r < count; ++r) {
            if (n > 1 && (position & 1)) pad();
            for (int64_t k = 0; k < n; ++k) note(position + k, reversed ? position + n - 1 - k : position + k);
            position += n;
        }
        return;
    }
    const bool wide = holds_wide(t);
    for (int32_t r = 0; r < count; ++r) {
        for (const dtd_field_entry_type* e = t; e->count > 0; ++e)
            layout(e->type, e->count, position, sources, base, limit);
        if (wide && (position & 1)) pad();
    }
}

int64_t type_size(const dtd_field_entry_type* t) {
    int64_t position = 0;
    layout(t, 1, position);
    return position;
}

const dtd_field_entry_type* element_type(const dtd_field_entry_type* t) {
    while (t->count > 0) ++t;
    return t->count == DTD_VARIABLE ? t->type : nullptr;
}

// Where a record's element array begins: its fields up to the variable entry, then the padding
// a wide element needs; without elements, the padded size of the whole.
int64_t fixed_size(const dtd_field_entry_type* t) {
    const dtd_field_entry_type* e = element_type(t);
    if (!e) return type_size(t);
    int64_t position = 0;
    for (const dtd_field_entry_type* f = t; f->count > 0; ++f) layout(f->type, f->count, position);
    if ((position & 1) && holds_wide(e)) ++position;
    return position;
}

// What the record's table prescribes for each of its bytes when it is turned for a file: the fixed
// part, then every generic or ordered element on its own; a directory's slots stay as they are.
Sources prescribed(DT_DATA_HNDL r, const dtd_field_entry_type* table) {
    const DT_DATA_HEADER_TYPE_STRUCT& h = **r;
    Sources sources(static_cast<size_t>(h.size), -1);
    int64_t position = 0;
    layout(table, 1, position, &sources, 0, h.fixed_size);
    const dtd_field_entry_type* e = element_type(table);
    for (int64_t n = 0; n < h.element_count; ++n) {
        const int64_t start = h.fixed_size + n * h.element_size;
        if (std::abs(h.element_kind) == DT_ELEMENT_KIND_DATA_HNDL) {
            for (int64_t k = start; k < start + h.element_size; ++k) sources[k] = k;
        } else if (e) {
            int64_t at = 0;
            layout(e, 1, at, &sources, start, h.element_size);
        }
    }
    return sources;
}

// Turns a record with distinct bytes in its own fields and elements for a file and back: every
// byte must be covered by its table, every wider field reversed, single bytes and handles kept.
void expect_turned_whole(DT_DATA_HNDL r, const std::string& name) {
    const dtd_field_entry_type* table = dttr_data_kind_table_find_f(r);
    ASSERT_TRUE(table) << name;
    DT_DATA_HEADER_TYPE_STRUCT& h = **r;
    // A table opens with the record header, unless it is the header's own.
    const bool header_only = table[0].type == DT_DATA_MEMORY_ONLY_HEADER_TYPE_dtd_type;
    const int64_t header = type_size(header_only ? table : table[0].type);
    const bool directory = h.element_kind == DT_ELEMENT_KIND_DATA_HNDL;
    uint8_t* p = *r.as<uint8_t>();
    for (int64_t i = header; i < (directory ? h.fixed_size : h.size); ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
    if (header == DT_DATA_HEADER_SIZE) {
        h.stamp = 0x11223344;
        h.selection_after.real_selection_end = 0x55667788;
    }
    const Sources sources = prescribed(r, table);
    const auto uncovered = std::find(sources.begin(), sources.end(), -1);
    EXPECT_TRUE(uncovered == sources.end())
        << name << ": byte " << (uncovered - sources.begin()) << " of " << h.size << " is covered by no field";

    const int16_t element_kind = h.element_kind;
    h.element_kind = static_cast<int16_t>(-element_kind); // as the writer stores it
    const DescriptorBytes before(p, p + h.size);
    dtb_data_byte_swap_write(r);
    const DescriptorBytes after(*r.as<uint8_t>(), *r.as<uint8_t>() + before.size());
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i] >= 0 && after[i] != before[static_cast<size_t>(sources[i])]) {
            ADD_FAILURE() << name << ": byte " << i << " is not turned as its table says";
            break;
        }
    dtb_data_byte_swap_read(r);
    EXPECT_EQ((*r)->element_kind, element_kind) << name;
    (*r)->element_kind = static_cast<int16_t>(-element_kind);
    EXPECT_EQ(DescriptorBytes(*r.as<uint8_t>(), *r.as<uint8_t>() + before.size()), before) << name;
    (*r)->element_kind = element_kind;
}

std::string kind_name(int32_t kind) {
    if (kind >= 0 && kind < 0x10000) return "kind " + std::to_string(kind);
    char text[5];
    fourcc_text(kind, text);
    return std::string("'") + text + "'";
}

// Each test starts from the default key-frame tables; the ones in force before (the dance
// module's, installed at start) are put back afterwards for the tests that follow.
class DtDataDescriptor : public ::testing::Test {
protected:
    void SetUp() override {
        tables_in_force_ = dtb_key_frame_tables.get();
        dtb_key_frame_tables.reset();
        em_error_reset();
    }
    void TearDown() override {
        dtb_key_frame_tables.reset();
        dtb_key_frame_tables.install(tables_in_force_);
        em_error_reset();
    }

private:
    DTB_KEY_FRAME_TABLES_TYPE tables_in_force_{};
};

TEST_F(DtDataDescriptor, SwapBytesReversesShortsAndLongs) {
    EXPECT_EQ(dtb_swap_bytes(int32_t{0x01020304}), 0x04030201);
    EXPECT_EQ(dtb_swap_bytes(int16_t{0x0102}), 0x0201);
    EXPECT_EQ(dtb_swap_bytes(int32_t{-2}), static_cast<int32_t>(0xFEFFFFFF));
}

// {char[3]; long; hndl; short; double}: the long starts at the next even position, the handle
// is never touched, and the bound stops the walk before an item that does not fit.
constexpr dtd_field_entry_type descriptor_probe_dtd[] = {
    {3, char_dtd_type, "char", "letters", nullptr},
    {1, long_dtd_type, "long", "value", nullptr},
    {1, hndl_dtd_type, "hndl", "handle", nullptr},
    {1, short_dtd_type, "short", "small", nullptr},
    {1, en_short_double_type_dtd_type, "en_short_double_type", "wide", nullptr},
    {DTD_END, nullptr, nullptr, nullptr, nullptr}};

TEST_F(DtDataDescriptor, TableWalkAlignsSkipsHandlesAndStopsAtTheBound) {
    const DescriptorBytes source = {'a', 'b', 'c', 0xDE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    struct Case {
        int32_t length;
        DescriptorBytes expected;
    };
    const Case cases[] = {
        {22, {'a', 'b', 'c', 0xEE, 4, 3, 2, 1, 0xEE, 0xEE, 0xEE, 0xEE, 10, 9, 18, 17, 16, 15, 14, 13, 12, 11}},
        // The double does not fit: it stays as it was.
        {21, {'a',  'b', 'c', 0xEE, 4,    3,    2,    1,    0xEE, 0xEE, 0xEE,
              0xEE, 10,  9,   0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        // Half a long: nothing of it is written.
        {6, {'a',  'b',  'c',  0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
             0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        DescriptorBytes out(source.size(), 0xEE);
        dtb_swap_bytes_using_table(reinterpret_cast<const char*>(source.data()), reinterpret_cast<char*>(out.data()),
                                   descriptor_probe_dtd, 1, c.length);
        EXPECT_EQ(out, c.expected) << c.length;
    }
    // In place, twice, gives the bytes back.
    DescriptorBytes twice = source;
    char* p = reinterpret_cast<char*>(twice.data());
    dtb_swap_bytes_using_table(p, p, descriptor_probe_dtd, 1, 22);
    dtb_swap_bytes_using_table(p, p, descriptor_probe_dtd, 1, 22);
    EXPECT_EQ(twice, source);
}

// Long runs of one primitive, turned many at a time, give what turning each item gives: every
// count up to past a few runs of sixteen bytes, the bound cutting anywhere, in place and not.
TEST_F(DtDataDescriptor, LongRunsAreTurnedItemByItem) {
    const struct {
        const dtd_field_entry_type* table;
        int32_t width;
    } primitives[] = {{short_dtd_type, 2},
                      {long_dtd_type, 4},
                      {float_dtd_type, 4},
                      {en_short_double_type_dtd_type, 8},
                      {char_dtd_type, 1}};
    for (const auto& p : primitives) {
        for (int32_t count = 1; count <= 37; ++count) {
            const int32_t bytes = count * p.width;
            DescriptorBytes source(static_cast<size_t>(bytes));
            for (int32_t i = 0; i < bytes; ++i) source[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + count);
            for (int32_t length : {bytes, bytes - 1, bytes / 2 + 1}) {
                // Items that fit are turned; the destination's bytes past them are not written.
                DescriptorBytes expected(source.size(), 0xEE), expected_in_place = source;
                for (int32_t item = 0; (item + 1) * p.width <= length; ++item)
                    for (int32_t k = 0; k < p.width; ++k)
                        expected[static_cast<size_t>(item * p.width + k)] =
                            expected_in_place[static_cast<size_t>(item * p.width + k)] =
                                source[static_cast<size_t>(item * p.width + p.width - 1 - k)];
                DescriptorBytes out(source.size(), 0xEE);
                dtb_swap_bytes_using_table(reinterpret_cast<const char*>(source.data()),
                                           reinterpret_cast<char*>(out.data()), p.table, count, length);
                EXPECT_EQ(out, expected) << p.width << " x " << count << " within " << length;
                DescriptorBytes in_place = source;
                char* at = reinterpret_cast<char*>(in_place.data());
                dtb_swap_bytes_using_table(at, at, p.table, count, length);
                EXPECT_EQ(in_place, expected_in_place)
                    << "in place " << p.width << " x " << count << " within " << length;
            }
        }
    }
}

TEST_F(DtDataDescriptor, DeclarationTableHoldsEveryKindInOrder) {
    int32_t n = 0;
    while (dtd_data_declaration_table[n]) ++n;
    ASSERT_EQ(n, DTD_DECLARATION_COUNT);
    EXPECT_EQ(dtd_data_declaration_table[0]->kind, DT_DATA_KIND_DATA_ACTIVE);
    EXPECT_EQ(dtd_data_declaration_table[1]->kind, fourcc("03PM")); // a digit zero
    EXPECT_EQ(dtd_data_declaration_table[119]->kind, fourcc("FBWS"));
    for (int32_t i = 0; i < n; ++i) {
        const dtd_field_entry_type* t = dtd_data_declaration_table[i]->table;
        ASSERT_TRUE(t && t[0].count == 1) << dtd_data_declaration_table[i]->declared_type_name;
        EXPECT_TRUE(t[0].type == DT_DATA_HEADER_TYPE_dtd_type || t[0].type == DT_DATA_SMALL_HEADER_TYPE_dtd_type)
            << dtd_data_declaration_table[i]->declared_type_name << " must start with a record header";
        // The kinds after the first 120 are each found, so none repeats an earlier one.
        if (i >= 120) {
            EXPECT_EQ(dtb_kind_entry_find(dtd_data_declaration_table[i]->kind), dtd_data_declaration_table[i]);
        }
    }
    // The first match wins: kind 35 is the options record, kind 0 the joint group.
    EXPECT_STREQ(dtb_kind_entry_find(DT_DATA_KIND_EXPORT_FILE_OPTIONS)->declared_type_name,
                 "EFO_EXPORT_FILE_OPTIONS_TYPE");
    EXPECT_STREQ(dtb_kind_entry_find(0)->declared_type_name, "SK_JOINT_GROUP_TYPE");
    EXPECT_EQ(dtb_kind_table_find(DT_DATA_KIND_SKELETON), dtb_kind_table_find(DT_DATA_KIND_OBJECT_3D_ARRAY));
    EXPECT_EQ(dtb_kind_table_find(fourcc("O3CI")), dtb_kind_table_find(fourcc("03PM")));
    EXPECT_EQ(dtb_kind_table_find(fourcc("FBWS")), dtb_kind_table_find(DT_DATA_KIND_WINDOW_SAVE));
    EXPECT_EQ(dtb_kind_table_find(fourcc("FBND")), DT_DATA_DIRECTORY_TYPE_dtd_type);
    EXPECT_FALSE(dtb_kind_table_find(DT_DATA_KIND_DANCE_UNDO_DATA));
    EXPECT_FALSE(dtb_kind_table_find(DT_DATA_KIND_KEY_BODY_ANGLES));
}

// Record sizes the owning subsystems give: fixed part and element size.
TEST_F(DtDataDescriptor, DescriptorsMatchTheRecordSizes) {
    struct Case {
        int32_t kind;
        int64_t fixed;
        int64_t element;
    };
    const Case cases[] = {
        {DT_DATA_KIND_DATA_ACTIVE, 84, 6},
        {fourcc("03PM"), 44, 20},
        {fourcc("03MP"), 44, 12},
        {fourcc("O3UP"), 44, 6},
        {fourcc("O3NL"), 80, 4},
        {0, 76, 2},
        {DT_DATA_KIND_JOINT_ARRAY, 44, 40},
        {DT_DATA_KIND_SKELETON_INFO, 162, 0},
        {fourcc("SKJL"), 44, 50},
        {fourcc("NAME"), 44, 30},
        {fourcc("COLR"), 44, 8},
        {fourcc("SKJZ"), 44, 16},
        {fourcc("JTS "), 124, 1},
        {fourcc("JMP1"), 44, 42},
        {fourcc("JMPT"), 44, 42},
        {fourcc("JTMT"), 44, 26},
        {fourcc("JTM "), 58, 4},
        {DT_DATA_KIND_DANCE_SELECTION, 86, 28},
        {fourcc("KFDH"), 104, 16},
        {DT_DATA_KIND_OBJECT_RECTS, 84, 8},
        {DT_DATA_KIND_JOINT_COLOR, 440, 0},
        {DT_DATA_KIND_PREFERENCES, 122, 0},
        {DT_DATA_KIND_DANCE_INFO, 114, 0},
        {DT_DATA_KIND_DANCER_NOTES, 84, 272},
        {DT_DATA_KIND_DANCER_INFO, 188, 0},
        {fourcc("VOIC"), 148, 0},
        {fourcc("KYLf"), 108, 24},
        {fourcc("KYHf"), 108, 20},
        {DT_DATA_KIND_KEY_TURNS, 84, 18},
        {DT_DATA_KIND_KEY_SHORT_LOCATIONS, 84, 20},
        {DT_DATA_KIND_KEY_SHORT_HEIGHTS, 84, 18},
        {DT_DATA_KIND_WINDOW_SAVE, 104, 4},
        {DT_DATA_KIND_WINDOW_SAVE_SCROLL, 92, 0},
        {fourcc("WSSV"), 100, 0},
        {DT_DATA_KIND_WINDOW_SAVE_VIEW, 100, 0},
        {DT_DATA_KIND_DANCE_PRINT, 145, 1},
        {DT_DATA_KIND_WINDOW_USER_RECT, 92, 0},
        {DT_DATA_KIND_EXPORT_FILE_OPTIONS, 382, 0},
        {DT_DATA_KIND_TIME_VIEW, 128, 0},
        {DT_DATA_KIND_FILE_PATH, 160, 1},
        {DT_DATA_KIND_STAGE_VIEW, 122, 0},
        {DT_DATA_KIND_STAGE_FLOOR, 136, 4},
        {DT_DATA_KIND_STANCE_PALETTE_INFO, 98, 0},
        {DT_DATA_KIND_STANCE_NAME_ARRAY, 84, 56},
        {fourcc("PIXI"), 44, 4},
        {fourcc("PIXM"), 64, 4},
        {fourcc("JOTT"), 88, 4},
        {fourcc("JOMM"), 72, 0},
        {fourcc("JOMC"), 212, 0},
        {fourcc("JONS"), 70, 12},
        {fourcc("JOTC"), 68, 8},
        {fourcc("odfl"), 80, 4},
        {fourcc("RSTn"), 300, 0},
        {fourcc("RSTA"), 70, 0},
        {fourcc("RSTP"), 46, 0},
        {fourcc("DTRS"), 92, 0},
        {fourcc("SKQ "), 110, 126},
        {fourcc("QMCp"), 126, 0},
        {fourcc("SNap"), 104, 80},
        {fourcc("DTVr"), 52, 1},
        {fourcc("MCHI"), 102, 0},
        {fourcc("MCHA"), 104, 36},
        {fourcc("MIRi"), 112, 0},
        {fourcc("PSPp"), 122, 0},
        {fourcc("GEOC"), 44, 12},
        {fourcc("gegi"), 860, 0},
        {fourcc("MAPI"), 60, 0},
        {fourcc("DTVL"), 44, 16},
        {fourcc("DTVs"), 44, 4},
        {fourcc("DTV5"), 44, 8},
        {fourcc("SKEL"), 88, 4},
        {DT_DATA_KIND_OBJECT_3D_ARRAY, 88, 4},
        {27, 102, 4},
        {34, 104, 1},
        {45, 364, 0},
        {fourcc("DNTD"), 46, 4},
        {fourcc("dpcr"), 145, 1},
        {fourcc("FBND"), 84, 4},
        {fourcc("SNPC"), 148, 0},
        {fourcc("SNPF"), 148, 0},
        {fourcc("KSCT"), 44, 4},
        {fourcc("ILLL"), 56, 0},
        {fourcc("QMOP"), 116, 0},
        {fourcc("PTCF"), 44, 1},
    };
    for (const Case& c : cases) {
        const dtd_field_entry_type* t = dtb_kind_table_find(c.kind);
        char name[5];
        fourcc_text(c.kind, name);
        ASSERT_TRUE(t) << c.kind << " " << name;
        EXPECT_EQ(fixed_size(t), c.fixed) << c.kind << " " << name;
        const dtd_field_entry_type* e = element_type(t);
        EXPECT_EQ(e ? type_size(e) : 0, c.element) << c.kind << " " << name;
    }
}

// A record of `kind` laid out by its descriptor: own fields and elements filled with a pattern.
DT_DATA_HNDL described_record(const dtd_kind_entry_type& entry) {
    const dtd_field_entry_type* t = entry.table;
    bool small = t[0].type == DT_DATA_SMALL_HEADER_TYPE_dtd_type;
    int32_t fixed = static_cast<int32_t>(fixed_size(t));
    if (fixed < (small ? 44 : 84)) fixed = small ? 44 : 84;
    const dtd_field_entry_type* e = element_type(t);
    bool handles = e == hndl_dtd_type;
    int32_t element_size = e ? static_cast<int32_t>(type_size(e)) : 0;
    int32_t index = dtt_data_template_index_get(entry.kind);
    int16_t element_kind =
        handles ? DT_ELEMENT_KIND_DATA_HNDL
        : index >= 0 && dtt_data_template_directory[index]->element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE
            ? DT_ELEMENT_KIND_ORDERED_UNDOABLE
            : (e ? DT_ELEMENT_KIND_GENERIC : DT_ELEMENT_KIND_NULL);
    DT_DATA_HNDL r = dt_data_create_without_template_f(entry.kind, fixed, element_size, element_kind);
    (*r)->data_header_size = static_cast<int16_t>(small ? 44 : 84);
    (*r)->id = 0x0A0B0C0D;
    char* p = *r.as<char>();
    for (int32_t i = small ? 44 : 84; i < fixed; ++i) p[i] = static_cast<char>(i * 37 + 11);
    if (handles) {
        dt_data_element_hndl_insert_e(r, dt_data_directory_create_f(DT_DATA_KIND_NULL), -1);
    } else if (e) {
        dt_data_element_count_set_e(r, 3);
        p = *r.as<char>();
        for (int32_t i = fixed; i < (*r)->size; ++i) p[i] = static_cast<char>(i * 53 + 7);
        if (element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE)
            for (int32_t n = 0; n < 3; ++n) {
                DT_ELEMENT_HEADER_TYPE h{n, 0, 0, 0};
                std::memcpy(dt_data_element_index_ptr_get_f(r, n), &h, sizeof h);
            }
    }
    return r;
}

DescriptorBytes descriptor_stream_of(DT_DATA_HNDL record) {
    Handle h = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, h));
    DescriptorBytes out(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + mm_handle_size_get_f(h));
    mm_handle_dispose(h);
    return out;
}

DT_DATA_HNDL descriptor_read_bytes(DescriptorBytes bytes) {
    DT_DATA_PTR_CURSOR_TYPE cursor{reinterpret_cast<char*>(bytes.data()),
                                   reinterpret_cast<char*>(bytes.data()) + bytes.size()};
    return dt_data_read_f(dt_data_read_function_ptr_read_e, reinterpret_cast<intptr_t>(&cursor));
}

DescriptorBytes stored_part(DT_DATA_HNDL record, int32_t length) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*record);
    return DescriptorBytes(p + 12, p + length);
}

TEST_F(DtDataDescriptor, EveryDeclaredKindRoundTrips) {
    for (int32_t i = 0; dtd_data_declaration_table[i]; ++i) {
        const dtd_kind_entry_type& entry = *dtd_data_declaration_table[i];
        DT_DATA_HNDL r = described_record(entry);
        bool directory = (*r)->element_kind == DT_ELEMENT_KIND_DATA_HNDL;
        int32_t compared = directory ? (*r)->fixed_size : (*r)->size;
        DescriptorBytes before = stored_part(r, (*r)->size);
        DescriptorBytes image = descriptor_stream_of(r);
        EXPECT_EQ(stored_part(r, (*r)->size), before) << entry.declared_type_name << ": the writer changed the record";
        DT_DATA_HNDL back = descriptor_read_bytes(image);
        ASSERT_TRUE(back) << entry.declared_type_name;
        EXPECT_EQ(stored_part(back, compared), stored_part(r, compared)) << entry.declared_type_name;
        EXPECT_EQ(descriptor_be32(image, 16), 0x0A0B0C0D) << entry.declared_type_name;
        EXPECT_EQ(descriptor_be32(image, 12), entry.kind) << entry.declared_type_name;
        dt_data_dispose(back);
        dt_data_dispose(r);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

// Records made from every template (full header even where the fields follow the small one).
TEST_F(DtDataDescriptor, EveryTemplateRecordRoundTrips) {
    for (int32_t i = 0; dtt_data_template_directory[i]; ++i) {
        int32_t kind = dtt_data_template_directory[i]->kind;
        DT_DATA_HNDL r = dt_data_create_f(kind, 9, 2);
        ASSERT_TRUE(r) << kind;
        char* p = *r.as<char>();
        if ((*r)->element_kind != DT_ELEMENT_KIND_DATA_HNDL)
            for (int32_t b = 84; b < (*r)->size; ++b) p[b] = static_cast<char>(b * 29 + 3);
        DescriptorBytes image = descriptor_stream_of(r);
        EXPECT_EQ(static_cast<int32_t>(image.size()), dt_data_file_size_needed_get_f(r)) << kind;
        DT_DATA_HNDL back = descriptor_read_bytes(image);
        ASSERT_TRUE(back) << kind;
        EXPECT_EQ(descriptor_stream_of(back), image) << kind;
        EXPECT_EQ((*back)->data_header_size, 84) << kind;
        dt_data_dispose(back);
        dt_data_dispose(r);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

// Own fields and elements are written big-endian: a few fields checked by their bytes.
TEST_F(DtDataDescriptor, FieldsAreWrittenBigEndian) {
    // Dance info: number_of_frames at 0, frame_rate at 6 after the header.
    DT_DATA_HNDL info = dt_data_create_f(DT_DATA_KIND_DANCE_INFO, 0, 0);
    int32_t frames = 0x11223344, rate = 180;
    std::memcpy(*info.as<char>() + 84, &frames, 4);
    std::memcpy(*info.as<char>() + 90, &rate, 4);
    DescriptorBytes image = descriptor_stream_of(info);
    EXPECT_EQ(descriptor_be32(image, 72), 0x11223344);
    EXPECT_EQ(descriptor_be32(image, 78), 180);
    dt_data_dispose(info);

    // Active array elements {long kind; boolean active}.
    DT_DATA_HNDL active = dt_data_create_f(DT_DATA_KIND_DATA_ACTIVE, 0, 2);
    int32_t kind = fourcc("KYLf");
    std::memcpy(dt_data_element_index_ptr_get_f(active, 1), &kind, 4);
    *(dt_data_element_index_ptr_get_f(active, 1) + 4) = 1;
    image = descriptor_stream_of(active);
    EXPECT_EQ(descriptor_be32(image, 72 + 6), fourcc("KYLf"));
    EXPECT_EQ(image[72 + 10], 1);
    dt_data_dispose(active);

    // Stage floor `units`, a double at 44 after the header.
    DT_DATA_HNDL floor = dt_data_create_f(DT_DATA_KIND_STAGE_FLOOR, 0, 0);
    double units = 3.3;
    std::memcpy(*floor.as<char>() + 84 + 44, &units, 8);
    image = descriptor_stream_of(floor);
    uint64_t bits;
    std::memcpy(&bits, &units, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(image[72 + 44 + i], static_cast<uint8_t>(bits >> (56 - 8 * i))) << i;
    dt_data_dispose(floor);

    // A plain directory's stamps, which the joint-group layout would leave in host order.
    DT_DATA_HNDL dir = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    (*dir)->last_action_stamp = 0x01020304;
    image = descriptor_stream_of(dir);
    EXPECT_EQ(descriptor_be32(image, 36), 0x01020304);
    dt_data_dispose(dir);
}

// Every template kind whose records reach files is turned whole: kind 11's elements through the
// key-frame tables of the dance model, every other kind through its own descriptor or its header's.
TEST_F(DtDataDescriptor, EveryStoredTemplateKindIsTurnedWhole) {
    // Working records of playback and figure drawing, never written: animate data (8), linear
    // interpolation data (9) and the body point caches (24, 25).
    const int32_t memory_only[] = {8, 9, 24, 25};
    kfd_key_frame_data_tables_install();
    for (int32_t i = 0; dtt_data_template_directory[i]; ++i) {
        const int32_t kind = dtt_data_template_directory[i]->kind;
        if (dtt_data_template_index_get(kind) != i || std::ranges::find(memory_only, kind) != std::end(memory_only))
            continue;
        DT_DATA_HNDL r = dt_data_create_f(kind, 0x0A0B0C0D, 3);
        ASSERT_TRUE(r) << kind_name(kind);
        expect_turned_whole(r, kind_name(kind));
        dt_data_dispose(r);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

// Kinds without a template that reach documents or the preferences, made as their owners make them.
TEST_F(DtDataDescriptor, StoredKindsWithoutTemplateAreTurnedWhole) {
    struct Case {
        int32_t kind;
        int32_t size;
        int32_t element_size;
        int16_t element_kind;
    };
    constexpr int16_t D = DT_ELEMENT_KIND_DATA_HNDL, G = DT_ELEMENT_KIND_GENERIC;
    const Case cases[] = {
        {fourcc("DNTD"), 46, 4, D},  {fourcc("FBND"), 84, 4, D},  {fourcc("dpcr"), 146, 1, G},
        {fourcc("EFDI"), 84, 4, D},  {fourcc("MCHd"), 84, 4, D},  {fourcc("SNPC"), 148, 0, G},
        {fourcc("SNPF"), 148, 0, G}, {fourcc("KSCT"), 44, 4, G},  {fourcc("KSCA"), 44, 1, G},
        {fourcc("PTCF"), 44, 1, G},  {fourcc("RSTC"), 44, 1, G},  {fourcc("DTPN"), 44, 1, G},
        {fourcc("QMCp"), 126, 0, G}, {fourcc("QMOP"), 116, 0, G}, {fourcc("ILLL"), 56, 0, 0},
    };
    for (const Case& c : cases) {
        DT_DATA_HNDL r = dt_data_create_without_template_f(c.kind, c.size, c.element_size, c.element_kind);
        ASSERT_TRUE(r) << kind_name(c.kind);
        if (c.element_kind == D)
            dt_data_element_hndl_insert_e(r, dt_data_directory_create_f(DT_DATA_KIND_NULL), -1);
        else if (c.element_size > 0)
            dt_data_element_count_set_e(r, 3);
        expect_turned_whole(r, kind_name(c.kind));
        dt_data_dispose(r);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

// Movie channel n keeps its placements under kind 'MCHA' + n, and channel 8's kind is the channel
// info record's: every channel's placements are written in the placement layout, the info in its own.
TEST_F(DtDataDescriptor, MovieChannelPlacementsOfEveryChannelShareOneLayout) {
    kfd_key_frame_data_tables_install();
    const KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE info = {20, KFD_SIGNATURE, 1, 0, 20};
    const int16_t top = 0x0102;
    for (int32_t kind : {fourcc("MCHA"), fourcc("MCHB"), fourcc("MCHI")}) {
        DT_DATA_HNDL r = dt_data_create_without_template_f(kind, 104, 36, DT_ELEMENT_KIND_ORDERED_UNDOABLE);
        dt_data_element_count_set_e(r, 1);
        char* bytes = *r.as<char>();
        ASSERT_NE(bytes, nullptr);
        std::memcpy(bytes + 84, &info, sizeof info);
        std::memset(bytes + 104, 0, 36);
        std::memcpy(bytes + 104 + 16, &top, 2);
        EXPECT_EQ(dttr_data_kind_table_find_f(r), dtb_kind_table_find(fourcc("MCHA"))) << kind_name(kind);
        dtb_data_byte_swap_write(r);
        const uint8_t* p = *r.as<uint8_t>();
        EXPECT_EQ(DescriptorBytes(p + 88, p + 92), (DescriptorBytes{'K', 'F', 'D', 'H'})) << kind_name(kind);
        EXPECT_EQ(DescriptorBytes(p + 120, p + 122), (DescriptorBytes{1, 2})) << kind_name(kind);
        dtb_data_byte_swap_read(r);
        EXPECT_EQ(std::memcmp(*r.as<char>() + 104 + 16, &top, 2), 0) << kind_name(kind);
        EXPECT_EQ(std::memcmp(*r.as<char>() + 84, &info, sizeof info), 0) << kind_name(kind);
        dt_data_dispose(r);
    }
    DT_DATA_HNDL channel = dt_data_create_without_template_f(fourcc("MCHI"), 102, 0, DT_ELEMENT_KIND_NULL);
    EXPECT_EQ(dttr_data_kind_table_find_f(channel), dtb_kind_table_find(fourcc("MCHI")));
    dt_data_dispose(channel);
    // A kind from a damaged file, far below 'MCHA': no placement, and no overflow telling it.
    DT_DATA_HNDL far = dt_data_create_without_template_f(INT32_MIN + 5, 104, 36, DT_ELEMENT_KIND_ORDERED_UNDOABLE);
    EXPECT_NE(dttr_data_kind_table_find_f(far), dtb_kind_table_find(fourcc("MCHA")));
    dt_data_dispose(far);
}

TEST_F(DtDataDescriptor, KindWithoutDescriptorHasOnlyItsHeaderTurned) {
    DT_DATA_HNDL r = dt_data_create_without_template_f(fourcc("ZZZZ"), 92, 8, DT_ELEMENT_KIND_GENERIC);
    dt_data_element_count_set_e(r, 1);
    const int32_t own = 0x01020304, element = 0x05060708;
    std::memcpy(*r.as<char>() + 84, &own, 4);
    std::memcpy(*r.as<char>() + 92, &element, 4);
    (*r)->stamp = 0x0A0B0C0D;
    dtb_data_byte_swap_write(r);
    EXPECT_EQ((*r)->stamp, dtb_swap_bytes(int32_t{0x0A0B0C0D}));
    EXPECT_EQ((*r)->fixed_size, dtb_swap_bytes(int32_t{92}));
    EXPECT_EQ(std::memcmp(*r.as<char>() + 84, &own, 4), 0);
    EXPECT_EQ(std::memcmp(*r.as<char>() + 92, &element, 4), 0);
    dtb_data_byte_swap_read(r);
    EXPECT_EQ((*r)->stamp, 0x0A0B0C0D);
    EXPECT_EQ((*r)->size, 100);
    EXPECT_EQ((*r)->element_kind, DT_ELEMENT_KIND_GENERIC);

    // Neither a full nor a small header: nothing is touched.
    (*r)->data_header_size = 60;
    DescriptorBytes before(*r.as<uint8_t>(), *r.as<uint8_t>() + 100);
    dtb_data_byte_swap_write(r);
    EXPECT_EQ(DescriptorBytes(*r.as<uint8_t>(), *r.as<uint8_t>() + 100), before);
    dt_data_dispose(r);
}

TEST_F(DtDataDescriptor, DirectorySlotsAreNeverConverted) {
    DT_DATA_HNDL dir = dt_data_create_f(DT_DATA_KIND_SKELETON, 1, 0);
    DescriptorBytes slots(*dir.as<uint8_t>() + 88, *dir.as<uint8_t>() + 100);
    dtb_data_byte_swap_write(dir);
    EXPECT_EQ(DescriptorBytes(*dir.as<uint8_t>() + 88, *dir.as<uint8_t>() + 100), slots);
    dtb_data_byte_swap_read(dir);
    EXPECT_EQ(dt_data_element_count_get_f(dir), 3);
    EXPECT_EQ(dt_data_kind_get_f(dt_data_element_hndl_get_f(dir, 0)), DT_DATA_KIND_SKELETON_INFO);
    dt_data_dispose(dir);
}

// The key-frame tables are consulted for kinds without a descriptor, and handed back.
int handed_back = 0;
const dtd_field_entry_type key_values_dtd[] = {
    {1, DT_DATA_HEADER_TYPE_dtd_type, "DT_DATA_HEADER_TYPE", "data_header", nullptr},
    {DTD_VARIABLE, long_dtd_type, "long", "values", nullptr},
    {DTD_END, nullptr, nullptr, nullptr, nullptr}};
const dtd_field_entry_type* key_write(DT_DATA_HNDL r) { return (*r)->kind == 11 ? key_values_dtd : nullptr; }
const dtd_field_entry_type* key_read(DT_DATA_HNDL r) {
    return dtb_swap_bytes((*r)->kind) == 11 ? key_values_dtd : nullptr;
}
void key_hand_back(const dtd_field_entry_type*) { ++handed_back; }
constexpr DTB_KEY_FRAME_TABLES_TYPE key_tables = {key_write, key_read, key_hand_back};

TEST_F(DtDataDescriptor, KeyFrameTablesAreConsultedForKindsWithoutDescriptor) {
    DT_DATA_HNDL r = dt_data_create_without_template_f(DT_DATA_KIND_KEY_BODY_ANGLES, 84, 4, DT_ELEMENT_KIND_GENERIC);
    dt_data_element_count_set_e(r, 2);
    const int32_t value = 0x01020304;
    std::memcpy(dt_data_element_index_ptr_get_f(r, 1), &value, 4);

    dtb_data_byte_swap_write(r); // the default tables know no key-frame record
    EXPECT_EQ(std::memcmp(*r.as<char>() + 88, &value, 4), 0);
    dtb_data_byte_swap_read(r);

    handed_back = 0;
    dtb_key_frame_tables.install(key_tables);
    dtb_data_byte_swap_write(r);
    int32_t written;
    std::memcpy(&written, *r.as<char>() + 88, 4);
    EXPECT_EQ(written, dtb_swap_bytes(value));
    dtb_data_byte_swap_read(r);
    std::memcpy(&written, *r.as<char>() + 88, 4);
    EXPECT_EQ(written, value);
    EXPECT_EQ(handed_back, 2);
    // Kind 11's template keeps ordered elements.
    EXPECT_EQ((*r)->element_kind, DT_ELEMENT_KIND_ORDERED_UNDOABLE);
    dt_data_dispose(r);
}

} // namespace
