/*
 * Exercises stance palettes, documents that keep poses as the keys of a pseudo dancer, where a
 * key's frame number is the stance's id. Poses are taken from a dancer in the dance document
 * through the same edit calls that cut and undo use, then read back by ordinal, by id or by name.
 * Other tests save a palette, inspect its bytes and open it again, including files with damaged or
 * foreign contents. A small window registry, kept in a global list, tells the code under test
 * which palette is open and in front.
 */
#include "dance/stance_palette.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/file_identifier.h"
#include "core/strings_by_number.h"
#include "core/window_registry_hooks.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dt_data/dt_sparse_array.h"
#include "dance_fixture.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "host/files/files.h"
#include "support/temporary_folder.h"

namespace {

// The palettes open in the fake window registry: one palette window per document, front first.
std::vector<int32_t> palette_windows;

// Searches from front to back, starting just behind the window given by after, or at the front
// when after is negative. A document or kind of -1 matches any. With windows {7, 9, 7}, looking
// for document 7 after window 0 gives window 2; no match gives -1.
int32_t window_find(int32_t document, int16_t kind, int32_t after, uint8_t, int16_t) {
    if (kind != VW_WINDOW_KIND_STANCE_PALETTE && kind != -1) return -1;
    for (size_t w = after < 0 ? 0 : size_t(after) + 1; w < palette_windows.size(); ++w)
        if (document == -1 || palette_windows[w] == document) return int32_t(w);
    return -1;
}
// A window is its index in the list, so anything outside the list belongs to no document and gives
// -1.
int32_t palette_window_document(int32_t window) {
    return window >= 0 && size_t(window) < palette_windows.size() ? palette_windows[size_t(window)] : -1;
}

// Adds an empty palette document, a folder for files and the window registry to the dance fixture.
// The helpers look everything up by document id on each call, so they follow whatever the document
// holds at that time.
class StancePalette : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        // Marks the fixture's skeleton as the human figure, which the palettes below use without
        // storing a copy.
        sk_skeleton_model_creator_set(human_, SK_MODEL_CREATOR_HUMAN);
        dnd_dance_document_initialize();
        // The list is global and outlives a single test, so windows left open by the previous one
        // are dropped here.
        palette_windows.clear();
        VWH_WINDOW_REGISTRY_HOOKS registry{};
        registry.find_layer_f = window_find;
        vwh_window_registry_hooks.install(registry);
        DC_DOCUMENT_HOOKS documents{};
        documents.window_document_id_get_f = palette_window_document;
        dc_document_hooks.install(documents);
        static int serial = 0;
        // The process id and a running number give each test its own folder, even when several
        // test processes run at once.
        folder_ = test_temporary_path("zv-stance-palette-") + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::filesystem::create_directories(folder_);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_STANCE_PALETTE, &palette_));
    }
    // Documents go first, while the hooks are still installed, and the base fixture last, since it
    // owns the dance document.
    void TearDown() override {
        // Tests open copies and make further palettes without closing them, so every document id
        // is swept. The dance document is left for the base fixture.
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (id != document_ && dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
        // The slot is set to null after the undo data is disposed of, so the document does not
        // keep a dead handle when it is closed later.
        if (DT_DATA_HNDL undo = dc_document_undo_data_get_f(document_)) dt_data_dispose(undo);
        dc_document_undo_data_set(document_, nullptr);
        vwh_window_registry_hooks.reset();
        dc_document_hooks.reset();
        dnd_dance_document_hooks.reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not stop the rest of the teardown.
        std::filesystem::remove_all(folder_, ec);
        DanceFixture::TearDown();
    }

    FM_FILE_IDENTIFIER_TYPE file(const std::string& name) const { return zv_file_identifier(folder_, name); }
    // Reads in binary mode so that no byte is translated. A file that cannot be opened gives an
    // empty vector, which the callers' size check turns into a failure.
    std::vector<unsigned char> bytes_of(const std::string& name) const {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    DT_DATA_HNDL palette() const { return dc_document_data_hndl_get_f(palette_); }
    // A plain pointer into the record: fetch it again after any call that may resize the record,
    // and do not store it.
    SN_STANCE_PALETTE_INFO_TYPE* info() const { return *sn_stance_palette_info_hndl_get_f(palette_); }
    // The pseudo dancer whose keys are the stances; body keys, names and the optional skeleton all
    // hang below it.
    DT_DATA_HNDL pseudo() const { return sn_stance_key_frames_hndl_get_f(palette_); }
    // Live stance ids in order.
    std::vector<int32_t> ids() const {
        // Ordinals run without gaps from 0, ids need not: after a cut the ordinals 0, 1, 2 can
        // stand for the ids 0, 1, 4.
        std::vector<int32_t> out;
        for (int32_t ordinal = 0; ordinal < sn_stance_count_get_f(palette()); ++ordinal)
            out.push_back(sn_stance_id_get_f(palette(), ordinal));
        return out;
    }
    // Adds the pose of the dancer at the frame as a stance (replace: over the selected one).
    void add(DT_DATA_HNDL dancer, int32_t frame, bool replace = false) {
        DT_DATA_HNDL selection = dn_dance_selection_create_f();
        // The end of a selection is exclusive, so frame to frame + 1 covers exactly one frame.
        ASSERT_FALSE(dn_dance_selection_set_e(selection, dr_dancer_id_get_f(dancer), frame, frame + 1));
        de_dance_edit_add_to_palette(document_, palette_, selection, replace);
        dn_dance_selection_dispose(selection);
        // Failure of the edit is read from the global error state. An ASSERT in a helper leaves
        // just the helper, so the calling test runs on after it.
        ASSERT_FALSE(em_error_occurred_f());
    }
    // The first joint's turn about y of the stance at an ordinal, in degrees.
    float stance_angle(int32_t ordinal) const {
        SJV_VALUES_HNDL pose = sn_stance_joints_values_get_f(palette(), ordinal);
        // No turn in degrees comes near -1000, so a missing pose fails any comparison with an
        // angle. A pose that is found belongs to the caller and is disposed of here.
        if (!pose) return -1000.0f;
        uq_quaternion q{};
        sjv_joint_orientation_get(pose, 0, &q);
        sjv_joints_values_dispose(pose);
        return y_degrees(q);
    }

    std::string folder_;
    int32_t palette_ = -1;
};

TEST_F(StancePalette, ANewPaletteHoldsTheDefaultsAndItsFirstStanceGetsIdZero) {
    EXPECT_EQ(info()->selected_stance, -1);
    EXPECT_EQ(info()->stance_width, 50);
    EXPECT_EQ(info()->stance_height, 50);
    EXPECT_EQ(info()->stance_view, 0);
    EXPECT_EQ(info()->show_names, 0);
    EXPECT_EQ(sn_stance_drawing_style_get_f(sn_stance_palette_info_hndl_get_f(palette_)), 2);
    EXPECT_EQ(sn_stance_count_get_f(palette()), 0);
    EXPECT_EQ(sn_stance_last_body_id_get_f(palette_), 0);
    // The human figure is used without being stored; its keys hold one rotation per joint.
    EXPECT_FALSE(dt_data_field_hndl_get_f(pseudo(), DT_DATA_KIND_SKELETON));
    EXPECT_EQ(sn_stance_skeleton_get_f(palette()), human_);
    EXPECT_EQ(dt_data_element_size_get_f(dt_data_field_hndl_get_f(pseudo(), DT_DATA_KIND_KEY_BODY_ANGLES)), 16 + 3 * 8);
    // With no stance selected there is no pose to hand out, and the answer is null.
    EXPECT_EQ(sn_stance_joints_values_get_from_document_f(palette_), nullptr);

    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 0, 30, 0, 0);
    add(dancer, 0);
    EXPECT_EQ(ids(), std::vector<int32_t>{0});
    // The value is one past the highest id in use, thus 0 for an empty palette and 1 once id 0
    // exists. It is the id the next added stance receives.
    EXPECT_EQ(sn_stance_last_body_id_get_f(palette_), 1);
}

