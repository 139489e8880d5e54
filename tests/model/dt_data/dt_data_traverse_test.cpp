/*
 * Tests of the walks over records: field by field through a descriptor table, as a tree of
 * directories and leaves, and as a search for records of one kind. The field tests pass a
 * recording visitor to the walk, which calls back with an entry, a position and an index, and then
 * check the list it built. The tree tests build small directories, compare width and depth, and
 * collect the boxes laid out for them. Handles are made and disposed by hand in each test, and
 * error state is cleared around every test because a pending error changes what some calls return.
 */
#include "dt_data/dt_data_traverse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

// One visited value. The offset counts from the base given to the recorder, so expected values can
// be written as record offsets and do not depend on where the record lies in memory.
struct Node {
    std::string name; // field name, or the primitive's type name for later array values
    int32_t index;
    ptrdiff_t offset;
    std::string text;
};

// Keeps every box the hierarchy walk lays out, in order.
struct BoxRecorder : dttr_data_hierarchy_rects_traverse_class {
    std::vector<dttr_box_type> boxes;
    // The box is copied, so the list stays valid whatever happens to the one pointed at after the
    // call.
    bool node_do_f(DT_DATA_HNDL, int32_t, dttr_box_type* box) override {
        boxes.push_back(*box);
        return true;
    }
};

// Visitor that turns each callback into a Node. The base must be the start of the memory being
// walked, because offsets are found by subtracting it from the reported position.
class Recorder : public dttr_data_traverse_using_table_class {
public:
    explicit Recorder(const char* base) : base_(base) {}
    // The value is rendered to text during the callback, so the list can be checked after the walk
    // without touching the record again. Entries with a null field name, as in an alias's own
    // table or the later values of an array, are listed under their type name.
    bool node_do_f(const dtd_field_entry_type* entry, const char* position, int32_t index) override {
        char text[256];
        field_value_string_get_f(entry, position, text, sizeof text);
        nodes.push_back({entry->field_name ? entry->field_name : entry->type_name, index, position - base_, text});
        return true;
    }
    bool element_begin_f(const dtd_field_entry_type*, const char*, int32_t index) override {
        elements.push_back(index);
        return true;
    }
    std::vector<Node> nodes;
    std::vector<int32_t> elements;
    int32_t deepest = 0;
    // The depth is noted before the base class does the push, hence the + 1. The base call must
    // stay, since the walk's own bookkeeping is done there.
    int32_t push() override {
        deepest = std::max(deepest, depth + 1);
        return dttr_data_traverse_using_table_class::push();
    }

private:
    const char* base_;
};

// Errors are cleared on both sides of a test, so one left pending by an earlier test cannot make a
// call here fail, and none leaks onward.
class DtDataTraverse : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override { em_error_reset(); }
};

// {char name[30]; matrix m; short s} packed: m at 30, s at 94.
const dtd_field_entry_type probe_dtd[] = {{1, skj_joint_name_type_dtd_type, "skj_joint_name_type", "name", nullptr},
                                          {1, matrix_dtd_type, "matrix", "m", nullptr},
                                          {1, short_dtd_type, "short", "s", nullptr},
                                          {DTD_END, nullptr, nullptr, nullptr, nullptr}};

