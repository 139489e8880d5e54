// The data browser over a dance with its stage window: the element rows and the tree's cells of
// a directory, choosing elements with and without the option key, typed handles, the idle
// check and item 28, the unit scale, the rows of the field list, and the copies item 15 makes.
#include "stage/stage_fixture.h"

#include <string>
#include <vector>

#include "data_browser/data_browser.h"
#include "dt_data/dt_data_descriptor.h"
#include "platform/dialog_script.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton.h"

namespace {

constexpr int32_t kLeafKind = fourcc("LEAF"); // no descriptor
// Elements of this kind take 6 bytes and show three fields, x, y and z, which makes the rows in
// the display tests easy to count.
constexpr int32_t kUnitPointsKind = fourcc("O3UP");

// Holds at most one browser at a time, together with the records a test made for it. Tests reach
// the browser through its items: press() sends what a user's choice would send, while text(),
// shown() and element_rows() read back the result.
class DataBrowser : public StageTest {
protected:
    void TearDown() override {
        // The browser goes first, because it still refers to records that the loop below disposes
        // of.
        close();
        for (DT_DATA_HNDL record : owned_) dt_data_dispose(record);
        // The unit scale is a global that browsing a dancer or skeleton changes. Without this
        // reset it would carry over into the next test.
        dttr_unit_scale = 1.0f;
        StageTest::TearDown();
    }
    void open(DT_DATA_HNDL record) {
        close();
        browser_ = dtbw_data_browser_window_class::create_f(record);
        ASSERT_NE(browser_, nullptr);
        id_ = browser_->id_get_f();
    }
    // The window is looked up by its id and compared with the pointer, so a browser that has
    // already ended is not disposed of a second time. The old pointer is never followed for this
    // check.
    void close() {
        if (browser_ && vw_view_window_obj_get_f(id_) == browser_) browser_->dispose();
        browser_ = nullptr;
    }
    // The item's message, as a click or a combo box choice sends it.
    void press(int16_t item, int32_t message = 0) { browser_->child_find_f(item)->parent_message_send_f(message, 0); }
    std::string text(int16_t item) {
        char buffer[300];
        browser_->item_string_get(item, buffer, sizeof buffer);
        return buffer;
    }
    // The record in the left half. It can differ from data_hndl_get_f(), the root from which the
    // tree is drawn.
    DT_DATA_HNDL shown() const { return browser_->display_view_get_f()->data_hndl_get_f(); }
    std::vector<std::string> element_rows() {
        std::vector<std::string> rows;
        cmb_combo_box_class* box = browser_->element_box_get_f();
        for (int32_t r = 0; r < box->row_count_get_f(); ++r) {
            char row[256];
            box->row_string_get(r, row, sizeof row);
            rows.emplace_back(row);
        }
        return rows;
    }
    // A record the test owns: a leaf without descriptor, or a directory of the children (null
    // for an empty slot), which it takes over.
    DT_DATA_HNDL leaf(int32_t id) {
        // The record has a header and no elements. A leaf placed in a directory belongs to that
        // directory; one used alone must be added to owned_ or disposed of by the test.
        DT_DATA_HNDL record = dt_data_create_without_template_f(kLeafKind, DT_DATA_HEADER_SIZE, 0, 0);
        dt_data_id_set(record, id);
        return record;
    }
    DT_DATA_HNDL directory(std::initializer_list<DT_DATA_HNDL> children) {
        DT_DATA_HNDL record = dt_data_directory_create_f(DT_DATA_KIND_DANCERS_ARRAY);
        // Index -1 appends, so the order of the list becomes the element index, and a null child
        // still uses one up: in {a, null, c}, c is element 2. The call returns true on error.
        for (DT_DATA_HNDL child : children) EXPECT_FALSE(dt_data_element_hndl_insert_e(record, child, -1));
        // Only the directory is recorded, since its children go with it. Listing them too would
        // dispose of them twice.
        owned_.push_back(record);
        return record;
    }
    static void option_key(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_LALT;
        e.key.keysym.sym = SDLK_LALT;
        e.key.keysym.mod = down ? KMOD_LALT : KMOD_NONE;
        // The order matters: the key event is queued, the modifiers are asked for while it is
        // there, and only then is the queue flushed, so that no key event is left for the browser
        // to handle later.
        hs_headless_event_push(e, 0);
        he_modifiers_get_f();
        he_events_flush(HE_EVERY_EVENT, 0);
    }
    // The browser identifies a record by the address of its master pointer, not of its data block,
    // so this is the text expected in the handle items and typed into the handle field.
    static std::string handle_text(DT_DATA_HNDL record) {
        char text[64];
        std::snprintf(text, sizeof text, "%p", hm_handle_master_pointer_get_f(record.number()));
        return text;
    }