TEST_F(StancePalette, AnOlderInfoRecordReadsStyleTwoAndGrowsAtTheFirstStyleChange) {
    SN_INFO_HNDL record = sn_stance_palette_info_hndl_get_f(palette_);
    // Cuts the record down to its earlier size of 96 bytes, which ends before the two bytes of the
    // drawing style. Reading the style must therefore go by the record's size and answer 2 without
    // touching the missing field.
    ASSERT_FALSE(dt_data_fixed_size_change_e(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), SN_INFO_SIZE_OLD));
    EXPECT_EQ((*record)->data_header.size, 96);
    EXPECT_EQ(sn_stance_drawing_style_get_f(record), 2);
    // Setting a style first makes room for the field, 96 + 2 = 98 bytes. Both the current and the
    // fixed size have to follow.
    ASSERT_FALSE(sn_stance_drawing_style_set_e(record, 8));
    EXPECT_EQ((*record)->data_header.size, 98);
    EXPECT_EQ((*record)->data_header.fixed_size, 98);
    EXPECT_EQ(sn_stance_drawing_style_get_f(record), 8);
    (*record)->drawing_style = 0; // a stored 0 is the default too
    EXPECT_EQ(sn_stance_drawing_style_get_f(record), 2);
}

TEST_F(StancePalette, TheRecordTreeRoundTripsBigEndianThroughAPaletteFile) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 2, 45, -20, 10);
    add(dancer, 2);
    // The 0 is the stance's id and the 5 the undo stamp under which the name is recorded.
    ASSERT_FALSE(sn_stance_name_set_e(palette(), 0, "Arabesque", 5));
    info()->stance_width = info()->stance_height = 35;
    info()->show_names = 1;
    FM_FILE_IDENTIFIER_TYPE id = file("Poses.zvp");
    ASSERT_FALSE(dc_document_save_as_file_e(palette_, &id));
    const std::vector<unsigned char> bytes = bytes_of("Poses.zvp");
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 1); // document kind 1, big-endian
    // The info's own fields: selected -1, 35 x 35, view 0, names shown.
    const unsigned char fields[] = {0xFF, 0xFF, 0x00, 35, 0x00, 35, 0x00, 0x01};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(fields), std::end(fields)), bytes.end());
    const char name[] = "Arabesque";
    // Nine letters are compared, without the terminating zero.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), name, name + 9), bytes.end());

    // The file is read into a second document, so the values below come from the file and not from
    // the palette still open. TearDown closes it.
    const int32_t copy = dc_document_read_f(&id, FM_READ_ONLY);
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    EXPECT_EQ(dc_document_kind_get_f(copy), DC_KIND_STANCE_PALETTE);
    DT_DATA_HNDL read = dc_document_data_hndl_get_f(copy);
    EXPECT_EQ(sn_stance_count_get_f(read), 1);
    char text[SN_NAME_SIZE];
    EXPECT_STREQ(sn_stance_name_get_f(read, 0, text), "Arabesque");
    const SN_STANCE_PALETTE_INFO_TYPE* own = *sn_stance_palette_info_get_f(read);
    EXPECT_EQ(own->selected_stance, -1);
    EXPECT_EQ(own->stance_width, 35);
    EXPECT_EQ(own->show_names, 1);
    EXPECT_EQ(sn_stance_drawing_style_get_f(sn_stance_palette_info_get_f(read)), 2);
    // A key starts with 16 bytes of its own, followed by one rotation per joint; this reads the
    // first joint's rotation, whose turn about y was 45 degrees.
    EXPECT_NEAR(
        y_degrees(reinterpret_cast<const uq_quaternion*>(
            dt_data_element_index_ptr_get_f(
                dt_data_field_hndl_get_f(sn_stance_palette_key_frames_get_f(read), DT_DATA_KIND_KEY_BODY_ANGLES), 0) +
            16)[0]),
        45.0f, 0.1f);
}