TEST_F(DtDataTraverse, ArraysOfNumbersAreReportedValueByValueCharactersAsOneText) {
    // The size is exactly the three packed fields: 30 + 64 + 2 = 96.
    alignas(4) char data[96] = {};
    std::strcpy(data, "Left shoulder");
    for (int i = 0; i < 16; ++i) {
        float f = static_cast<float>(i);
        // Offset 30 is not a multiple of four, so the floats are copied in bytewise instead of
        // being stored through a float pointer.
        std::memcpy(data + 30 + 4 * i, &f, 4);
    }
    int16_t s = -3;
    std::memcpy(data + 94, &s, 2);
    Recorder r(data);
    dttr_data_traverse_ptr_using_table(data, probe_dtd, 1, sizeof data, &r);
    EXPECT_EQ(r.depth, 0) << "every push popped";
    ASSERT_GE(r.nodes.size(), 3u);
    EXPECT_EQ(r.nodes[0].name, "name");
    // The name's alias field, then the characters as one text.
    std::vector<Node> named;
    // The field and the alias behind it can both be reported for the same characters, so both
    // names are gathered and the last one is checked for the text.
    for (const Node& n : r.nodes)
        if (n.name == "name" || n.name == "skj_joint_name_type") named.push_back(n);
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.back().text, "Left shoulder");
    // The matrix: the field and the alias's array entry, then values 1..15 with the float
    // primitive's entry.
    auto m = std::find_if(r.nodes.begin(), r.nodes.end(), [](const Node& n) { return n.name == "m"; });
    ASSERT_NE(m, r.nodes.end());
    EXPECT_EQ(m->offset, 30);
    ASSERT_EQ((m + 1)->name, "matrix");
    EXPECT_EQ((m + 1)->text, "0.000000");
    int32_t later = 0;
    // Value 0 was already seen under the alias's entry, so this run starts at index 1, offset 34,
    // and ends at index 15, offset 90. It stops at the short, whose node is named "s" and not
    // "float", which is why 15 values are counted and not 16.
    for (auto n = m + 2; n != r.nodes.end() && n->name == "float"; ++n, ++later) {
        EXPECT_EQ(n->index, later + 1);
        EXPECT_EQ(n->offset, 30 + 4 * (later + 1));
        EXPECT_EQ(n->text, std::to_string(later + 1) + ".000000");
    }
    EXPECT_EQ(later, 15);
    EXPECT_EQ(r.nodes.back().name, "s");
    EXPECT_EQ(r.nodes.back().offset, 94);
    EXPECT_EQ(r.nodes.back().text, "-3");
}

TEST_F(DtDataTraverse, AFieldCutShortByTheEndIsNeverRead) {
    // Ten bytes where the 30-character name begins: nothing of it is shown, nothing past it read.
    std::vector<char> data(10, 'x');
    Recorder r(data.data());
    dttr_data_traverse_ptr_using_table(data.data(), probe_dtd, 1, static_cast<int32_t>(data.size()), &r);
    EXPECT_EQ(r.depth, 0);
    for (const Node& n : r.nodes) EXPECT_NE(n.name, "name") << n.text;
}

TEST_F(DtDataTraverse, KindWithoutDescriptorIsWalkedThroughItsHeader) {
    DT_DATA_HNDL record = dt_data_create_without_template_f(fourcc("ZZZZ"), 84, 0, DT_ELEMENT_KIND_NULL);
    (*record)->stamp = 12;
    // The base is fetched through the handle just before the walk. If the record were moved in
    // between, every offset would be wrong.
    Recorder r(*record.as<char>());
    EXPECT_TRUE(dttr_data_traverse_shallow_using_table_f(record, &r));
    std::vector<std::string> names;
    for (const Node& n : r.nodes) {
        // The record was created with 84 bytes and no elements, so a field starting at 84 or
        // beyond would lie outside it.
        EXPECT_LT(n.offset, 84);
        names.push_back(n.name);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "selection_after"), names.end());
    auto kind = std::find_if(r.nodes.begin(), r.nodes.end(), [](const Node& n) { return n.name == "kind"; });
    ASSERT_NE(kind, r.nodes.end());
    // Each Z is 0x5A, so the kind is 0x5A5A5A5A, which is 1515870810. The text gives the number
    // first and the four characters after it.
    EXPECT_EQ(kind->text, "1515870810, ZZZZ");
    auto stamp = std::find_if(r.nodes.begin(), r.nodes.end(), [](const Node& n) { return n.name == "stamp"; });
    ASSERT_NE(stamp, r.nodes.end());
    EXPECT_EQ(stamp->text, "12");
    // The two lookups differ for an unknown kind: the first falls back to the plain header table,
    // the second returns null. Code that must tell a known kind from an unknown one needs the
    // second.
    EXPECT_EQ(dttr_data_kind_table_find_f(record), DT_DATA_HEADER_TYPE_dtd_type);
    EXPECT_FALSE(dttr_data_declaration_kind_table_find_f(record));
    dt_data_dispose(record);
}