    dtbw_data_browser_window_class* browser_ = nullptr;
    // Kept beside the pointer so that close() can ask about the window without touching the
    // object.
    int32_t id_ = -1;
    std::vector<DT_DATA_HNDL> owned_;
};

TEST_F(DataBrowser, ADirectoryListsItsLiveElementsEachWithItsOwnIndex) {
    DT_DATA_HNDL a = leaf(7), c = leaf(9);
    DT_DATA_HNDL root = directory({a, nullptr, c});
    open(root);
    EXPECT_EQ(browser_->data_hndl_get_f(), root);
    EXPECT_EQ(shown(), root);
    EXPECT_EQ(element_rows(), (std::vector<std::string>{"0 Id-7", "2 Id-9"})) << "the null element has no row";
    EXPECT_EQ(text(DTBW_ITEM_KIND_NUMBER), "18");
    EXPECT_EQ(text(DTBW_ITEM_KIND_NAME), "DT_DATA_KIND_DANCERS_ARRAY");
    EXPECT_EQ(text(DTBW_ITEM_DECLARED_NAME), "DN_DANCERS_ARRAY_TYPE");
    EXPECT_EQ(text(DTBW_ITEM_HANDLE), handle_text(root));
    EXPECT_EQ(text(DTBW_ITEM_HANDLE_FIELD), handle_text(root));

    // Row 1 is element 2: a choice without the option key shows it on the left only.
    press(DTBW_ITEM_ELEMENTS, 1);
    EXPECT_EQ(shown(), c);
    EXPECT_EQ(browser_->data_hndl_get_f(), root);
    EXPECT_EQ(browser_->tree_view_get_f()->data_hndl_get_f(), root);
    EXPECT_EQ(text(DTBW_ITEM_KIND_CHARS), "LEAF");
    EXPECT_EQ(text(DTBW_ITEM_TYPE_NAME), "") << "no descriptor";
    EXPECT_EQ(element_rows(), std::vector<std::string>{}) << "a leaf has no elements";

    // With the option key the element becomes the root and the tree is drawn from it.
    open(root);
    // The key is held only around this one press. Left down, it would turn the later choices into
    // changes of root as well.
    option_key(true);
    press(DTBW_ITEM_ELEMENTS, 0);
    option_key(false);
    EXPECT_EQ(browser_->data_hndl_get_f(), a);
    EXPECT_EQ(browser_->tree_view_get_f()->data_hndl_get_f(), a);
    EXPECT_EQ(shown(), a);
    // A row past the last does nothing.
    press(DTBW_ITEM_ELEMENTS, 5);
    // The browser is on a leaf by now, so its element list is empty and row 5 lies past the end.
    EXPECT_EQ(shown(), a);
}

// The cells of a directory of three leaves with a null slot between them, from the origin, 195 by
// 30 with gaps of 2: the directory and its first leaf in row 0, the others below in column 1.
TEST_F(DataBrowser, TheTreeLaysOutOneCellPerRecordAndAGapHitsNothing) {
    DT_DATA_HNDL l0 = leaf(0), l1 = leaf(1), l2 = leaf(2);
    DT_DATA_HNDL root = directory({l0, nullptr, l1, l2});
    struct Case {
        int16_t h, v;
        DT_DATA_HNDL expected;
        const char* what;
    } cases[] = {
        {10, 10, root, "the directory at row 0, column 0"},
        {200, 10, l0, "its first leaf beside it"},
        {200, 40, l1, "the next leaf in row 1 (the null slot takes none)"},
        {200, 70, l2, "the last in row 2"},
        {10, 40, {}, "nothing below the directory"},
        {194, 10, {}, "the gap between columns"},
        {200, 28, {}, "the gap between rows"},
        {200, 95, {}, "past the last leaf"},
    };
    for (const Case& c : cases) {
        // The gap is counted inside the 195 by 30 cell size: column 1 starts at 195 and the rows
        // at 0, 30 and 60. So h 194 and v 28 fall in gaps, while (200, 40) lies 5 across and 10
        // down in the second leaf's cell. The point is given vertical first.
        dthv_data_hierarchy_rects_traverse_hit_test_class walk(0, 0, DTBW_TREE_GAP, DTBW_TREE_GAP, DTBW_TREE_CELL_WIDTH,
                                                               DTBW_TREE_CELL_HEIGHT, {c.v, c.h});
        // The walk advances this as it lays out leaves. The directory shares row 0 with its first
        // leaf, so four cells end at row 3. The count is the same for hits and misses, which shows
        // that a hit does not cut the walk short.
        int32_t row = 0;
        walk.data_tree_rects_traverse_f(root, 0, 0, &row);
        EXPECT_EQ(walk.hit_record, c.expected) << c.what;
        EXPECT_EQ(row, 3) << "three leaves, three rows";
    }

    // A click on a cell shows its record on the left; one in a gap sends nothing.
    open(root);
    int32_t h = 0, v = 0;
    // The cells do not start at the view's corner, so the offsets from the table above are added
    // to the origin the view reports.
    browser_->tree_view_get_f()->origin_of_cells_get(&h, &v);
    const gm_2d_point_type gap{int16_t(v + 10), int16_t(h + 194)}, second{int16_t(v + 40), int16_t(h + 200)};
    // The click returns true in a gap too, so the result does not tell whether a record was hit.
    // Only the record shown does.
    EXPECT_TRUE(browser_->tree_view_get_f()->click_f(&gap, 0, 0));
    EXPECT_EQ(shown(), root);
    EXPECT_TRUE(browser_->tree_view_get_f()->click_f(&second, 0, 0));
    EXPECT_EQ(shown(), l1);
    EXPECT_EQ(browser_->data_hndl_get_f(), root) << "the root stays";
}

TEST_F(DataBrowser, HexadecimalTextReadsDigitsAndCountsOtherCharactersAsZero) {
    const struct {
        const char* text;
        uint64_t value;
    } cases[] = {{"ff", 0xff}, {"0xff", 0xff}, {"FF", 0xff}, {"1 2", 0x102}, {"", 0}, {"zz", 0}, {"00a0", 0xa0}};
    // A character that is no hexadecimal digit still takes up a digit place: "1 2" reads as 1, 0,
    // 2 and gives 0x102. That is also why a "0x" prefix does no harm, as it only adds leading
    // zeros.
    for (const auto& c : cases) EXPECT_EQ(dtbw_hex_value_get_f(c.text), c.value) << c.text;
    std::string long_text(300, '0');
    long_text[255] = '1';
    long_text[299] = '1';
    EXPECT_EQ(dtbw_hex_value_get_f(long_text.c_str()), 1u) << "only the first 256 characters count";
}

TEST_F(DataBrowser, ATypedHandleIsTakenOnlyWhenALiveRecordHasThatMasterPointer) {
    DT_DATA_HNDL target = leaf(3);
    owned_.push_back(target);
    DT_DATA_HNDL gone = leaf(4);
    // The text has to be taken while the record is alive, since its master pointer cannot be asked
    // for after the disposal.
    const std::string gone_text = handle_text(gone);
    dt_data_dispose(gone);
    const Handle plain(hm_handle_new(DT_DATA_HEADER_SIZE, true)); // live, but no record
    char block[32];
    // This is the address of the record's data block, one step beyond the master pointer. It
    // belongs to a live record and must still be refused.
    std::snprintf(block, sizeof block, "%p", static_cast<void*>(*target));
    const std::string live = handle_text(target);
    char odd[64];
    // One above a live master pointer, written without a prefix: a near miss must not be rounded
    // to the record beside it.
    std::snprintf(odd, sizeof odd, "%llx", static_cast<unsigned long long>(dtbw_hex_value_get_f(live.c_str()) + 1));
    const struct {
        std::string text;
        bool taken;
    } cases[] = {{live, true},       {live.substr(2), true},
                 {odd, false},       {"0", false},
                 {gone_text, false}, {handle_text(plain.as<DT_DATA_HEADER_TYPE_STRUCT>()), false},
                 {block, false},     {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(dtbw_typed_record_find_f(c.text.c_str()), c.taken ? target : DT_DATA_HNDL()) << c.text;

    DT_DATA_HNDL root = directory({leaf(1)});
    open(root);
    // The same texts now go through the handle field and its button. A refused text must leave the
    // root alone, so the root is put back after each case to keep an earlier success from hiding a
    // failure.
    for (const auto& c : cases) {
        browser_->item_string_set_e(DTBW_ITEM_HANDLE_FIELD, c.text.c_str());
        press(DTBW_ITEM_TYPED_HANDLE);
        EXPECT_EQ(browser_->data_hndl_get_f(), c.taken ? target : root) << c.text;
        browser_->data_hndl_set(root);
    }
    // This is a bare handle and not a record, so it is freed here and kept out of owned_, which is
    // emptied with dt_data_dispose.
    hm_handle_free(plain.number());
}

TEST_F(DataBrowser, AFailedCheckIsReportedOnceUntilItem28SwitchesCheckingOnAgain) {
    DT_DATA_HNDL bad = leaf(1);
    DT_DATA_HNDL root = directory({bad});
    open(root);
    browser_->idle();
    EXPECT_EQ(text(DTBW_ITEM_STATUS), "good");
    EXPECT_FALSE(em_error_occurred_f());

    (*bad)->size += 2; // no longer its block's size
    // The browser is on the directory while the wrong size is in its child, so the check has to
    // reach the elements as well as the root.
    browser_->idle();
    EXPECT_EQ(text(DTBW_ITEM_STATUS), "bad");
    EXPECT_EQ(em_error_count_get_f(), 1);
    char message[256];
    em_error_message_get(message, sizeof message);
    EXPECT_STREQ(message, "Data bad");
    EXPECT_FALSE(browser_->idle_verify_get_f());
    // Clearing the error lets the next idle call prove that it reports nothing new, although the
    // record is still bad.
    em_error_reset();
    browser_->idle();
    EXPECT_FALSE(em_error_occurred_f()) << "reported once";

    // Item 28 checks at once without reporting, and switches idle checking back on.
    (*bad)->size -= 2;
    press(DTBW_ITEM_VERIFY);
    EXPECT_EQ(text(DTBW_ITEM_STATUS), "good");
    EXPECT_TRUE(browser_->idle_verify_get_f());
    (*bad)->size += 2;
    press(DTBW_ITEM_VERIFY);
    EXPECT_EQ(text(DTBW_ITEM_STATUS), "bad");
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(browser_->idle_verify_get_f()) << "switched off again";
    (*bad)->size -= 2;
}

TEST_F(DataBrowser, ADancersUnitsAreScaledByItsHeightAndSkeletonAndOtherRecordsByOne) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(dancer);
    dr_dancer_height_set(dancer, dr_dancer_height_get_f(dancer) * 2.0f);
    const float expected =
        dr_dancer_scale_get_f(dancer) * sk_skeleton_unitize_scale_factor_get_f(dr_dancer_skeleton_get_f(dancer));
    // The checks below expect exactly 1 for a document, so a dancer whose scale happened to be 1
    // could not show that the scale changes with the root.
    ASSERT_NE(expected, 1.0f);
    open(nullptr);
    press(DTBW_ITEM_SELECTED_DANCER);
    EXPECT_EQ(browser_->data_hndl_get_f(), DT_DATA_HNDL()) << "nothing selected: the root stays";
    select(dancer, 0, 1);
    press(DTBW_ITEM_SELECTED_DANCER);
    EXPECT_EQ(browser_->data_hndl_get_f(), dancer);
    EXPECT_FLOAT_EQ(dttr_unit_scale, expected);
    press(DTBW_ITEM_FRONT_DOCUMENT);
    EXPECT_EQ(browser_->data_hndl_get_f(), dc_document_data_hndl_get_f(document_));
    EXPECT_FLOAT_EQ(dttr_unit_scale, 1.0f);
    press(DTBW_ITEM_HUMAN_SKELETON);
    EXPECT_EQ(browser_->data_hndl_get_f(), hms_human_skeleton_get_f());
    EXPECT_FLOAT_EQ(dttr_unit_scale, sk_skeleton_unitize_scale_factor_get_f(hms_human_skeleton_get_f()));
    // The message of this item is the document's number, so 79 asks for a slot with no document.
    // Unlike the selected dancer item with nothing selected, which keeps the root, this clears it.
    press(DTBW_ITEM_DOCUMENTS, 79);
    EXPECT_EQ(browser_->data_hndl_get_f(), DT_DATA_HNDL()) << "an empty slot browses nothing";
    press(DTBW_ITEM_DOCUMENTS, document_);
    EXPECT_EQ(browser_->data_hndl_get_f(), dc_document_data_hndl_get_f(document_));
}

// Records the rows the display's visitor gives out, by row: the field's name or "Element n".
class RowRecorder : public dtdv_data_traverse_class {
public:
    using dtdv_data_traverse_class::dtdv_data_traverse_class;
    // The base class moves next_row on only when it gives the field a row of its own. Comparing
    // the number before and after the call therefore leaves out fields without a row, such as the
    // parts of a value already shown as one text.
    bool node_do_f(const dtd_field_entry_type* entry, const char* position, int32_t index) override {
        const int32_t row = next_row;
        dtdv_data_traverse_class::node_do_f(entry, position, index);
        if (next_row != row) rows.emplace_back(row, entry->field_name ? entry->field_name : "");
        return true;
    }
    bool element_begin_f(const dtd_field_entry_type* entry, const char* position, int32_t index) override {
        // Recorded before the base class is called, while next_row is still the row the element's
        // heading will take.
        rows.emplace_back(next_row, "Element " + std::to_string(index));
        return dtdv_data_traverse_class::element_begin_f(entry, position, index);
    }
    std::vector<std::pair<int32_t, std::string>> rows;
};

class DataDisplay : public DataBrowser {
protected:
    // The rows of the record as the display walks it with the view scrolled to `first` (drawn
    // into the view where they show).
    std::vector<std::pair<int32_t, std::string>> rows_of(DT_DATA_HNDL record, int32_t first = 0) {
        // The browser supplies the view only. The record is set on the view directly, so the
        // browser's root stays what it was.
        dtdv_data_display_view_class* view = browser_->display_view_get_f();
        view->data_hndl_set(record);
        view->scroll_value_set_f(VIC_AXIS_VERTICAL, first);
        RowRecorder recorder(view);
        // The traversal draws as it goes, so it has to run inside the view's port. The recorder
        // listens in on that same walk, and no separate layout pass is made.
        vi_in_view_port(view, [&] { dttr_data_traverse_shallow_using_table_f(record, &recorder); });
        return recorder.rows;
    }
    // A count of 0 is useful too: such a record shows its header rows alone, which tells how many
    // rows to skip for the larger ones.
    DT_DATA_HNDL unit_points(int32_t count) {
        DT_DATA_HNDL record =
            dt_data_create_without_template_f(kUnitPointsKind, DT_DATA_SMALL_HEADER_SIZE, 6, DT_ELEMENT_KIND_GENERIC);
        EXPECT_FALSE(dt_data_element_count_set_e(record, count));
        owned_.push_back(record);
        return record;
    }
    // Drops the first rows and the row numbers, leaving just the names to compare.
    static std::vector<std::string> names_from(const std::vector<std::pair<int32_t, std::string>>& rows, size_t first) {
        std::vector<std::string> names;
        for (size_t i = first; i < rows.size(); ++i) names.push_back(rows[i].second);
        return names;
    }
};

TEST_F(DataDisplay, RowsStartAtFourAndFollowOneAnotherWithoutGaps) {
    open(nullptr);
    const auto rows = rows_of(unit_points(3));
    ASSERT_FALSE(rows.empty());
    // The row numbers are compared with the position in the list, so a skipped or repeated row
    // shows at once: the third entry, i = 2, must be on row 6.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].first, int32_t(DTDV_FIRST_ROW + i)) << rows[i].second;
}

TEST_F(DataDisplay, ElementRowsIntroduceEachOfSeveralElementsAndATextFormHidesItsSubFields) {
    open(nullptr);
    const size_t header = rows_of(unit_points(0)).size();
    // Each point shows x, y and z as unit texts; their fraction sub-fields take no rows.
    EXPECT_EQ(names_from(rows_of(unit_points(1)), header), (std::vector<std::string>{"x", "y", "z"}))
        << "one element: no element row";
    // Three elements with a heading and three fields each make 12 rows after the header.
    EXPECT_EQ(
        names_from(rows_of(unit_points(3)), header),
        (std::vector<std::string>{"Element 0", "x", "y", "z", "Element 1", "x", "y", "z", "Element 2", "x", "y", "z"}));
}

TEST_F(DataDisplay, RowsKeepTheirNumbersWhereverTheViewIsScrolled) {
    open(nullptr);
    DT_DATA_HNDL record = unit_points(40);
    const auto top = rows_of(record, 0);
    // With 40 points there are 160 rows after the header, so the first three positions lie within
    // the list and 5000 asks for one far past its end. Rows out of sight must still be counted, or
    // the later ones would shift.
    for (int32_t first : {3, 25, 100, 5000}) EXPECT_EQ(rows_of(record, first), top) << first;
}

TEST_F(DataDisplay, ARecordWithoutDescriptorShowsItsHeaderOnly) {
    open(nullptr);
    DT_DATA_HNDL plain = leaf(1);
    owned_.push_back(plain);
    DT_DATA_HNDL longer = dt_data_create_without_template_f(kLeafKind, DT_DATA_HEADER_SIZE + 16, 0, 0);
    owned_.push_back(longer);
    const auto rows = rows_of(plain);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().second, "memory_only_header");
    EXPECT_EQ(rows.back().second, "real_selection_end") << "the header's last field ends the list";
    // Both records have the same kind and differ by 16 bytes in size. The comparison covers the
    // row numbers as well as the names.
    EXPECT_EQ(rows_of(longer), rows) << "bytes past the header are not shown";
}

TEST_F(DataBrowser, CopiesGoWithTheWindowThatMadeThem) {
    DT_DATA_HNDL root = directory({leaf(1), leaf(2)});
    open(root);
    // Taken after the window is open, so that the handles the browser itself needs do not count as
    // copies.
    const int32_t before = hm_live_handle_count();
    press(DTBW_ITEM_COPY);
    DT_DATA_HNDL copy = browser_->data_hndl_get_f();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root);
    EXPECT_EQ(element_rows().size(), 2u);
    // The first copy is the root by now, so this makes a copy of the copy. The browser has to keep
    // track of both until it closes.
    press(DTBW_ITEM_COPY);
    EXPECT_GT(hm_live_handle_count(), before);
    close();
    EXPECT_FALSE(hm_handle_valid(copy.number()));
    EXPECT_TRUE(dt_data_hndl_validate_f(root, nullptr)) << "the original stays";
}

TEST_F(DataBrowser, ASecondBrowserOpensOnTheRecordShownAndOKEndsIt) {
    DT_DATA_HNDL root = directory({leaf(1)});
    open(root);
    dttr_unit_scale = 3.0f; // as a dancer root would have it
    // The key is queued before the press because the nested browser runs until it is answered, and
    // the press does not return before that. The same holds for the two do_f calls below.
    return_key();           // OK in the nested browser
    press(DTBW_ITEM_OPEN_ANOTHER);
    EXPECT_TRUE(vw_view_window_obj_get_f(id_) == browser_);
    EXPECT_FLOAT_EQ(dttr_unit_scale, 3.0f) << "the nested browser's scale does not stay";
    return_key();
    // The result tells how the browser was ended: true for OK, false for escape.
    EXPECT_TRUE(dtbw_data_browser_window_class::do_f(root));
    escape_key();
    EXPECT_FALSE(dtbw_data_browser_window_class::do_f(root));
}

} // namespace