// A palette file with a stance's key at frame -2^31 (or at any frame no dance holds) opens
// without it: posing between it and the next key once overflowed the interpolation.
TEST_F(StancePalette, KeysAtFramesNoDanceHoldsAreLeftOutWhenAPaletteOpens) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 2, 45, -20, 10);
    for (int stance = 0; stance < 3; ++stance) add(dancer, 2);
    DT_DATA_HNDL body =
        dt_data_field_hndl_get_f(sn_stance_palette_key_frames_get_f(palette()), DT_DATA_KIND_KEY_BODY_ANGLES);
    ASSERT_EQ(dt_data_element_count_get_f(body), 3);
    // Writes straight into the stored keys, as no edit would produce such frames. The frame is the
    // first field of a key, and the order stays ascending: -2^31, 1, the limit. The middle stance
    // alone should survive opening.
    for (const auto& [n, frame] : {std::pair{0, INT32_MIN}, std::pair{2, SDT_ID_LIMIT}})
        std::memcpy(dt_data_element_index_ptr_get_f(body, n), &frame, sizeof frame);
    FM_FILE_IDENTIFIER_TYPE id = file("Far.zvp");
    ASSERT_FALSE(dc_document_save_as_file_e(palette_, &id));
    const int32_t copy = dc_document_read_f(&id, FM_READ_ONLY);
    ASSERT_NE(copy, DC_NO_DOCUMENT);
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(copy);
    EXPECT_EQ(sn_stance_count_get_f(dc_document_data_hndl_get_f(copy)), 1);
    // Asks before, at and after the one remaining key, whose frame is 1, so a far key left in
    // place would take part in the interpolation.
    for (int32_t frame : {-5, 0, 1, 2}) {
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(pseudo, frame);
        EXPECT_TRUE(pose) << frame;
        sjv_joints_values_dispose(pose);
    }
    dc_document_dispose_f(copy, false);
}