TEST_F(DtDataTraverse, ElementsAreAnnouncedAndDirectorySlotsNeverReported) {
    DT_DATA_HNDL active = dt_data_create_f(DT_DATA_KIND_DATA_ACTIVE, 0, 3);
    Recorder r(*active.as<char>());
    dttr_data_traverse_shallow_using_table_f(active, &r);
    // Three elements were asked for at creation, so each is announced once, in order, with its
    // index.
    EXPECT_EQ(r.elements, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(dttr_data_declaration_kind_table_find_f(active)->kind, DT_DATA_KIND_DATA_ACTIVE);
    dt_data_dispose(active);

    DT_DATA_HNDL skeleton = dt_data_create_f(DT_DATA_KIND_SKELETON, 0, 0);
    Recorder s(*skeleton.as<char>());
    dttr_data_traverse_shallow_using_table_f(skeleton, &s);
    // Every reported field must start inside the fixed part. A directory slot reported as a field
    // would show up here as an offset at or past fixed_size.
    for (const Node& n : s.nodes) EXPECT_LT(n.offset, (*skeleton)->fixed_size) << n.name;
    dt_data_dispose(skeleton);
}

TEST_F(DtDataTraverse, ValueTexts) {
    const dtd_field_entry_type* element_kind = &DT_DATA_SMALL_HEADER_TYPE_dtd_type[5];
    // The entry is picked by position in the table, so this guards against the table being
    // reordered.
    ASSERT_STREQ(element_kind->field_name, "element_kind");
    struct Case {
        const dtd_field_entry_type* entry;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // Builds the two bytes low one first: 8192 is 0x2000 and gives 00 20, -7 is 0xFFF9 and gives
    // F9 FF.
    auto le16 = [](int16_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(uint16_t(v) >> 8)}; };
    int32_t skel = fourcc("SKEL");
    std::vector<uint8_t> skel_bytes(4);
    std::memcpy(skel_bytes.data(), &skel, 4);
    float half = 0.5f;
    std::vector<uint8_t> half_bytes(4);
    std::memcpy(half_bytes.data(), &half, 4);
    // Values without a name fall back to a number. A boolean of 2 is shown as a character and its
    // code, and element kind 7 as the bare number, while kind 2 has a name and shows both. SKEL is
    // 0x534B454C, or 1397441868, so the first letter sits in the highest byte.
    const Case cases[] = {
        {boolean_dtd_type, {1}, "TRUE"},
        {boolean_dtd_type, {0}, "FALSE"},
        {boolean_dtd_type, {2}, "\x02, 2"},
        {short_dtd_type, le16(-7), "-7"},
        {long_dtd_type, skel_bytes, "1397441868, SKEL"},
        {float_dtd_type, half_bytes, "0.500000"},
        {un_unit_type_dtd_type, le16(8192), "8192, 0.500000, 0.500000"},
        {element_kind, le16(2), "DT_ELEMENT_KIND_DATA_HNDL, 2"},
        {element_kind, le16(7), "7"},
        {char_dtd_type, {'A'}, "A, 65"},
    };
    for (const Case& c : cases) {
        // The buffer starts with other text, so a call that wrote nothing could not pass.
        char out[64] = "poison";
        dttr_data_traverse_using_table_class visitor;
        visitor.field_value_string_get_f(c.entry, reinterpret_cast<const char*>(c.bytes.data()), out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.entry->type_name;
    }
    // A type it does not show: null and an empty text.
    char out[16] = "poison";
    const char bytes[4] = {};
    EXPECT_FALSE(dttr_field_value_string_get_f(hndl_dtd_type, bytes, out, sizeof out, 1));
    EXPECT_STREQ(out, "");
    // A character array is cut at its end when it has no NUL.
    EXPECT_STREQ(dttr_field_value_string_get_f(char_dtd_type, "abcdef", out, sizeof out, 3), "abc");
}

TEST_F(DtDataTraverse, TreeWidthDepthAndBoxes) {
    DT_DATA_HNDL leaf = dt_data_create_without_template_f(fourcc("LEAF"), 84, 0, 0);
    EXPECT_EQ(dttr_data_tree_max_width_get_f(leaf), 1);
    DT_DATA_HNDL empty = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    EXPECT_EQ(dttr_data_tree_max_width_get_f(empty), 1);
    DT_DATA_HNDL pair = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    dt_data_element_hndl_insert_e(pair, leaf, -1);
    dt_data_element_hndl_insert_e(pair, dt_data_create_without_template_f(fourcc("LEAF"), 84, 0, 0), -1);
    // The directory counts one and its two leaves one each. An empty directory is as wide as a
    // leaf.
    EXPECT_EQ(dttr_data_tree_max_width_get_f(pair), 3);
    DT_DATA_HNDL root = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    DT_DATA_HNDL middle = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    dt_data_element_hndl_insert_e(middle, dt_data_create_without_template_f(fourcc("LEAF"), 84, 0, 0), -1);
    dt_data_element_hndl_insert_e(root, middle, -1);
    EXPECT_EQ(dttr_data_tree_depth_get_f(root, 0), 2);
    // The second argument is the depth the walk starts from. A leaf adds nothing to it, while the
    // root above reaches 2 through two levels of children.
    EXPECT_EQ(dttr_data_tree_depth_get_f(leaf, 5), 5);

    BoxRecorder layout;
    layout.row_height = 20;
    layout.column_width = 100;
    layout.box_height = 16;
    layout.box_width = 80;
    layout.top_margin = 4;
    layout.left_margin = 8;
    int32_t row = 0;
    EXPECT_TRUE(layout.data_tree_rects_traverse_f(pair, 0, 0, &row));
    EXPECT_EQ(row, 2);
    ASSERT_EQ(layout.boxes.size(), 3u);
    // Order is top, left, bottom, right. The directory lies at row 0, column 0: top 4, left 8,
    // bottom 4 + 16, right 8 + 80. Its children are one column further, at left 8 + 100. The first
    // shares the directory's row and the second is one row down, at top 4 + 20, so two rows are
    // used for three boxes.
    const int16_t expected[3][4] = {{4, 8, 20, 88}, {4, 108, 20, 188}, {24, 108, 40, 188}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.boxes[i].top, expected[i][0]) << i;
        EXPECT_EQ(layout.boxes[i].left, expected[i][1]) << i;
        EXPECT_EQ(layout.boxes[i].bottom, expected[i][2]) << i;
        EXPECT_EQ(layout.boxes[i].right, expected[i][3]) << i;
    }
    // The leaves and the middle directory are not disposed separately, since they go with the
    // directories they were inserted into.
    dt_data_dispose(root);
    dt_data_dispose(pair);
    dt_data_dispose(empty);
}

// A damaged directory's stale slot takes no box, no row and no width; boxes past the 16-bit range
// lie empty at its edge instead of wrapping back onto the screen.
TEST_F(DtDataTraverse, TreeWalksLeaveOutDeadChildrenAndPinFarBoxes) {
    DT_DATA_HNDL root = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    DT_DATA_HNDL dead = dt_data_create_without_template_f(fourcc("LEAF"), 84, 0, 0);
    dt_data_element_hndl_insert_e(root, dead, -1);
    dt_data_element_hndl_insert_e(root, dt_data_create_without_template_f(fourcc("LEAF"), 84, 0, 0), -1);
    // The handle is freed behind the directory's back, so the root keeps two slots of which only
    // one leads to a live record.
    mm_handle_dispose(dead);
    EXPECT_EQ(dttr_data_tree_max_width_get_f(root), 2);
    EXPECT_EQ(dttr_data_tree_depth_get_f(root, 0), 1);

    BoxRecorder layout;
    layout.row_height = 30;
    layout.column_width = 195;
    layout.box_height = 28;
    layout.box_width = 193;
    const struct {
        int32_t top_margin;
        int16_t top, bottom;
    } cases[] = {
        {0, 0, 28}, {31990, 31990, 32000}, {40000, 32000, 32000}, {-40000, -32000, -32000}, {-32010, -32000, -31982}};
    for (const auto& c : cases) {
        // The recorder only appends, so boxes of the previous case must be dropped before the
        // counts are checked.
        layout.boxes.clear();
        layout.top_margin = c.top_margin;
        int32_t row = 0;
        EXPECT_TRUE(layout.data_tree_rects_traverse_f(root, 0, 0, &row));
        EXPECT_EQ(row, 1) << "the live leaf's row only";
        ASSERT_EQ(layout.boxes.size(), 2u) << "the directory and its live leaf";
        EXPECT_EQ(layout.boxes[0].top, c.top) << c.top_margin;
        EXPECT_EQ(layout.boxes[0].bottom, c.bottom) << c.top_margin;
    }
    dt_data_dispose(root);
}

TEST_F(DtDataTraverse, SearchFindsRecordsOfAKind) {
    DT_DATA_HNDL dance = dt_data_create_f(DT_DATA_KIND_DANCE, 0, 0);
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(dance, DT_DATA_KIND_DANCERS_ARRAY);
    for (int32_t i = 0; i < 2; ++i)
        dt_data_element_hndl_insert_e(dancers, dt_data_create_f(DT_DATA_KIND_DANCER, i, 0), -1);

    DT_DATA_HNDL found = dts_data_search_f(dance, DT_DATA_KIND_DANCER, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(dt_data_kind_get_f(found), DT_DATA_KIND_SEARCH_RESULT);
    ASSERT_EQ(dt_data_element_count_get_f(found), 2);
    DT_DATA_HNDL first = dt_data_element_hndl_get_f(found, 0);
    EXPECT_EQ(first, dt_data_element_hndl_get_f(dancers, 0));
    // With 0 as the last argument the result lists the records without taking a reference, so
    // disposing of it must leave their counts alone. With 1, further down, each listed record
    // gains a reference that the disposal gives back.
    EXPECT_EQ(dt_data_reference_count_get_f(first), 1);
    dt_data_dispose(found);
    EXPECT_EQ(dt_data_reference_count_get_f(first), 1) << "an unshared result takes nothing";
    EXPECT_EQ(dt_data_kind_get_f(first), DT_DATA_KIND_DANCER);

    found = dts_data_search_f(dance, DT_DATA_KIND_DANCER, 1);
    EXPECT_EQ(dt_data_reference_count_get_f(first), 2);
    dt_data_dispose(found);
    EXPECT_EQ(dt_data_reference_count_get_f(first), 1);

    found = dts_data_search_f(dance, DT_DATA_KIND_DANCE, 0);
    ASSERT_EQ(dt_data_element_count_get_f(found), 1);
    // The record the search starts from is itself a candidate, so the result can hold its own
    // root.
    EXPECT_EQ(dt_data_element_hndl_get_f(found, 0), dance);
    dt_data_dispose(found);

    // Deeper records are found too: each dancer holds one info record (kind 10).
    found = dts_data_search_f(dance, DT_DATA_KIND_DANCER_INFO, 0);
    EXPECT_EQ(dt_data_element_count_get_f(found), 2);
    dt_data_dispose(found);

    found = dts_data_search_f(dance, fourcc("NONE"), 0);
    // No match gives an empty result record, not null. Null is what the search returns when an
    // error is pending, as below.
    ASSERT_TRUE(found);
    EXPECT_EQ(dt_data_element_count_get_f(found), 0);
    dt_data_dispose(found);

    em_error_report(-108, EM_MANAGER_PLATFORM);
    EXPECT_FALSE(dts_data_search_f(dance, DT_DATA_KIND_DANCER, 1));
    em_error_reset();
    // The refused search asked for shared references, so the count shows that none was taken
    // before it gave up.
    EXPECT_EQ(dt_data_reference_count_get_f(first), 1);
    dt_data_dispose(dance);
}

} // namespace