TEST_F(StancePalette, AFileThatHoldsNoPaletteIsRefusedWithItsDamagedRecord) {
    // A dance's tree under the palette's document kind.
    FM_FILE_IDENTIFIER_TYPE id = file("Dance.zvp");
    // The palette's own tree is set aside and put back before the dance is disposed of, so the
    // document never refers to a disposed tree and TearDown closes the palette as usual.
    DT_DATA_HNDL own = dc_document_data_hndl_get_f(palette_);
    DT_DATA_HNDL dance = dn_dance_create_f(palette_);
    ASSERT_TRUE(dance);
    dc_document_data_hndl_set(palette_, dance);
    ASSERT_FALSE(dc_document_save_as_file_e(palette_, &id));
    dc_document_data_hndl_set(palette_, own);
    dt_data_dispose(dance);
    EXPECT_EQ(dc_document_read_f(&id, FM_READ_ONLY), DC_NO_DOCUMENT);
    char message[256] = {};
    em_error_message_get(message, sizeof message);
    // The message has to name the record that was rejected, not merely report that opening failed.
    EXPECT_NE(std::string(message).find("kind 5"), std::string::npos) << message;
    // The error state is global; clearing it keeps this expected failure from being seen by later
    // checks.
    em_error_reset();
}

TEST_F(StancePalette, AddingPutsThePoseAfterTheLastStanceAndReplacingOverTheSelectedOneEachOneUndoStep) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 4, 10, 0, 0);
    body_key(dancer, 8, 50, 0, 0);
    add(dancer, 4);
    // Frame 6 lies halfway between the keys at 4 and 8, so the turn is halfway between 10 and 50
    // degrees, which is 30.
    add(dancer, 6); // between the keys: the interpolated pose
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1}));
    EXPECT_NEAR(stance_angle(0), 10.0f, 0.2f);
    EXPECT_NEAR(stance_angle(1), 30.0f, 0.5f);

    // Replacing needs an open palette window and a selected stance.
    info()->selected_stance = 0;
    // A stance is selected but no palette window is open, so this call must change nothing and
    // report no error.
    add(dancer, 8, true);
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1})) << "no palette window: nothing replaced";
    palette_windows = {palette_};
    add(dancer, 8, true);
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1}));
    EXPECT_NEAR(stance_angle(0), 50.0f, 0.2f);
    EXPECT_EQ(dc_document_undo_state_get_f(palette_), DC_UNDO_CAN_UNDO);
    // Undo is called on the palette, not on the dance: replacing a stance is a step in the
    // palette's own history. One call brings back the 10 degrees.
    ASSERT_FALSE(de_dance_edit_undo(palette_));
    EXPECT_NEAR(stance_angle(0), 10.0f, 0.2f);

    // A selection that points at no stance makes replacing do nothing; it must not fall back to
    // appending.
    info()->selected_stance = 5; // not a stance
    add(dancer, 8, true);
    EXPECT_NEAR(stance_angle(0), 10.0f, 0.2f);
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1}));
}

TEST_F(StancePalette, AfterACutIdsAndOrdinalsDiffer) {
    // Stances at ids 0, 1, 2 and 5 (a stance edit window puts them at any frame), named.
    const int32_t before[] = {0, 1, 2, 5};
    const char* labels[] = {"zero", "ten", "twenty", "thirty"};
    for (int i = 0; i < 4; ++i) {
        // Turns of 0, 10, 20 and 30 degrees identify the stances by pose, as the labels do by
        // name, so both can be followed through the cut.
        body_key(pseudo(), before[i], 10.0f * float(i), 0, 0);
        ASSERT_FALSE(sn_stance_name_set_e(palette(), before[i], labels[i], 1));
    }
    ky_key_frame_deletion_commit(pseudo(), 0x7fffffff);
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1, 2, 5}));

    // Cutting frame 1 in the palette moves the later ids down by one.
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    // The palette's stances are selected like frames of a dancer, under the pseudo dancer's id; 1
    // to 2 takes in frame 1 alone.
    ASSERT_FALSE(dn_dance_selection_set_e(selection, dt_data_id_get_f(pseudo()), 1, 2));
    DT_DATA_HNDL clipboard = de_dance_edit_cut_f(palette_, selection, nullptr);
    ASSERT_TRUE(clipboard);
    // The cut hands its clipboard to the caller, who has to dispose of it.
    dt_data_dispose(clipboard);
    dn_dance_selection_dispose(selection);
    // Id 1 is gone, 2 has become 1 and 5 has become 4. The gap between the last two stays.
    EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1, 4}));
    // Ordinals for poses and the grid, ids for names.
    EXPECT_NEAR(stance_angle(2), 30.0f, 0.2f);
    // Ordinal 2 is now id 4, formerly id 5. Its name moved along with it, while the cut stance's
    // name can no longer be found.
    EXPECT_EQ(sn_stance_id_get_f(palette(), 2), 4);
    EXPECT_EQ(sn_stance_name_search_f(palette(), "THIRTY"), 4);
    EXPECT_EQ(sn_stance_name_search_f(palette(), "Twenty"), 1);
    EXPECT_EQ(sn_stance_name_search_f(palette(), "ten"), -1);
    EXPECT_EQ(sn_stance_last_body_id_get_f(palette_), 5);
    EXPECT_EQ(sn_stance_id_get_f(palette(), 3), -1);
}

TEST_F(StancePalette, NamesKeepThirtyNineCharactersAndAreFoundIgnoringCase) {
    char name[SN_NAME_SIZE];
    // The buffer is filled with junk so that the test can tell whether an unknown name is written
    // out as an empty string as well as answered with null.
    std::memset(name, 0xde, sizeof name);
    EXPECT_EQ(sn_stance_name_get_f(palette(), 3, name), nullptr);
    EXPECT_STREQ(name, "");
    const std::string long_name(60, 'x');
    // The palette has no stances here: names are stored by id and do not need a key at that id. Of
    // the 60 characters 39 are kept, followed by the terminating zero.
    ASSERT_FALSE(sn_stance_name_set_e(palette(), 3, long_name.c_str(), 7));
    EXPECT_STREQ(sn_stance_name_get_f(palette(), 3, name), std::string(39, 'x').c_str());
    // A short text is read only to its end: a name set from a 4-byte buffer.
    const char shrug[4] = {'P', 'l', 'i', 0};
    ASSERT_FALSE(sn_stance_name_set_e(palette(), 4, shrug, 8));
    EXPECT_STREQ(sn_stance_name_get_f(palette(), 4, name), "Pli");
    EXPECT_EQ(sn_stance_name_search_f(palette(), "pLI"), 4);
    // The search compares whole names, so a longer text that merely begins with a stored name does
    // not match.
    EXPECT_EQ(sn_stance_name_search_f(palette(), "Plie"), -1);
    // Undoing the stamp brings the earlier state back.
    dt_data_undo(dt_data_field_hndl_get_f(pseudo(), DT_DATA_KIND_STANCE_NAME_ARRAY), 8);
    EXPECT_EQ(sn_stance_name_search_f(palette(), "pli"), -1);
}

TEST_F(StancePalette, APaletteFromADancerStoresOnlyAFigureOfItsOwn) {
    DT_DATA_HNDL human_dancer = add_dancer();
    const int32_t from_human = sn_stance_create_from_dancer_f(human_dancer);
    ASSERT_NE(from_human, -1);
    EXPECT_FALSE(dt_data_field_hndl_get_f(sn_stance_key_frames_hndl_get_f(from_human), DT_DATA_KIND_SKELETON));

    // A second figure with five joints and an extra record of its own, so that the copy stored in
    // the palette can be told from both this skeleton and the human one.
    SK_SKELETON_HNDL own = sk_skeleton_unlinked_create_f(5);
    ASSERT_TRUE(own);
    DT_DATA_HNDL attributes = dt_data_directory_create_f(fourcc("JATA"));
    ASSERT_FALSE(dt_data_element_hndl_insert_e(own, attributes, -1));
    DT_DATA_HNDL other = dn_dancer_add_f(document_, own);
    ASSERT_TRUE(other);
    const int32_t from_other = sn_stance_create_from_dancer_f(other);
    ASSERT_NE(from_other, -1);
    DT_DATA_HNDL stored = dt_data_field_hndl_get_f(sn_stance_key_frames_hndl_get_f(from_other), DT_DATA_KIND_SKELETON);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored, own) << "a copy, not the dancer's own";
    EXPECT_FALSE(dt_data_field_hndl_get_f(stored, fourcc("JATA")));
    // The key size follows the figure: 16 bytes and five rotations of 8 bytes make 56, against 40
    // for the three joints of the human one.
    EXPECT_EQ(dt_data_element_size_get_f(
                  dt_data_field_hndl_get_f(sn_stance_key_frames_hndl_get_f(from_other), DT_DATA_KIND_KEY_BODY_ANGLES)),
              16 + 5 * 8);
    // The human skeleton's palettes draw in outline; the windows find palettes by skeleton.
    const int32_t outline = sn_stance_create_from_skeleton_f(human_);
    ASSERT_NE(outline, -1);
    EXPECT_EQ(sn_stance_drawing_style_get_f(sn_stance_palette_info_hndl_get_f(outline)), SN_STYLE_OUTLINE);
    // Palettes for this skeleton exist by now, but the search goes through open windows, and none
    // is open.
    EXPECT_EQ(sn_stance_skeleton_document_find_f(human_), -1);
    palette_windows = {from_other, from_human};
    // The window in front shows another skeleton and is passed over, so the search has to compare
    // skeletons and not simply take the first palette.
    EXPECT_EQ(sn_stance_skeleton_document_find_f(human_), from_human);
    EXPECT_EQ(sn_stance_skeleton_document_find_f(dr_dancer_skeleton_get_f(other)), from_other);
}

TEST_F(StancePalette, TheSelectionCoversTheSelectedStanceOfThePseudoDancer) {
    DT_DATA_HNDL dancer = add_dancer();
    // Adding the same pose twice is not treated as a duplicate; it makes two stances, with ids 0
    // and 1.
    add(dancer, 0);
    add(dancer, 0);
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    // No stance is selected yet, selected_stance being -1, and the selection then covers the first
    // stance, 0 to 1.
    sn_stance_selection_get(palette_, selection);
    int32_t start = -1, end = -1;
    EXPECT_TRUE(dn_dance_selection_get_f(selection, dt_data_id_get_f(pseudo()), &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
    info()->selected_stance = 1;
    // The same selection is filled again, and the range for stance 1 must replace the earlier one:
    // starting at 0 would mean that both were kept.
    sn_stance_selection_get(palette_, selection);
    EXPECT_TRUE(dn_dance_selection_get_f(selection, dt_data_id_get_f(pseudo()), &start, &end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
    dn_dance_selection_dispose(selection);
    // The selected stance's pose is the current stance while its palette window is in front.
    EXPECT_EQ(sn_current_stance_joints_values_get_f(), nullptr);
    // The selection was the same a moment ago; opening the window is what makes its pose the
    // current stance. The caller disposes of the pose returned.
    palette_windows = {palette_};
    SJV_VALUES_HNDL pose = sn_current_stance_joints_values_get_f();
    EXPECT_TRUE(pose);
    sjv_joints_values_dispose(pose);
    EXPECT_EQ(sn_stance_selected_body_id_get_f(palette_), 1);
}

} // namespace
