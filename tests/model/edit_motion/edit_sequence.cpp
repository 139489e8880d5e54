/*
 * Builds a dance, runs a sequence of chosen editing commands on it and reports the first broken
 * promise as text, or an empty text when there is none. After each step the dance is turned into a
 * list of record images, compared with the list from before, and usually undone and redone; at the
 * end it is saved and read back. Choices are drawn through choices_class, so the same seed or
 * bytes lead to the same draws. Some steps have one allocation fail on purpose and must then leave
 * the dance as it was. The save folder, the window's document and the optional command runner are
 * shared by the whole file, and edit_sequence_set_up has to run before a sequence does.
 */
#include "edit_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/pose_reference.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/geometry_edits.h"
#include "edit_motion/mirror.h"
#include "edit_motion/range_edit.h"
#include "edit_motion/thin.h"
#include "file/file_manager.h"
#include "host/files/files.h"
#include "paste_engine/paste_engine.h"
#include "paste_engine/paste_params.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_groups.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "snap/snap.h"
#include "snap/snap_records.h"

namespace edit_sequence {

// ---- Choices ----------------------------------------------------------------------------------

int32_t choices_class::between_f(int32_t low, int32_t high) {
    // Both ends can be drawn: between_f(0, 3) asks for a number below 4 and gives 0 to 3. An empty
    // or reversed range gives low without using up a choice.
    if (high <= low) return low;
    return low + static_cast<int32_t>(below_f(static_cast<uint32_t>(high - low) + 1));
}

// True once in n draws on average. A source that has run out answers 0, which makes this true.
bool choices_class::one_in_f(uint32_t n) { return below_f(n) == 0; }

float choices_class::real_f(float low, float high) {
    // Draws one of a thousand equal steps from low. The largest step is 999, so real_f(0, 360)
    // tops out at 359.64 and does not give 360.
    return low + (high - low) * static_cast<float>(below_f(1000)) / 1000.0f;
}

uint32_t seeded_choices_class::below_f(uint32_t bound) {
    // A bound of 0 or 1 leaves only one answer. It is given without advancing the engine, and the
    // remainder is not taken by zero.
    return bound <= 1 ? 0 : static_cast<uint32_t>(engine_() % bound);
}

uint32_t byte_choices_class::below_f(uint32_t bound) {
    if (bound <= 1) return 0;
    // Small bounds use up one byte, bounds to 65536 two and larger ones four, so an input of a
    // given length lasts for more choices.
    const size_t bytes = bound <= 0x100 ? 1 : bound <= 0x10000 ? 2 : 4;
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
        // The flag stops run before its next step. The step under way still finishes, with 0 for
        // each further choice that needs a byte.
        if (position_ >= size_) {
            exhausted_ = true;
            return 0;
        }
        // The first byte is the highest. Bytes 01 and 2c with a bound of 1000 make 300.
        value = value << 8 | data_[position_++];
    }
    return value % bound;
}

namespace {

// The window the range edits are given; it shows the dance being edited.
constexpr int32_t SEQUENCE_WINDOW = 7;
// Commands whose numbers the windows that record them own; none has an undo of its own.
constexpr int16_t COMMAND_TIMELINE_DRAG = 0;
constexpr int16_t COMMAND_SCRIPT_ROTATE = 0;

// The document that SEQUENCE_WINDOW shows, as the hook installed by edit_sequence_set_up reports
// it. dance_build sets it and dispose takes it back.
int32_t window_document = DC_NO_DOCUMENT;
std::string save_folder;
// While this is null the steps call the edits directly. Once set, a number of steps and all
// undoing go through it, and the steps that only windows offer join the choice. It is not owned
// here.
command_runner_class* command_runner = nullptr;

// ---- The file image -------------------------------------------------------------------------

// The dance's file image as one entry per record (its path and bytes), so a difference can be
// named. The undo bookkeeping the format carries (the element stamps, the actions and
// selections each ordered record remembers, elements kept deleted for undo, the older-format
// copies a save leaves) is set aside: undo restores what the user made, not how it got there.
struct image_entry {
    std::string path;
    std::string bytes;
    int32_t elements_at = -1; // where an ordered record's live elements begin in bytes
    int32_t element_size = 0; // and their size there
    // The element position and size are left out, as they only help to word a difference.
    bool operator==(const image_entry& other) const { return path == other.path && bytes == other.bytes; }
};
using image_type = std::vector<image_entry>;

std::string kind_text(int32_t kind) {
    // Kinds from 1 to 255 are shown as numbers. Others are shown as their four bytes, highest
    // first, so 0x534B454C reads 'SKEL'.
    if (kind > 0 && kind < 256) return std::to_string(kind);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((static_cast<uint32_t>(kind) >> shift) & 0xff);
    return "'" + text + "'";
}

template <class T>
void put(std::string& bytes, const T& value) {
    // Appends the value as it lies in memory. That is enough because images are compared only with
    // images made by the same process.
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Appends the record's image to `entry` (its bytes, and its children's where `into` says so),
// or, for a directory outside a figure, gives each child an entry of its own in `out`. A figure
// ('SKEL') is one entry with everything under it: edits never change one.
// `order` receives the first ordered record found whose live keys are not on distinct frames
// from 0 on in rising order (what opening a file would repair).
void record_image(DT_DATA_HNDL record, const std::string& path, bool root, image_type& out, image_entry* into,
                  std::string& order, bool stamps = true) {
    const char* base = *record.as<char>();
    // The header is copied out to a local structure, so reading its fields does not depend on how
    // the record is aligned.
    DT_DATA_SMALL_HEADER_TYPE h;
    std::memcpy(&h, base, sizeof h);
    // Such a record stays out of files, and everything below it is left out with it.
    if (h.memory_only_header.memory_only) return;
    if (h.kind == DT_DATA_KIND_KEY_SHORT_LOCATIONS || h.kind == DT_DATA_KIND_KEY_SHORT_HEIGHTS) return;
    // A figure's table of where each joint's named range starts is made when first asked for
    // (a figure editor asks), from the ranges the figure holds.
    if (h.kind == SJR_DATA_KIND_START_JOINT_TABLE) return;
    image_entry own;
    // Inside a figure the bytes go to the entry of the figure itself, and no entry is made for the
    // child. Elsewhere the record fills an entry of its own, which is added to the image further
    // down.
    image_entry& entry = into ? *into : own;
    // A path grows by one "/kind#id" part per level. The root's id is written as 0 here and in the
    // bytes, so it cannot make two documents differ.
    if (!into) entry.path = path + "/" + kind_text(h.kind) + "#" + std::to_string(root ? 0 : h.id);
    std::string& bytes = entry.bytes;
    put(bytes, h.version);
    put(bytes, h.data_header_size);
    put(bytes, h.locked_count);
    put(bytes, h.element_kind);
    put(bytes, h.kind);
    put(bytes, root ? 0 : h.id);
    put(bytes, h.element_size);
    if (stamps && h.data_header_size == DT_DATA_HEADER_SIZE) bytes.append(base + 44, 4); // the header's own stamp
    // The elements of an ordered record begin with a header holding id, user data and stamps, so
    // anything under 16 bytes cannot be one and is taken as plain data.
    const bool ordered = h.element_kind == DT_ELEMENT_KIND_ORDERED_UNDOABLE && h.element_size >= 16;
    // An ordered record's fixed part is its last action: the stamp and the selections around it.
    if (h.fixed_size > h.data_header_size && (stamps || !ordered))
        bytes.append(base + h.data_header_size, h.fixed_size - h.data_header_size);
    // The dance's length grows to cover its keys after a step and is not taken back by undo.
    if (h.kind == DT_DATA_KIND_DANCE_INFO && h.fixed_size >= DT_DATA_HEADER_SIZE + 4)
        bytes.replace(bytes.size() - (h.fixed_size - DT_DATA_HEADER_SIZE), 4, 4, '\0');
    const char* elements = base + h.fixed_size;
    // The elements of a directory are four-byte handle numbers. They are followed and not written,
    // since the numbers themselves say nothing about the content. A zero marks a slot without a
    // record and is skipped.
    if (h.element_kind == DT_ELEMENT_KIND_DATA_HNDL && h.element_size == 4) {
        std::vector<uint32_t> children(static_cast<size_t>(h.element_count));
        if (!children.empty()) std::memcpy(children.data(), elements, children.size() * 4);
        const bool figure = into || h.kind == DT_DATA_KIND_SKELETON;
        // The path is copied before the entry is moved into the image, because the children still
        // need it.
        const std::string path_here = entry.path;
        const size_t at = out.size();
        // The parent goes in ahead of its children, so two images line up record by record. The
        // pointer into the list taken next stays valid, because the children of a figure add no
        // entries and the list does not grow while it is used.
        if (!into) out.push_back(std::move(own));
        image_entry* inside = figure ? (into ? into : &out[at]) : nullptr;
        for (uint32_t number : children)
            if (number) record_image(DT_DATA_HNDL(number), path_here, false, out, inside, order, stamps);
        return;
    }
    if (!ordered) {
        // Plain records are compared whole, with all their elements.
        bytes.append(elements, static_cast<size_t>(h.element_count) * h.element_size);
    } else {
        if (!into) {
            // Remembers where the live elements start, so image_difference can turn a byte offset
            // into a key. Inside a figure several records share one entry, and a single start
            // would not describe them.
            entry.elements_at = static_cast<int32_t>(bytes.size());
            entry.element_size = h.element_size - 8; // the id and user data stay, the stamps go
        }
        // Starting at -1 makes frame 0 the lowest one accepted.
        int32_t last = -1;
        for (int32_t n = 0; n < h.element_count; ++n) {
            const char* element = elements + static_cast<ptrdiff_t>(n) * h.element_size;
            DT_ELEMENT_HEADER_TYPE e;
            std::memcpy(&e, element, sizeof e);
            // Elements kept as deleted for undo, and those with id -1, are not part of what the
            // user sees. They are left out of the image and of the order check.
            if (e.deleted_stamp != 0 || e.id == -1) continue;
            // An equal frame is reported as well as a lower one. Keys at 4, 9 and 9 give "a live
            // key at frame 9 after one at 9". Only the first finding is kept.
            if (e.id <= last && order.empty())
                order = entry.path + ": a live key at frame " + std::to_string(e.id) + " after one at " +
                        std::to_string(last);
            last = e.id;
            // Keeps the first 8 bytes, the id and user data, then what follows the header. The
            // stamps between them are dropped, as undo and redo may change them without changing
            // the key.
            bytes.append(element, 8);
            bytes.append(element + sizeof e, h.element_size - sizeof e);
        }
    }
    if (!into) out.push_back(std::move(own));
}

// The image; `order` (optional) receives what is out of order in it. Without `stamps` the
// records' last actions (their stamps, an ordered record's selections around it) are set aside
// too: a file keeps them.
image_type image_get(int32_t document, std::string* order = nullptr, bool stamps = true) {
    // A document without data gives an empty image. The order text is overwritten in any case, so
    // an empty one means that the keys are in order.
    image_type out;
    std::string found;
    if (DT_DATA_HNDL root = dc_document_data_hndl_get_f(document))
        record_image(root, "", true, out, nullptr, found, stamps);
    if (order) *order = found;
    return out;
}

// The hexadecimal of up to 12 bytes from `at`.
std::string hex_window(const std::string& bytes, size_t at) {
    std::string hex;
    char digits[4];
    for (size_t j = at; j < bytes.size() && j < at + 12; ++j) {
        // Without the cast a byte of 0x80 or more would be widened as a negative number where char
        // is signed, and would no longer print as two digits.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[j]));
        hex += digits;
    }
    return hex;
}

// Where two images first differ, in words.
std::string image_difference(const image_type& expected, const image_type& actual) {
    // Walks both images in step and stops at the first entry that differs. A different path at the
    // same place means that a record was added, lost or moved there, so the bytes are not
    // compared.
    const size_t n = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i) {
        const image_entry& e = expected[i];
        const image_entry& a = actual[i];
        if (e.path != a.path) return "record " + std::to_string(i) + ": expected " + e.path + ", found " + a.path;
        if (e.bytes == a.bytes) continue;
        // Ends at the first unequal byte, or at the end of the shorter text when one is the
        // beginning of the other.
        size_t k = 0;
        while (k < e.bytes.size() && k < a.bytes.size() && e.bytes[k] == a.bytes[k]) ++k;
        std::string where = "offset " + std::to_string(k);
        if (e.elements_at >= 0 && k >= static_cast<size_t>(e.elements_at) && e.element_size > 0) {
            // With elements from offset 40 and 24 bytes each, a difference at offset 70 lies in
            // element 1, which starts at 64, and is reported as its byte 6.
            const size_t element = (k - e.elements_at) / e.element_size;
            const size_t start = e.elements_at + element * e.element_size;
            // Each live element begins with its frame number. A side that ends before this element
            // keeps -1 in the message.
            int32_t id_expected = -1, id_found = -1;
            if (start + 4 <= e.bytes.size()) std::memcpy(&id_expected, e.bytes.data() + start, 4);
            if (start + 4 <= a.bytes.size()) std::memcpy(&id_found, a.bytes.data() + start, 4);
            where = "live key " + std::to_string(element) + " (frame " + std::to_string(id_expected) +
                    ", found frame " + std::to_string(id_found) + "), byte " + std::to_string(k - start);
        }
        return e.path + ": " + where + " differs (lengths " + std::to_string(e.bytes.size()) + ", " +
               std::to_string(a.bytes.size()) + "; expected " + hex_window(e.bytes, k) + ", found " +
               hex_window(a.bytes, k) + ")";
    }
    // All shared entries are equal here, so the first entry beyond the shorter image names what is
    // missing or extra.
    if (expected.size() != actual.size())
        return expected.size() > actual.size() ? "missing from " + expected[n].path : "extra from " + actual[n].path;
    return "";
}

// ---- The sequence ---------------------------------------------------------------------------

// What a step's command promises about undo.
enum step_kind {
    STEP_UNDOABLE,    // a completed step can be undone and redone
    STEP_CLEARS_UNDO, // the command leaves nothing to undo (deleting a dancer)
};

struct figure_choice {
    int16_t which; // 0 the human figure, 1 the female figure, 2 a figure of its own with a joint map
};

// Holds one run: the edited dance, a second dance to take material from, the last cut and the
// temporaries of the current step. run builds both dances, calls step_check for each step and ends
// with save_check. The destructor releases everything even when a run stops early. The choices are
// held by reference and have to outlive the object.
class sequence_class {
public:
    sequence_class(choices_class& choices, std::vector<std::string>* log) : c_(choices), log_(log) {}
    ~sequence_class() { dispose(); }
    std::string run(int32_t steps);

private:
    // Building.
    bool dance_build();
    SK_SKELETON_HNDL figure_make(int16_t which);
    DT_DATA_HNDL dancer_add(int32_t document, int16_t which);
    DT_DATA_HNDL dancer_add_keyed(int32_t document, int16_t which);
    void dancer_keys_make(DT_DATA_HNDL dancer);
    void pose_randomise(SJV_VALUES_HNDL pose, float spread);
    SNP_SNAP_INFO_TYPE snap_record_make(DT_DATA_HNDL dancer, int32_t document);

    // Parameters.
    int32_t length() const { return std::max<int32_t>(dn_dance_number_of_frames_get_f(document_), 2); }
    int32_t dancers() const { return dn_dancer_count_get_f(document_); }
    DT_DATA_HNDL selection_make(int32_t document, bool may_be_empty, int32_t most = 99);
    DT_DATA_HNDL active_make();
    JTS_SELECTION_HNDL joints_make(SK_SKELETON_HNDL skeleton);
    DT_DATA_HNDL paste_params_make();
    DT_DATA_HNDL mirror_settings_make();
    std::string selection_text(DT_DATA_HNDL selection);
    std::string active_text(DT_DATA_HNDL active);
    DT_DATA_HNDL first_selected(DT_DATA_HNDL selection, int32_t* start, int32_t* end);

    // The allocation made to fail in this step (0 none); armed where the command begins.
    void arm() { hm_allocation_fail_after(fail_at_); }
    // A timeline drag as the time view makes one: armed, the keys it moves (`undoable`) made
    // undoable, then `edit` under the drag's command.
    template <class Edit>
    step_kind timeline_drag(DT_DATA_HNDL undoable, DT_DATA_HNDL active, Edit edit) {
        // Arming comes first, so storing the keys for undo can fail too, and not just the edit.
        arm();
        // When the keys cannot be made undoable, the edit is not run and no command is recorded.
        // The pending error tells step_check that the step failed, so the returned kind is the
        // same on both ways out.
        if (!de_dance_selection_undoable_make_e(document_, undoable, active)) {
            edit();
            dc_document_command_set(document_, COMMAND_TIMELINE_DRAG);
        }
        return STEP_UNDOABLE;
    }

    // Steps: each describes itself in text_ and answers what it promises.
    step_kind clear_step();
    step_kind cut_step();
    step_kind insert_step();
    step_kind key_frame_step();
    step_kind retrograde_step();
    step_kind mirror_step();
    step_kind thin_step();
    step_kind time_scale_step();
    step_kind key_move_step();
    step_kind frame_rate_step();
    step_kind paste_step();
    step_kind snap_step();
    step_kind dancer_add_step();
    step_kind dancer_import_step();
    step_kind dancer_delete_step();
    step_kind rotate_step();
    step_kind height_step();
    step_kind assume_step();
    step_kind range_edit_step();
    step_kind attributes_step();
    step_kind joint_colours_step();
    step_kind stage_drag_step();
    step_kind skeleton_edit_step();
    step_kind parts_replace_step();
    step_kind walk_step();

    std::string step_check(int32_t index);
    // Undo, or Redo, as the user chooses it; the error state.
    bool undo_e();
    std::string undo_check(const image_type& before, const image_type& after, const char* what);
    std::string poses_check(const std::string& what);
    std::string save_check();
    // The preparation of a command changed the dance (before the step proper).
    void before_refresh();
    void dispose();

    choices_class& c_;
    std::vector<std::string>* log_;
    int32_t document_ = DC_NO_DOCUMENT;
    int32_t library_ = DC_NO_DOCUMENT; // a second dance to paste from
    DT_DATA_HNDL clipboard_ = nullptr; // the last cut
    // Records, joint selections and poses that a step makes are put on these three lists the
    // moment they exist. A step can therefore return from anywhere; run empties the lists after
    // each step.
    std::vector<DT_DATA_HNDL> disposables_;
    std::vector<JTS_SELECTION_HNDL> joint_selections_;
    std::vector<SJV_VALUES_HNDL> poses_;
    std::ostringstream text_;
    // Chosen by step_check before each step. Steps that call the edits themselves use it through
    // arm, the others hand it to the command runner.
    int32_t fail_at_ = 0;
    // The last completed step, while it is still the one Undo reaches.
    image_type current_; // the dance as the next step finds it
    // True while last_before_ and last_after_ describe the step that Undo would take back. When a
    // later step does nothing, that pair is used to check that the earlier one can still be
    // undone.
    bool last_valid_ = false;
    image_type last_before_;
    image_type last_after_;
};

// ---- Building ----

SK_SKELETON_HNDL sequence_class::figure_make(int16_t which) {
    // Only choice 2 gets a figure here. For choice 0 the null result goes on to dn_dancer_add_f,
    // which then uses the human figure.
    SK_SKELETON_HNDL female = which == 2 ? hms_human_skeleton_get_by_name_f("Female") : nullptr;
    // A figure of another creator is kept in the dance with boxes for its parts, as the program
    // adds one from a file; each dancer has its own copy of the (shared) box figure.
    SK_SKELETON_HNDL boxes = female ? sk_skeleton_bounding_box_duplicate_f(female) : nullptr;
    SK_SKELETON_HNDL figure = boxes ? dt_data_duplicate_f(boxes) : nullptr;
    // The duplicate is all that is needed from here on, so the box figure is released before the
    // result is tested, and the early return leaves nothing behind.
    dt_data_dispose(boxes);
    if (!figure) return nullptr;
    // A figure of its own: longer legs and shorter arms, reached from the built-in figures by
    // the joint map guessed from the joint names.
    sk_skeleton_model_creator_set(figure, fourcc("ESEQ"));
    for (int16_t j = 0; j < skj_joint_count_get_f(figure); ++j) {
        coord3 offset{};
        skj_joint_offset_get_e(figure, j, &offset);
        // Joints from 37 on get offsets a fifth longer, joints 10 to 19 a tenth shorter, and the
        // rest keep theirs. One factor applies to all three coordinates, so each offset keeps its
        // direction.
        const float factor = j >= 37 ? 1.2f : j >= 10 && j < 20 ? 0.9f : 1.0f;
        offset.x *= factor;
        offset.y *= factor;
        offset.z *= factor;
        skj_joint_offset_set_e(figure, j, &offset);
    }
    return figure;
}

// A dancer of the human figure (0), of the built-in female figure by its file (1) or of a
// figure of its own (2); null on failure.
DT_DATA_HNDL sequence_class::dancer_add(int32_t document, int16_t which) {
    if (which == 1) return dn_dancer_add_by_name_f(document, "Female");
    return dn_dancer_add_f(document, figure_make(which));
}

void sequence_class::pose_randomise(SJV_VALUES_HNDL pose, float spread) {
    // About one joint in three gets a new turn around a single axis, at most spread radians either
    // way. The turn replaces the old orientation and the other joints keep theirs, so a pose used
    // again for the next key changes only in part.
    const int16_t count = sjv_joints_values_orientation_count_get_f(pose);
    for (int16_t j = 0; j < count; ++j) {
        if (!c_.one_in_f(3)) continue;
        uq_quaternion q{};
        const float radians = c_.real_f(-spread, spread);
        switch (c_.below_f(3)) {
        case 0: uq_rotatex(&q, radians); break;
        case 1: uq_rotatey(&q, radians); break;
        default: uq_rotatez(&q, radians); break;
        }
        sjv_joint_orientation_set(pose, j, &q);
    }
}

SNP_SNAP_INFO_TYPE sequence_class::snap_record_make(DT_DATA_HNDL dancer, int32_t document) {
    SNP_SNAP_INFO_TYPE record;
    snp_snap_info_initialize(&record);
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    const int16_t joints = skeleton ? skj_joint_count_get_f(skeleton) : 0;
    // One record in six names no joint, with -1. Holding the upper end at 0 or more keeps the
    // range valid when there is no skeleton to count joints in.
    record.joint_id = c_.one_in_f(6) ? -1 : static_cast<int16_t>(c_.between_f(0, std::max(joints - 1, 0)));
    record.snap_location_y = c_.one_in_f(3);
    record.adjust_following_location_x = !c_.one_in_f(4);
    record.adjust_following_location_z = record.adjust_following_location_x;
    record.keyframes_only = c_.one_in_f(3);
    record.offset = {c_.real_f(-0.1f, 0.1f), c_.real_f(-0.1f, 0.1f), c_.real_f(-0.1f, 0.1f)};
    // An anchor needs a second dancer in the document. The one drawn may still turn out to be the
    // dancer itself.
    if (c_.one_in_f(4) && dn_dancer_count_get_f(document) > 1) {
        record.anchor_figure_id = c_.between_f(0, dn_dancer_count_get_f(document) - 1);
        record.anchor_joint_id = static_cast<int16_t>(c_.between_f(0, std::max(joints - 1, 0)));
        record.snap_rotate_y = c_.one_in_f(3);
    }
    return record;
}

void sequence_class::dancer_keys_make(DT_DATA_HNDL dancer) {
    // The length comes from document_, so a caller that fills a dancer of another document has to
    // switch document_ first, as dancer_add_keyed does.
    const int32_t frames = dn_dance_number_of_frames_get_f(document_);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
    if (!pose) return;
    // Each kind of key gets its own random start and spacing, so a frame often has a key of one
    // kind and none of another. The spacing is at least 1, so the frames rise and the loop ends.
    for (int32_t f = c_.between_f(0, 3); f < frames; f += c_.between_f(1, 9)) {
        pose_randomise(pose, 1.2f);
        ky_key_frame_assume_e(dancer, f, 1, pose, nullptr, nullptr);
    }
    sjv_joints_values_dispose(pose);
    for (int32_t f = c_.between_f(0, 5); f < frames; f += c_.between_f(2, 12))
        drf_dancer_frame_location_set(dancer, f, c_.real_f(-3, 3), c_.real_f(-3, 3), 1);
    for (int32_t f = c_.between_f(0, 10); f < frames; f += c_.between_f(3, 20))
        drf_dancer_frame_altitude_set(dancer, f, c_.real_f(0, 0.5f), 1);
    for (int32_t f = c_.between_f(0, 8); f < frames; f += c_.between_f(2, 15))
        drf_dancer_frame_turn_set(dancer, f, c_.real_f(0, 360), 1);
    for (int32_t f = c_.between_f(0, 20); f < frames; f += c_.between_f(5, 30)) {
        char text[32];
        // The text takes at most 16 characters with the longest possible frame number, so it fits
        // the buffer.
        std::snprintf(text, sizeof text, "note %d", static_cast<int>(f));
        drf_dancer_frame_note_set_e(dancer, f, text, static_cast<int32_t>(c_.below_f(3)), 1);
    }
    if (c_.one_in_f(2)) {
        for (int32_t f = c_.between_f(0, 10); f < frames; f += c_.between_f(1, 10)) {
            const SNP_SNAP_INFO_TYPE record = snap_record_make(dancer, document_);
            snp_snap_info_set_f(dancer, f, &record, 1);
        }
    }
    dr_dancer_pin_to_floor_set(dancer, c_.one_in_f(2));
    dr_dancer_joint_angles_interp_mode_set(dancer, static_cast<char>(c_.one_in_f(6) ? 3 : c_.below_f(3)));
    if (c_.one_in_f(2)) dr_dancer_height_set(dancer, c_.real_f(1.4f, 2.0f));
    // Commits the history under the highest stamp, so the keys made here count as the dancer's
    // starting state and not as something to undo.
    ky_key_frame_deletion_commit(dancer, 0x7fffffff);
}

DT_DATA_HNDL sequence_class::dancer_add_keyed(int32_t document, int16_t which) {
    // dancer_keys_make reads the dance length and the anchor dancers from document_. It is pointed
    // at the wanted document for the call and put back afterwards, also when no dancer was added.
    const int32_t saved = document_;
    document_ = document;
    DT_DATA_HNDL dancer = dancer_add(document, which);
    if (dancer) dancer_keys_make(dancer);
    document_ = saved;
    return dancer;
}

bool sequence_class::dance_build() {
    // A document created before a failure stays in its member, and dispose releases it later.
    for (int32_t* d : {&document_, &library_}) {
        if (dc_document_create_e(DC_KIND_DANCE, d)) return false;
    }
    // Only the edited dance is shown by the window; the second one merely supplies dancers, keys
    // and poses.
    window_document = document_;
    dn_dance_number_of_frames_set(document_, c_.between_f(24, 72));
    dn_dance_number_of_frames_set(library_, c_.between_f(16, 48));
    if (c_.one_in_f(3)) dn_dance_frame_rate_set(document_, c_.one_in_f(2) ? 360 : 90);
    dn_dance_frame_rate_set(library_, c_.one_in_f(2) ? 180 : 360);
    const int32_t count = c_.between_f(2, 4);
    for (int32_t i = 0; i < count; ++i)
        if (!dancer_add_keyed(document_, static_cast<int16_t>(c_.below_f(3)))) return false;
    for (int32_t i = c_.between_f(1, 2); i > 0; --i)
        if (!dancer_add_keyed(library_, static_cast<int16_t>(c_.below_f(3)))) return false;
    // The keys are all in place by now, so the length can be brought up to date with them before
    // the first image is taken.
    dn_dance_number_of_frames_update_f(document_);
    if (em_error_occurred_f()) return false;
    // A dance as it opens: no undo, its history committed.
    dc_document_undo_clear(document_);
    return true;
}

// ---- Parameters ----

DT_DATA_HNDL sequence_class::selection_make(int32_t document, bool may_be_empty, int32_t most) {
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    if (!selection) return nullptr;
    // From here run or dispose releases the selection. Callers must not dispose it.
    disposables_.push_back(selection);
    const int32_t count = dn_dancer_count_get_f(document);
    const int32_t frames = std::max<int32_t>(dn_dance_number_of_frames_get_f(document), 2);
    int32_t taken = 0;
    for (int32_t i = 0; i < count && taken < most; ++i) {
        // Each dancer is taken with an even chance. If none was taken by the last one and the
        // selection may not be empty, the last is taken anyway. A dance without dancers still
        // gives an empty selection.
        if (!c_.one_in_f(2) && !(i == count - 1 && taken == 0 && !may_be_empty)) continue;
        const int32_t start = c_.between_f(0, frames - 1);
        // One range in five is a caret of size 0. Others may run past the end of the dance: with
        // 40 frames a start of 39 and a size of 20 give 39-59.
        const int32_t size = c_.one_in_f(5) ? 0 : c_.between_f(1, std::max(frames / 2, 1));
        dn_dance_selection_insert_e(selection, dr_dancer_id_get_f(dn_dancer_hndl_indexed_get_f(document, i)), start,
                                    start + size);
        ++taken;
    }
    return selection;
}

DT_DATA_HNDL sequence_class::active_make() {
    // Null stands for all kinds of keys, which active_text prints as "all". Half of the calls
    // choose it.
    if (c_.one_in_f(2)) return nullptr;
    DT_DATA_HNDL active = ac_data_active_create_f();
    if (!active) return nullptr;
    disposables_.push_back(active);
    for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS,
                         int32_t(DT_DATA_KIND_KEY_TURNS), int32_t(DT_DATA_KIND_DANCER_NOTES), SNP_DATA_KIND_SNAP})
        ac_data_active_set_e(active, kind, c_.one_in_f(3) ? 0 : 1);
    return active;
}

JTS_SELECTION_HNDL sequence_class::joints_make(SK_SKELETON_HNDL skeleton) {
    JTS_SELECTION_HNDL joints = skeleton ? jts_joint_selection_create_f(skeleton) : nullptr;
    if (!joints) return nullptr;
    joint_selections_.push_back(joints);
    const int16_t count = skj_joint_count_get_f(skeleton);
    for (int16_t j = 0; j < count; ++j) jts_joint_selection_set(joints, j, c_.one_in_f(3));
    // A selection with no joint in it would make the edit do nothing, so one joint is then picked
    // by hand.
    if (!jts_joint_selected_any_get_f(joints))
        jts_joint_selection_set(joints, static_cast<int16_t>(c_.below_f(count)), true);
    return joints;
}

DT_DATA_HNDL sequence_class::paste_params_make() {
    DT_DATA_HNDL directory = create_paste_params_dir();
    if (!directory) return nullptr;
    disposables_.push_back(directory);
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    // The structure is filled with the stored defaults first, so fields that are not drawn below
    // keep valid values when it is written back.
    psp_paste_params_read_f(directory, &p);
    p.shape = !c_.one_in_f(6);
    p.location = !c_.one_in_f(4);
    p.altitude = !c_.one_in_f(4);
    p.facing = !c_.one_in_f(4);
    p.notes = !c_.one_in_f(4);
    p.facing_mode = static_cast<char>(c_.below_f(3));
    p.location_absolute = c_.one_in_f(2);
    p.adjust_timing = c_.one_in_f(2);
    p.adjust_clipboard = c_.one_in_f(2);
    p.scale_x_kind = static_cast<int16_t>(c_.below_f(3));
    p.scale_y_kind = static_cast<int16_t>(c_.below_f(3));
    // Both horizontal directions share kind and factor; only the height is scaled on its own.
    p.scale_z_kind = p.scale_x_kind;
    p.scale_x = p.scale_z = c_.real_f(0.5f, 2.0f);
    p.scale_y = c_.real_f(0.5f, 2.0f);
    // paste_step passes no joint selection to the paste, so the flag that asks for one stays off.
    p.selected_joints_only = 0;
    p.group_selection = PSP_GROUP_NONE;
    if (c_.one_in_f(4)) p.group_selection = static_cast<uint8_t>(c_.below_f(GRS_GROUP_ID_COUNT));
    p.don_t_comment = c_.one_in_f(2);
    psp_paste_params_write_f(directory, &p);
    if (DT_DATA_HNDL active = psp_data_active_array_get_f(directory)) {
        for (int32_t kind :
             {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS,
              int32_t(DT_DATA_KIND_KEY_TURNS), int32_t(DT_DATA_KIND_DANCER_NOTES), SNP_DATA_KIND_SNAP})
            ac_data_active_set_e(active, kind, c_.one_in_f(4) ? 0 : 1);
    }
    dep_paste_params_fix(directory);
    // Reads the settings once more after the fix-up, so the step's text shows them as stored and
    // not as drawn.
    psp_paste_params_read_f(directory, &p);
    text_ << " params(facing " << int(p.facing_mode) << " abs " << int(p.location_absolute) << " timing "
          << int(p.adjust_timing) << "/" << int(p.adjust_clipboard) << " scale " << p.scale_x_kind << p.scale_y_kind
          << " group " << int(p.group_selection) << ")";
    return directory;
}

DT_DATA_HNDL sequence_class::mirror_settings_make() {
    DT_DATA_HNDL settings = mir_mirror_directory_create_f();
    if (!settings) return nullptr;
    disposables_.push_back(settings);
    // This points straight into the settings record. The assignments below take effect at once and
    // need no writing back, unlike the paste parameters.
    auto* info = reinterpret_cast<MIR_MIRROW_INFO_ARRAY_TYPE*>(*mir_mirror_info_hndl_get_f(settings));
    for (int axis = 0; axis < 3; ++axis) {
        info->mirror_location[axis] = c_.one_in_f(3);
        info->around_kind[axis] = static_cast<char>(c_.below_f(6));
        info->around[axis] = c_.real_f(-2, 2);
    }
    info->mirror_snap = !c_.one_in_f(4);
    info->mirror_facing = !c_.one_in_f(4);
    info->mirror_joints = !c_.one_in_f(4);
    info->selected_joints_only = c_.one_in_f(4);
    info->group_selection = c_.one_in_f(2) ? MIR_GROUP_NONE : static_cast<uint8_t>(c_.below_f(GRS_GROUP_ID_COUNT));
    text_ << " mirror(" << int(info->mirror_location[0]) << int(info->mirror_location[1])
          << int(info->mirror_location[2]) << " around " << int(info->around_kind[0]) << int(info->around_kind[1])
          << int(info->around_kind[2]) << " snap " << int(info->mirror_snap) << " facing " << int(info->mirror_facing)
          << " joints " << int(info->mirror_joints) << " only " << int(info->selected_joints_only) << " group "
          << int(info->group_selection) << ")";
    return settings;
}

std::string sequence_class::selection_text(DT_DATA_HNDL selection) {
    std::ostringstream out;
    // Gives a text such as "[d1:10-20 d3:5-5]", with one entry per dancer; equal ends show a
    // caret.
    out << "[";
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i) {
        const int32_t id = dn_dance_selection_dancer_id_get_f(selection, i);
        int32_t start = 0, end = 0;
        dn_dance_selection_get_f(selection, id, &start, &end);
        out << (i ? " " : "") << "d" << id << ":" << start << "-" << end;
    }
    out << "]";
    return out.str();
}

std::string sequence_class::active_text(DT_DATA_HNDL active) {
    if (!active) return " all";
    std::string out = " ";
    // One digit per kind in the order of the list, so " 101111" means that only the locations are
    // switched off.
    for (int32_t kind : {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS,
                         int32_t(DT_DATA_KIND_KEY_TURNS), int32_t(DT_DATA_KIND_DANCER_NOTES), SNP_DATA_KIND_SNAP})
        out += ac_data_active_get_f(active, kind) ? "1" : "0";
    return out;
}

DT_DATA_HNDL sequence_class::first_selected(DT_DATA_HNDL selection, int32_t* start, int32_t* end) {
    // Searches in the order of the dancers in the document, which need not be the order of the
    // selection's entries. The range is returned through start and end, and null means that no
    // dancer of the dance is selected.
    for (int32_t i = 0; i < dancers(); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, i);
        if (dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), start, end)) return dancer;
    }
    return nullptr;
}

// ---- Steps ----
// Each runs as its command's handler runs it once the user has answered any dialog.

step_kind sequence_class::clear_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    if (command_runner) {
        static const int16_t commands[] = {16, 94, 95, 96, 97, 98, 99, 235, 255};
        // With a runner one of several commands that take a selection is chosen. The number of the
        // failing allocation is passed along, since the runner knows when its command begins.
        const int16_t command = commands[c_.below_f(sizeof commands / sizeof commands[0])];
        text_ << "clear command " << command << " " << selection_text(selection);
        command_runner->run(command, document_, selection, nullptr, fail_at_);
        return STEP_UNDOABLE;
    }
    DT_DATA_HNDL active = active_make();
    text_ << "clear " << selection_text(selection) << active_text(active);
    // The selection and the active kinds are already made, so the failure can only hit the edit
    // itself. The other steps keep to the same order.
    arm();
    de_dance_edit_clear(document_, selection, active);
    dc_document_command_set(document_, 16);
    return STEP_UNDOABLE;
}

step_kind sequence_class::cut_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    DT_DATA_HNDL active = active_make();
    text_ << "cut " << selection_text(selection) << active_text(active);
    if (command_runner) {
        command_runner->run(13, document_, selection, active, fail_at_);
        return STEP_UNDOABLE;
    }
    arm();
    if (DT_DATA_HNDL cut = de_dance_edit_cut_f(document_, selection, active)) {
        // The earlier cut is given up only once the new one exists. After a failed cut paste_step
        // can still use the old one.
        if (clipboard_) dt_data_dispose(clipboard_);
        clipboard_ = cut;
        dc_document_command_set(document_, 13);
    }
    return STEP_UNDOABLE;
}

step_kind sequence_class::insert_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    DT_DATA_HNDL active = active_make();
    const int32_t size = dn_dance_selection_size_get_f(selection);
    text_ << "insert " << selection_text(selection) << active_text(active);
    arm();
    // A caret has size 0, and one frame is inserted for it, as in the single-frame test of the
    // edit.
    de_dance_edit_insert_f(document_, selection, size > 0 ? size : 1, active);
    if (!em_error_occurred_f()) dc_document_command_set(document_, 59);
    de_dance_edit_number_of_frames_update_f(document_);
    return STEP_UNDOABLE;
}

step_kind sequence_class::key_frame_step() {
    static const int32_t kinds[] = {-1, DT_DATA_KIND_KEY_BODY_ANGLES, DT_DATA_KIND_KEY_LOCATIONS,
                                    DT_DATA_KIND_KEY_HEIGHTS, DT_DATA_KIND_KEY_TURNS};
    static const int16_t commands[] = {137, 139, 140, 141, 142};
    // The same index picks the kind and its command, so the two lists must stay in the same order.
    const uint32_t k = c_.below_f(5);
    DT_DATA_HNDL selection = selection_make(document_, false);
    text_ << "key frame " << kind_text(kinds[k]) << " " << selection_text(selection);
    arm();
    de_dance_edit_key_frame_e(document_, selection, kinds[k]);
    dc_document_command_set(document_, commands[k]);
    return STEP_UNDOABLE;
}

step_kind sequence_class::retrograde_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    DT_DATA_HNDL active = active_make();
    text_ << "retrograde " << selection_text(selection) << active_text(active);
    if (command_runner) {
        command_runner->run(DE_COMMAND_RETROGRADE, document_, selection, active, fail_at_);
        return STEP_UNDOABLE;
    }
    arm();
    if (!de_dance_edit_retrograde_e(document_, selection, active)) {
        // The reversal does not record itself as a step. Stamp and command are set only after
        // success, so a failed one leaves no new step behind.
        dc_document_undo_set(document_, dc_document_command_stamp_next_get_f(document_));
        dc_document_command_set(document_, DE_COMMAND_RETROGRADE);
    }
    return STEP_UNDOABLE;
}

step_kind sequence_class::mirror_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    const int32_t frame = c_.between_f(0, length() - 1);
    text_ << "mirror " << selection_text(selection) << " at " << frame;
    DT_DATA_HNDL settings = mirror_settings_make();
    if (!settings) return STEP_UNDOABLE;
    arm();
    if (!de_dance_edit_begin_f(document_)) return STEP_UNDOABLE;
    de_dance_edit_undo_data_set(document_, selection, nullptr);
    // The result is not looked at here. The pending error reaches step_check by itself, and the
    // bracket has to be closed either way.
    mir_mirror_dance_e(document_, selection, frame, settings, false);
    de_dance_edit_end_f(document_, 35);
    return STEP_UNDOABLE;
}

step_kind sequence_class::thin_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    const int32_t block = c_.between_f(1, 6);
    text_ << "thin " << block << " " << selection_text(selection);
    arm();
    // The undo data first, so that a failure to store it leaves nothing half done.
    de_dance_edit_undo_data_set(document_, selection, nullptr);
    if (em_error_occurred_f()) {
        // The old undo data may be gone already, so the previous step can no longer be taken back
        // and undo is switched off.
        dc_document_undo_clear(document_);
        return STEP_UNDOABLE;
    }
    // Thins the ranges of the selection kept in the undo data, which are the ones an undo will
    // look at. There is no bracket around this edit, so a failure is rolled back by hand, and only
    // a success gets its stamp and command below.
    if (thinKeyframes(document_, de_dance_edit_undo_selection_get_f(document_), block)) {
        de_dance_edit_rollback(document_);
        dc_document_undo_clear(document_);
        return STEP_UNDOABLE;
    }
    dc_document_undo_set(document_, dc_document_command_stamp_next_get_f(document_));
    dc_document_command_set(document_, TKD_COMMAND_THIN);
    dc_document_changed_set(document_);
    return STEP_UNDOABLE;
}

step_kind sequence_class::time_scale_step() {
    static const double factors[] = {0.25, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0};
    DT_DATA_HNDL selection = selection_make(document_, false);
    DT_DATA_HNDL active = active_make();
    // A third of the factors are free values between 0.1 and 3. The others come from the list,
    // where 1.0 asks for a scaling that changes nothing.
    const double factor = c_.one_in_f(3) ? c_.real_f(0.1f, 3.0f) : factors[c_.below_f(7)];
    text_ << "time scale " << factor << " " << selection_text(selection) << active_text(active);
    // The timeline makes the keys the drag moves undoable (those of the range and all after it),
    // then scales the range under that stamp.
    DT_DATA_HNDL moved = dn_dance_selection_create_f();
    if (!moved) return STEP_UNDOABLE;
    disposables_.push_back(moved);
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i) {
        const int32_t id = dn_dance_selection_dancer_id_get_f(selection, i);
        int32_t start = 0, end = 0;
        dn_dance_selection_get_f(selection, id, &start, &end);
        // Range ends are exclusive, so one is added to take in the last key. For a range 10-20 and
        // a last key at 30 the keys in 10-31 are made undoable, since all of them may move.
        const int32_t last = ky_key_frame_last_get_f(dn_dancer_hndl_get_f(document_, id)) + 1;
        dn_dance_selection_insert_e(moved, id, start, std::max(end, last));
    }
    return timeline_drag(moved, active, [&] { de_dance_edit_compress_expand_e(document_, selection, factor, active); });
}

step_kind sequence_class::key_move_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    DT_DATA_HNDL active = active_make();
    int32_t low = 0, high = 0;
    de_dance_edit_ids_adjust_limits_get_f(document_, selection, &low, &high, active);
    // Keys move as the timeline lets them: not onto or past the keys around the block.
    int32_t first = 0x7fffffff, last = 0;
    // Finds the span from the earliest start to the latest end. Without any entry first stays
    // above last, and the shift below becomes 0.
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i) {
        int32_t start = 0, end = 0;
        dn_dance_selection_get_f(selection, dn_dance_selection_dancer_id_get_f(selection, i), &start, &end);
        first = std::min(first, start);
        last = std::max(last, end);
    }
    // With a block 10-20 and limits 6 and 30 the shift may run from -4 to 10, given a dance of at
    // least 10 frames.
    const int32_t least = std::max(low, 0) - first;
    // When no key follows, the high limit is only a marker. Twenty frames past the end of the
    // dance is then as far as the block may go.
    const int32_t most = std::min(high, length() + 20) - last;
    // Nothing selected (no dancer left): no block to move.
    const int32_t shift = first <= last && least <= most ? c_.between_f(least, most) : 0;
    text_ << "key move " << shift << " " << selection_text(selection) << active_text(active) << " limits " << low << "-"
          << high;
    return timeline_drag(selection, active, [&] { de_dance_edit_ids_adjust_e(document_, selection, shift, active); });
}

step_kind sequence_class::frame_rate_step() {
    static const int32_t rates[] = {60, 90, 180, 360, 540};
    // The change applies to the whole dance, so this selection may be empty; its ranges are scaled
    // along with the keys.
    DT_DATA_HNDL selection = selection_make(document_, true);
    const int32_t rate = rates[c_.below_f(5)];
    text_ << "frame rate " << dn_dance_frame_rate_get_f(document_) << " -> " << rate;
    arm();
    if (!de_dance_edit_begin_f(document_)) return STEP_UNDOABLE;
    de_dance_edit_frame_rate_change_e(document_, selection, rate);
    de_dance_edit_end_f(document_, 28);
    return STEP_UNDOABLE;
}

step_kind sequence_class::paste_step() {
    // The source: the last cut, a copy of this dance or of another one.
    const uint32_t from = clipboard_ && c_.one_in_f(3) ? 0 : 1 + c_.below_f(2);
    if (command_runner && from != 0) {
        // Copy in one dance, Paste in this one, through the clipboard.
        const int32_t document = from == 1 ? document_ : library_;
        DT_DATA_HNDL copied = selection_make(document, false);
        DT_DATA_HNDL target = selection_make(document_, c_.one_in_f(6));
        text_ << "copy and paste from " << (from == 1 ? "itself " : "another dance ") << selection_text(copied)
              << " into " << selection_text(target);
        command_runner->run(14, document, copied, nullptr, 0);
        // The copy ran without a planned failure. Any error it left is dropped, so that only the
        // paste can count as failed.
        em_error_reset();
        command_runner->run(15, document_, target, nullptr, fail_at_);
        return STEP_UNDOABLE;
    }
    DT_DATA_HNDL source = nullptr;
    if (from == 0) {
        // Pastes a duplicate, because the temporary document below takes over its data while the
        // cut has to stay for later steps.
        source = dt_data_duplicate_f(clipboard_);
        text_ << "paste the cut";
    } else {
        const int32_t document = from == 1 ? document_ : library_;
        DT_DATA_HNDL copied = selection_make(document, false);
        text_ << "paste from " << (from == 1 ? "itself " : "another dance ") << selection_text(copied);
        source = de_dance_edit_copy_f(document, copied, nullptr);
    }
    em_error_reset();
    if (!source) return STEP_UNDOABLE;
    int32_t temporary = DC_NO_DOCUMENT;
    if (dc_document_create_e(DC_KIND_GENERIC, &temporary)) {
        // Until the document has taken the source over, it belongs to this step and must be
        // released here.
        dt_data_dispose(source);
        return STEP_UNDOABLE;
    }
    dc_document_data_hndl_set(temporary, source);
    DT_DATA_HNDL target = selection_make(document_, c_.one_in_f(6));
    text_ << " into " << selection_text(target);
    DT_DATA_HNDL params = paste_params_make();
    DT_DATA_HNDL source_selection = dt_data_field_hndl_get_f(source, DT_DATA_KIND_DANCE_SELECTION);
    // Everything has to be at hand before the failure is armed. Otherwise the step ends without
    // touching the dance.
    if (params && source_selection && dn_dance_selection_size_get_f(source_selection) >= 0) {
        arm();
        if (de_dance_edit_begin_f(document_)) {
            const bool pasted = dep_dance_edit_paste_f(document_, target, temporary, source_selection, params);
            de_dance_edit_end_f(document_, c_.one_in_f(2) ? 15 : 100);
            // The length is brought up to date after the bracket is closed, and only when
            // something was pasted.
            if (pasted) de_dance_edit_number_of_frames_update_f(document_);
        }
    }
    // Switches the failure off before the temporary document goes, as a paste may have needed
    // fewer allocations than the number chosen.
    hm_allocation_fail_after(0);
    dc_document_dispose_f(temporary, false);
    return STEP_UNDOABLE;
}

step_kind sequence_class::snap_step() {
    static const int16_t commands[] = {230, 231, 232, 233, 234, 236, 249, 237, 238, 239, 242, 243, 245, 246, 261};
    const int16_t command = commands[c_.below_f(sizeof commands / sizeof commands[0])];
    // Commands 232 and 233 are run on a single dancer, the others on as many as the draw takes.
    DT_DATA_HNDL selection = selection_make(document_, false, command == 232 || command == 233 ? 1 : 99);
    text_ << "snap " << command << " " << selection_text(selection);
    // The snap defaults, with the first selected dancer's record at its range start over them.
    SNP_SNAP_INFO_TYPE record;
    snp_snap_info_initialize(&record);
    record.snap_location_y = c_.one_in_f(3);
    record.keyframes_only = c_.one_in_f(3);
    record.adjust_following_location_x = record.adjust_following_location_z = !c_.one_in_f(3);
    snp_snap_animation_snap_info_get_f(document_, selection, &record);
    // The record just read may name an anchor dancer. It is cleared, and only command 261 sets one
    // again.
    record.anchor_figure_id = -1;
    int32_t start = 0, end = 0;
    DT_DATA_HNDL first = first_selected(selection, &start, &end);
    if (!first) return STEP_UNDOABLE;
    if (command == 261) {
        // The snap-to-figure dialog's record: a point of this dancer onto a point of another.
        record = snap_record_make(first, document_);
        record.anchor_figure_id = c_.between_f(0, dancers() - 1);
        record.snap_rotate_x = c_.one_in_f(4);
        text_ << " anchor d" << record.anchor_figure_id << " joint " << record.anchor_joint_id;
    }
    arm();
    if (!de_dance_edit_begin_f(document_)) return STEP_UNDOABLE;
    // Both parts of the undo setup come before the first change. If the preparation fails, no
    // command runs, yet the bracket is still closed at the end.
    const bool prepared = snp_snap_undo_setup_f(document_, selection, nullptr);
    de_dance_edit_undo_data_set(document_, selection, nullptr);
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    if (prepared) {
        switch (command) {
        case 230: snp_snap_animation_snap_e(document_, selection, stamp); break;
        case 231: snp_snap_animation_same_as_previous_e(document_, selection, stamp); break;
        case 232: snp_snap_animation_same_as_next_e(document_, selection, stamp); break;
        case 233: {
            SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(first);
            // Any joint of the dancer's own figure can be the one to snap. The snap itself runs
            // only after the keys holding this record were stored.
            record.joint_id = static_cast<int16_t>(c_.below_f(skj_joint_count_get_f(skeleton)));
            if (snp_snap_figure_snap_keys_set_f(first, start, end, &record, stamp))
                snp_snap_animation_snap_e(document_, selection, stamp);
            break;
        }
        case 234:
            if (snp_snap_animation_auto_snap_f(document_, selection, &record, stamp))
                snp_snap_animation_snap_e(document_, selection, stamp);
            break;
        // This command and the next three switch a setting over: the new value is the opposite of
        // what the record read above holds.
        case 236: snp_snap_animation_altitude_set_e(document_, selection, !record.snap_location_y, stamp); break;
        case 249: snp_snap_animation_location_set_e(document_, selection, !record.snap_location_x, stamp); break;
        case 237: snp_snap_animation_keyframes_only_set_e(document_, selection, !record.keyframes_only, stamp); break;
        case 238:
            snp_snap_animation_adjust_following_set_e(document_, selection, !record.adjust_following_location_x, stamp);
            break;
        case 261:
            // The command marks this one's changes with stamp 1.
            if (snp_snap_figure_snap_keys_set_f(first, start, end, &record, 1))
                snp_snap_animation_snap_e(document_, selection, 1);
            break;
        default: {
            static const int16_t joints[] = {43, 39, 43, 39, 42, 38, 18, 13};
            // Commands 239, 242, 243, 245 and 246 come here and pick entries 0, 3, 4, 6 and 7,
            // that is joints 43, 39, 42, 18 and 13. Of these only 239 lies below 2 and gets the
            // position 1 on the joint's axis.
            const int16_t n = static_cast<int16_t>(command - 239);
            record.position_on_joint_axis = n < 2 ? 1.0f : 0.0f;
            snp_snap_animation_snap_to_human_joint_e(document_, selection, &record, joints[n], stamp);
            snp_snap_animation_snap_e(document_, selection, stamp);
            break;
        }
        }
    }
    de_dance_edit_end_f(document_, command);
    return STEP_UNDOABLE;
}

step_kind sequence_class::dancer_add_step() {
    // Keeps the dance small. Returning early records nothing, and step_check then expects an
    // unchanged dance with the last step still undoable.
    if (dancers() >= 6) return STEP_UNDOABLE;
    const int16_t which = static_cast<int16_t>(c_.below_f(3));
    text_ << "new dancer of figure " << which;
    arm();
    if (!de_dance_edit_begin_f(document_)) return STEP_UNDOABLE;
    // The new dancer is entered in the undo data as a change of the dancers' array, which lets
    // undo take it out and redo put it back.
    if (DT_DATA_HNDL dancer = dancer_add(document_, which))
        dtu_data_undo_insert_or_remove_f(
            dt_data_field_hndl_get_f(dc_document_data_hndl_get_f(document_), DT_DATA_KIND_DANCERS_ARRAY), dancer);
    de_dance_edit_end_f(document_, 18);
    return STEP_UNDOABLE;
}

step_kind sequence_class::dancer_import_step() {
    if (dancers() >= 6) return STEP_UNDOABLE;
    const int32_t document = c_.one_in_f(2) ? document_ : library_;
    // At most two dancers are imported at a time, so the limit of six checked above can be passed
    // by one.
    DT_DATA_HNDL selection = selection_make(document, false, 2);
    text_ << "import figures from " << (document == document_ ? "itself " : "another dance ")
          << selection_text(selection);
    DT_DATA_HNDL figures = de_dance_edit_copy_f(document, selection, nullptr);
    em_error_reset();
    if (!figures) return STEP_UNDOABLE;
    // The merge works from this copy without taking it over, so the list of temporaries releases
    // it after the step.
    disposables_.push_back(figures);
    arm();
    if (!de_dance_edit_begin_f(document_)) return STEP_UNDOABLE;
    de_dance_edit_dances_merge_e(document_, figures);
    de_dance_edit_end_f(document_, 170);
    return STEP_UNDOABLE;
}

step_kind sequence_class::dancer_delete_step() {
    // Without a dancer the command is disabled: nothing happens, the last step stays undoable.
    if (dancers() == 0) {
        text_ << "delete dancer (none)";
        return STEP_UNDOABLE;
    }
    const int32_t id = dr_dancer_id_get_f(dn_dancer_hndl_indexed_get_f(document_, c_.below_f(dancers())));
    text_ << "delete dancer d" << id;
    arm();
    dr_dancer_delete_e(document_, id);
    // Deleting a dancer cannot be undone. The state is set whether or not the deletion succeeded,
    // and the returned kind tells step_check to expect it.
    dc_document_undo_state_set(document_, DC_UNDO_NOTHING);
    return STEP_CLEARS_UNDO;
}

step_kind sequence_class::rotate_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    const float angle = c_.one_in_f(5) ? 0.0f : c_.real_f(-180, 180);
    const int32_t frame = c_.between_f(0, length() - 1);
    text_ << "rotate " << angle << " at " << frame << " " << selection_text(selection);
    arm();
    der_dance_edit_rotate_e(document_, selection, angle, frame);
    dc_document_command_set(document_, COMMAND_SCRIPT_ROTATE);
    return STEP_UNDOABLE;
}

step_kind sequence_class::height_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    int32_t start = 0, end = 0;
    DT_DATA_HNDL first = first_selected(selection, &start, &end);
    if (!first) return STEP_UNDOABLE;
    const float ratio = c_.real_f(0.6f, 1.4f);
    const bool resize_only = c_.one_in_f(3);
    text_ << "height x" << ratio << (resize_only ? " figure only " : " ") << selection_text(selection);
    arm();
    if (!de_dance_edit_begin_f(document_)) return STEP_UNDOABLE;
    de_dance_edit_undo_data_set(document_, selection, nullptr);
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    for (int32_t i = 0; i < dancers(); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, i);
        if (!dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer))) continue;
        // The ratio applies to the default height of the figure and not to the present one, so
        // repeated steps do not multiply. A figure of 1.7 with ratio 1.2 becomes 2.04 each time.
        const float height = sk_skeleton_default_height_get_f(dr_dancer_skeleton_get_f(dancer)) * ratio;
        if (resize_only)
            dr_dancer_height_set(dancer, height);
        else
            dr_dancer_height_set_and_positions_scale_f(dancer, height, stamp);
    }
    de_dance_edit_end_f(document_, 49);
    return STEP_UNDOABLE;
}

step_kind sequence_class::assume_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    // A pose of a dancer of either dance, perhaps of another figure.
    const int32_t document = c_.one_in_f(3) ? library_ : document_;
    // Earlier steps may have deleted all dancers, and then there is nobody to take a pose from.
    if (dn_dancer_count_get_f(document) == 0) return STEP_UNDOABLE;
    DT_DATA_HNDL from = dn_dancer_hndl_indexed_get_f(document, c_.below_f(dn_dancer_count_get_f(document)));
    const int32_t frame = c_.between_f(0, length() - 1);
    SJV_VALUES_HNDL pose = dr_dancer_frame_joints_values_get_f(from, frame);
    if (!pose) return STEP_UNDOABLE;
    poses_.push_back(pose);
    pose_randomise(pose, 0.5f);
    // The joints are chosen on the figure of the pose, which can be another one than the figures
    // of the selected dancers.
    JTS_SELECTION_HNDL joints = c_.one_in_f(2) ? nullptr : joints_make(sjv_skeleton_hndl_get_f(pose));
    text_ << "assume the pose of d" << dr_dancer_id_get_f(from) << (document == library_ ? " of another dance" : "")
          << " at " << frame << (joints ? " some joints " : " ") << selection_text(selection);
    arm();
    dn_dance_frame_assume_e(document_, 0, selection, true, pose, joints, nullptr);
    de_dance_edit_number_of_frames_update_f(document_);
    dc_document_command_set(document_, 19);
    return STEP_UNDOABLE;
}

step_kind sequence_class::range_edit_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    int32_t start = 0, end = 0;
    DT_DATA_HNDL dancer = first_selected(selection, &start, &end);
    if (!dancer) return STEP_UNDOABLE;
    const bool absolute = c_.one_in_f(2);
    // A range of 10-20 allows frames 10 to 19. For a caret the larger of the two bounds is the
    // start, which is then the only choice.
    const int32_t frame = c_.between_f(start, std::max(start, end - 1));
    SJV_VALUES_HNDL pose = dr_dancer_frame_joints_values_get_f(dancer, frame);
    if (!pose) return STEP_UNDOABLE;
    poses_.push_back(pose);
    pose_randomise(pose, 0.8f);
    JTS_SELECTION_HNDL joints = c_.one_in_f(4) ? nullptr : joints_make(ky_key_frame_skeleton_get_f(dancer));
    const int32_t id = dr_dancer_id_get_f(dancer);
    if (c_.one_in_f(3)) {
        // The fade-in stays on a frame inside the range, while the fade-out may also lie on the
        // exclusive end. Both are set before the text is made, so it shows what the edit gets.
        dn_dance_selection_fade_in_set(selection, id, c_.between_f(start, std::max(start, end - 1)));
        dn_dance_selection_fade_out_set(selection, id, c_.between_f(start, end));
    }
    text_ << (absolute ? "absolute" : "relative") << " range edit of d" << id << " at " << frame << " fades "
          << dn_dance_selection_fade_in_get_f(selection, id) << "/" << dn_dance_selection_fade_out_get_f(selection, id)
          << " " << selection_text(selection);
    arm();
    // Both edits find the document through the window number and the installed hook. Only the
    // relative one needs the frame, since its pose is a change against the pose shown there.
    if (absolute)
        rea_range_edit_absolute_joint_values(SEQUENCE_WINDOW, selection, id, joints, pose);
    else
        rer_range_edit_relative_joint_values(SEQUENCE_WINDOW, selection, frame, id, joints, pose);
    return STEP_UNDOABLE;
}

step_kind sequence_class::attributes_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    const int16_t width = static_cast<int16_t>(c_.between_f(1, 15));
    text_ << "line width " << width << " " << selection_text(selection);
    arm();
    // Once the undo data is replaced the last step cannot be undone: a failure leaves no undo.
    de_dance_edit_undo_data_set(document_, selection, nullptr);
    DT_DATA_HNDL undo = dc_document_undo_data_get_f(document_);
    if (em_error_occurred_f() || !undo) {
        dc_document_undo_clear(document_);
        return STEP_UNDOABLE;
    }
    // Every selected dancer's settings are kept before any changes.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < dancers(); ++i) {
            DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, i);
            if (!dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer))) continue;
            // Pass 0 puts a copy of each selected dancer's settings into the undo data, and pass 1
            // sets the widths. A failure in pass 0 returns before any dancer was changed.
            if (pass == 1)
                dr_dancer_line_width_set(dancer, width, width);
            else if (!dt_data_element_insert_duplicate_e(undo, dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO),
                                                         -1)) {
                dc_document_undo_clear(document_);
                return STEP_UNDOABLE;
            }
        }
    }
    dc_document_command_set(document_, DE_COMMAND_DANCER_ATTRIBUTES_2);
    dc_document_changed_set(document_);
    dc_document_undo_set(document_, dc_document_command_stamp_next_get_f(document_));
    return STEP_UNDOABLE;
}

step_kind sequence_class::joint_colours_step() {
    DT_DATA_HNDL selection = selection_make(document_, false);
    // The dancer of the selection's first entry, whose table undo swaps back.
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document_, dn_dance_selection_dancer_id_get_f(selection, 0));
    if (!dancer) return STEP_UNDOABLE;
    // The command is enabled only with the dancer's colour table at hand; asking for it makes it.
    DT_DATA_HNDL table = dr_dancer_joints_color_table_get_f(dancer);
    em_error_reset();
    if (!table) return STEP_UNDOABLE;
    // Asking for the table may just have created it, which alters the dance before the command
    // starts. The starting image is taken again, so step_check does not count that against the
    // command.
    before_refresh();
    JTS_SELECTION_HNDL joints = joints_make(ky_key_frame_skeleton_get_f(dancer));
    const gm_color_type colour = {static_cast<uint16_t>(c_.below_f(65536)), static_cast<uint16_t>(c_.below_f(65536)),
                                  static_cast<uint16_t>(c_.below_f(65536)), 0};
    text_ << "joint colours of d" << dr_dancer_id_get_f(dancer) << " " << selection_text(selection);
    arm();
    // Nothing changes unless the undo data holds the table as it was.
    de_dance_edit_undo_data_set(document_, selection, table);
    if (em_error_occurred_f() || !dc_document_undo_data_get_f(document_)) {
        dc_document_undo_clear(document_);
        return STEP_UNDOABLE;
    }
    // Goes through the selected joints by index until the query gives a negative one. The old
    // table is already in the undo data.
    for (int16_t j = jts_joint_selected_get_f(joints); j >= 0; j = jts_joint_selected_next_get_f(joints, j))
        dr_dancer_joint_color_set_f(dancer, j, &colour);
    dc_document_command_set(document_, DE_COMMAND_JOINT_COLORS_2);
    dc_document_changed_set(document_);
    dc_document_undo_set(document_, dc_document_command_stamp_next_get_f(document_));
    return STEP_UNDOABLE;
}

step_kind sequence_class::stage_drag_step() {
    static const int32_t kinds[] = {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_TURNS, DT_DATA_KIND_KEY_HEIGHTS};
    const uint32_t k = c_.below_f(3);
    const int32_t frame = c_.between_f(0, length() - 1);
    const bool within = c_.one_in_f(2);
    // The stage selects the dragged dancers at its current frame.
    DT_DATA_HNDL selection = selection_make(document_, false);
    for (int32_t i = 0; i < dn_dance_selection_count_get_f(selection); ++i)
        dn_dance_selection_insert_e(selection, dn_dance_selection_dancer_id_get_f(selection, i), frame, frame + 1);
    // The copy holds the dance at this one frame. The drag changes the copy, and the result is
    // carried into the document afterwards.
    DT_DATA_HNDL copy = dn_dance_frame_get_f(document_, frame, selection, true, within);
    em_error_reset();
    if (!copy) return STEP_UNDOABLE;
    disposables_.push_back(copy);
    // The mouse moves every dragged dancer of the copy.
    DT_DATA_HNDL moved = dt_data_field_hndl_get_f(copy, DT_DATA_KIND_DANCERS_ARRAY);
    // Location, turn and height are all changed in the copy, but the command writes back only the
    // kind chosen above, plus the location after a turn within the group.
    const float dx = c_.real_f(-1, 1), dz = c_.real_f(-1, 1), turn = c_.real_f(0, 360), up = c_.real_f(0, 0.4f);
    for (int32_t i = 0; i < dt_data_element_count_get_f(moved); ++i) {
        DT_DATA_HNDL dancer = dt_data_element_hndl_get_f(moved, i);
        float x = 0, z = 0;
        drf_dancer_frame_location_get(dancer, static_cast<float>(frame), &x, &z);
        drf_dancer_frame_location_set(dancer, frame, x + dx, z + dz, 1);
        drf_dancer_frame_turn_set(dancer, frame, turn, 1);
        drf_dancer_frame_altitude_set(dancer, frame, up, 1);
    }
    em_error_reset();
    text_ << "stage drag of " << kind_text(kinds[k]) << (within ? " within " : " ") << selection_text(selection);
    arm();
    // One stamp covers the turn and the location that may follow it, so a single undo takes both
    // back.
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    if (!dn_dance_frame_set_e(document_, stamp, frame, selection, 1, copy, kinds[k]) && within &&
        kinds[k] == DT_DATA_KIND_KEY_TURNS) {
        // The location under the same stamp; when it fails, the turn goes back with it.
        dc_document_undo_set(document_, stamp - 1);
        if (dn_dance_frame_set_e(document_, stamp, frame, selection, 1, copy, DT_DATA_KIND_KEY_LOCATIONS))
            de_dance_edit_rollback(document_);
    }
    // Gives 69 for locations, 70 for turns and 71 for heights, so it depends on the order of the
    // list of kinds.
    dc_document_command_set(document_, static_cast<int16_t>(69 + k));
    return STEP_UNDOABLE;
}

// The steps of the commands only the windows run (with a command runner).

step_kind sequence_class::skeleton_edit_step() {
    DT_DATA_HNDL selection = selection_make(document_, false, 1);
    int32_t start = 0, end = 0;
    DT_DATA_HNDL dancer = first_selected(selection, &start, &end);
    SK_SKELETON_HNDL skeleton = dancer ? ky_key_frame_skeleton_get_f(dancer) : nullptr;
    if (!skeleton) return STEP_UNDOABLE;
    const auto joint = static_cast<int16_t>(c_.below_f(skj_joint_count_get_f(skeleton)));
    const float shift = c_.one_in_f(4) ? 0.0f : c_.real_f(-0.1f, 0.1f);
    // Answering Cancel must leave the dance alone. step_check sees to it, as a changed dance
    // without a recorded step is reported.
    const bool ok = !c_.one_in_f(5);
    text_ << "edit skeleton of d" << dr_dancer_id_get_f(dancer) << " joint " << joint << " offset x " << shift
          << (ok ? " OK" : " Cancel");
    // The runner is used without a test here and in the two steps below, because step_check offers
    // these steps only when one is set.
    command_runner->skeleton_edit(document_, selection, joint, shift, ok, fail_at_);
    return STEP_UNDOABLE;
}

step_kind sequence_class::parts_replace_step() {
    // The parts of a dancer of either dance, perhaps of another figure.
    const int32_t from = c_.one_in_f(3) ? library_ : document_;
    DT_DATA_HNDL copied = selection_make(from, false, 1);
    DT_DATA_HNDL target = selection_make(document_, false, 1);
    int32_t start = 0, end = 0;
    DT_DATA_HNDL dancer = first_selected(target, &start, &end);
    // The joints to replace are chosen on the target dancer's figure, not on the one that supplies
    // the parts.
    JTS_SELECTION_HNDL joints = dancer ? joints_make(ky_key_frame_skeleton_get_f(dancer)) : nullptr;
    if (!joints) return STEP_UNDOABLE;
    text_ << "replace body parts of d" << dr_dancer_id_get_f(dancer) << " with those of "
          << (from == library_ ? "another dance's " : "") << selection_text(copied);
    command_runner->parts_replace(from, copied, document_, dr_dancer_id_get_f(dancer), joints, fail_at_);
    return STEP_UNDOABLE;
}

step_kind sequence_class::walk_step() {
    DT_DATA_HNDL selection = selection_make(document_, false, 2);
    // A stored rate of 360 is shown as 6 frames per second.
    text_ << "walk " << selection_text(selection) << " at " << dn_dance_frame_rate_get_f(document_) / 60 << " fps";
    command_runner->walk(document_, selection, fail_at_);
    return STEP_UNDOABLE;
}

// ---- Checks ----

// Every dancer's pose at a few fixed times (on frames and between them), asked as a view asks
// it, is the one its keys give computed afresh, bit for bit: what one-off questions keep from
// the questions before a step (prepared intervals, the index of the keys) follows the step.
std::string sequence_class::poses_check(const std::string& what) {
    std::string problem;
    for (int32_t i = 0; i < dancers() && problem.empty(); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document_, i);
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
        if (!pose) continue;
        const auto joints = static_cast<size_t>(sjv_joints_values_orientation_count_get_f(pose));
        std::vector<uq_quaternion> asked(joints), afresh(joints);
        for (int32_t k = 0; k < 12 && problem.empty(); ++k) {
            // Whole-number division gives six times from 0 to the length, each also asked half a
            // frame later. With 50 frames these are 0, 0.5, 10, 10.5 and so on to 50.5, which is
            // past the last frame.
            const double time = k / 2 * length() / 5 + (k % 2) * 0.5;
            // An answer of 0 gives no angles to compare, so this time is passed over.
            if (ky_key_frame_interp_angles_get_f(dancer, time, pose) == 0) continue;
            sjv_joints_values_orientation_get(pose, asked.data(), nullptr);
            pose_reference::afresh_get(dancer, time, afresh.data());
            // The bytes are compared and not the values within a tolerance, so even a last-bit
            // difference from a kept result is found.
            if (std::memcmp(asked.data(), afresh.data(), sizeof(uq_quaternion) * joints) != 0)
                problem = what + ": dancer " + std::to_string(i) + "'s pose at " + std::to_string(time) +
                          " is not the one its keys give";
        }
        sjv_joints_values_dispose(pose);
    }
    // Errors raised by asking are dropped, so the caller does not take them for errors of the step
    // or of the undo that follows.
    em_error_reset();
    return problem;
}

bool sequence_class::undo_e() {
    if (!command_runner) return de_dance_edit_undo(document_);
    // Undo as a window runs it also gets a selection, here a random one that may be empty. This
    // draws further choices, so runs with and without a runner part ways.
    command_runner->undo(document_, selection_make(document_, true));
    return em_error_occurred_f();
}

std::string sequence_class::undo_check(const image_type& before, const image_type& after, const char* what) {
    // The first call has to undo and the second to redo, each checked by state, image and poses.
    // On success the dance is back in its state after the step, which is what the caller keeps as
    // current.
    if (undo_e() || em_error_occurred_f()) return std::string(what) + ": undo reported an error";
    if (dc_document_undo_state_get_f(document_) != DC_UNDO_CAN_REDO) return std::string(what) + ": undo left no redo";
    if (std::string d = image_difference(before, image_get(document_)); !d.empty())
        return std::string(what) + ": undo did not give back the dance before: " + d;
    if (std::string p = poses_check(std::string(what) + " undone"); !p.empty()) return p;
    if (undo_e() || em_error_occurred_f()) return std::string(what) + ": redo reported an error";
    if (dc_document_undo_state_get_f(document_) != DC_UNDO_CAN_UNDO) return std::string(what) + ": redo left no undo";
    if (std::string d = image_difference(after, image_get(document_)); !d.empty())
        return std::string(what) + ": redo did not give back the dance after: " + d;
    return poses_check(std::string(what) + " redone");
}

std::string sequence_class::step_check(int32_t index) {
    using step_function = step_kind (sequence_class::*)();
    struct weighted {
        step_function step;
        uint32_t weight;
    };
    static const weighted steps[] = {
        {&sequence_class::clear_step, 3},         {&sequence_class::cut_step, 3},
        {&sequence_class::insert_step, 3},        {&sequence_class::key_frame_step, 3},
        {&sequence_class::retrograde_step, 3},    {&sequence_class::mirror_step, 4},
        {&sequence_class::thin_step, 2},          {&sequence_class::time_scale_step, 4},
        {&sequence_class::key_move_step, 3},      {&sequence_class::frame_rate_step, 1},
        {&sequence_class::paste_step, 8},         {&sequence_class::snap_step, 6},
        {&sequence_class::dancer_add_step, 1},    {&sequence_class::dancer_import_step, 1},
        {&sequence_class::dancer_delete_step, 1}, {&sequence_class::rotate_step, 2},
        {&sequence_class::height_step, 2},        {&sequence_class::assume_step, 3},
        {&sequence_class::range_edit_step, 4},    {&sequence_class::attributes_step, 1},
        {&sequence_class::joint_colours_step, 1}, {&sequence_class::stage_drag_step, 3},
    };
    // The commands only the windows run join the others when they can be run.
    static const weighted window_steps[] = {
        {&sequence_class::skeleton_edit_step, 3},
        {&sequence_class::parts_replace_step, 3},
        {&sequence_class::walk_step, 3},
    };
    uint32_t total = 0;
    for (const weighted& s : steps) total += s.weight;
    if (command_runner)
        for (const weighted& s : window_steps) total += s.weight;
    // The weights are shares of a total of 62, or 71 with the window steps. A pick of 10 passes
    // clear, cut and insert at 3 each, leaves 1 and lands on the key frame step.
    uint32_t pick = c_.below_f(total);
    const weighted* chosen = steps;
    while (chosen != std::end(steps) && pick >= chosen->weight) pick -= (chosen++)->weight;
    // Passing the whole first list leaves a rest that lies within the second. A pick of 65 leaves
    // 3, which passes the skeleton step and chooses the parts step.
    if (chosen == std::end(steps)) {
        chosen = window_steps;
        while (pick >= chosen->weight) pick -= (chosen++)->weight;
    }
    // Now and then an allocation of the command fails part way.
    fail_at_ = c_.one_in_f(5) ? c_.between_f(1, c_.one_in_f(2) ? 12 : 400) : 0;

    text_.str("");
    text_ << "step " << index << ": ";
    // A moved stamp shows later that the command recorded a step, whatever its kind says. The undo
    // state is kept to see whether the earlier step survived.
    const dt_stamp_type stamp_before = dc_document_command_stamp_last_get_f(document_);
    const int16_t state_before = dc_document_undo_state_get_f(document_);
    const step_kind kind = (this->*chosen->step)();
    hm_allocation_fail_after(0);
    // The text names the planned failure even if the command needed fewer allocations. Whether it
    // really failed is read from the error state in the next line.
    if (fail_at_) text_ << " (allocation " << fail_at_ << " fails)";
    const bool failed = em_error_occurred_f();
    em_error_reset();
    const std::string what = text_.str();
    if (log_) log_->push_back(what);
    std::string order;
    // Keys out of order and poses that do not follow the keys are wrong after any step, so they
    // are checked before success and failure part.
    image_type after = image_get(document_, &order);
    if (!order.empty()) return what + ": keys out of order: " + order;
    if (std::string problem = poses_check(what); !problem.empty()) return problem;
    const dt_stamp_type stamp_after = dc_document_command_stamp_last_get_f(document_);
    const int16_t state = dc_document_undo_state_get_f(document_);
    // The dance as the step found it, after any preparation of the command (current_).
    const image_type& before = current_;

    if (kind == STEP_CLEARS_UNDO) {
        last_valid_ = false;
        if (failed && after != before)
            return what + ": failed, yet changed the dance: " + image_difference(before, after);
        if (!failed && state != DC_UNDO_NOTHING) return what + ": left something to undo";
        // The image becomes the starting point of the next step, whether the deletion worked or
        // not.
        current_ = std::move(after);
        return "";
    }
    if (failed) {
        if (after != before) return what + ": failed, yet changed the dance: " + image_difference(before, after);
        // A failed command may lose the earlier undo, but it must not offer one of its own.
        if (state == DC_UNDO_CAN_UNDO && stamp_after != stamp_before) return what + ": failed, yet recorded a step";
        // Undo is gone or differs from before, so the images kept of the last step no longer
        // apply.
        if (state == DC_UNDO_NOTHING || stamp_after != stamp_before || state != state_before) {
            last_valid_ = false;
            return "";
        }
        // A step refused before it began leaves the last one undoable.
        if (last_valid_ && state == DC_UNDO_CAN_UNDO) return undo_check(last_before_, last_after_, what.c_str());
        return "";
    }
    // No stamp was used, so the command had nothing to do. The dance must then be unchanged, and
    // if the last step is still undoable it is undone and redone against its own images.
    if (stamp_after == stamp_before) {
        if (after != before)
            return what + ": changed the dance without recording a step: " + image_difference(before, after);
        if (last_valid_ && state == DC_UNDO_CAN_UNDO && state_before == DC_UNDO_CAN_UNDO)
            return undo_check(last_before_, last_after_, what.c_str());
        if (state != state_before) last_valid_ = false;
        return "";
    }
    // A step was recorded but cannot be undone. That is accepted only when it changed nothing, and
    // the images of the previous step are then out of use.
    if (state != DC_UNDO_CAN_UNDO) {
        last_valid_ = false;
        if (after != before) return what + ": changed the dance, yet left nothing to undo";
        return "";
    }
    if (std::string problem = undo_check(before, after, what.c_str()); !problem.empty()) return problem;
    last_valid_ = true;
    // before refers to current_, so the images may be moved only after the check above has
    // finished with them.
    last_before_ = std::move(current_);
    last_after_ = after;
    current_ = std::move(after);
    return "";
}

void sequence_class::before_refresh() {
    // The last step is dropped too, because its image from afterwards no longer matches the dance.
    current_ = image_get(document_);
    last_valid_ = false;
}

// Saves the dance, reads the file back and compares the two.
std::string sequence_class::save_check() {
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    int16_t volume = 0;
    int32_t folder = 0;
    if (hf_path_to_folder(save_folder, volume, folder) != 0) return "the save folder is missing";
    file.volume_ref_num = volume;
    file.directory_id = folder;
    fmi_file_identifier_name_set_f(&file, "Sequence.zva");
    if (dc_document_save_to_file_e(document_, &file)) return "saving failed";
    // Taken after saving and not before, so it shows the document as the save left it.
    const image_type saved = image_get(document_);
    if (command_runner) command_runner->windows_close(document_);
    // The document is closed before the file is opened again, so what is read comes from the file.
    // If opening fails, document_ says that there is none and dispose skips it.
    dc_document_dispose_f(document_, false);
    document_ = dc_document_read_f(&file, FM_READ_ONLY);
    if (document_ == DC_NO_DOCUMENT) return "the saved dance does not open";
    if (std::string d = image_difference(saved, image_get(document_)); !d.empty())
        return "the saved dance reads back otherwise: " + d;
    return "";
}

void sequence_class::dispose() {
    // No planned failure may hit the clean-up. The lists are emptied and the documents marked as
    // gone below, so a second call finds nothing to release.
    hm_allocation_fail_after(0);
    for (DT_DATA_HNDL record : disposables_) dt_data_dispose(record);
    disposables_.clear();
    for (JTS_SELECTION_HNDL joints : joint_selections_) jts_joint_selection_dispose(joints);
    joint_selections_.clear();
    for (SJV_VALUES_HNDL pose : poses_) sjv_joints_values_dispose(pose);
    poses_.clear();
    if (clipboard_) dt_data_dispose(clipboard_);
    clipboard_ = nullptr;
    // A window showing a document is closed before the document itself goes.
    for (int32_t* d : {&document_, &library_}) {
        if (*d != DC_NO_DOCUMENT && command_runner) command_runner->windows_close(*d);
        if (*d != DC_NO_DOCUMENT) dc_document_dispose_f(*d, false);
        *d = DC_NO_DOCUMENT;
    }
    window_document = DC_NO_DOCUMENT;
}

std::string sequence_class::run(int32_t steps) {
    // A dance that could not be built is no finding about the edits. The run ends without a
    // problem, and the destructor releases what was made.
    if (!dance_build()) {
        em_error_reset();
        return "";
    }
    current_ = image_get(document_);
    // Stops early when the bytes have run out, since every further choice would be 0.
    for (int32_t i = 0; i < steps && !c_.exhausted_f(); ++i) {
        std::string problem = step_check(i);
        // Records a step made for itself are not kept between steps.
        for (DT_DATA_HNDL record : disposables_) dt_data_dispose(record);
        disposables_.clear();
        for (JTS_SELECTION_HNDL joints : joint_selections_) jts_joint_selection_dispose(joints);
        joint_selections_.clear();
        for (SJV_VALUES_HNDL pose : poses_) sjv_joints_values_dispose(pose);
        poses_.clear();
        // Returned only after the temporaries of the step are released. Nothing is saved after a
        // problem.
        if (!problem.empty()) return problem;
    }
    std::string problem = save_check();
    em_error_reset();
    return problem;
}

} // namespace

void edit_sequence_set_up(const std::string& folder) {
    save_folder = folder;
    dnd_dance_document_initialize();
    DC_DOCUMENT_HOOKS hooks{};
    // Range edits are given a window and not a document, and ask here which dance it shows. Other
    // window numbers have none.
    hooks.window_document_id_get_f = [](int32_t window) {
        return window == SEQUENCE_WINDOW ? window_document : DC_NO_DOCUMENT;
    };
    dc_document_hooks.install(hooks);
    // The human figure is loaded once, as the program does at start.
    hms_human_skeleton_get_f();
    // The human figure is in memory before a run begins, so its records do not show up as left
    // behind in edit_sequence_run.
    sdc_skeleton_documents_unused_purge();
    em_error_reset();
}

void edit_sequence_tear_down() {
    dc_document_hooks.reset();
    command_runner = nullptr;
}

// The pointer itself is kept, so the runner has to live until another one is set or
// edit_sequence_tear_down drops it.
void edit_sequence_command_runner_set(command_runner_class* runner) { command_runner = runner; }

std::string edit_sequence_run(choices_class& choices, int32_t steps, std::vector<std::string>* log) {
    // The count of live handles is the yardstick for leaks and has to be taken before anything of
    // the run is made.
    const int32_t live = hm_live_handle_count();
    std::string problem;
    {
        // The sequence lives in a block of its own, so its destructor has released the dances and
        // records before the handles are counted again.
        sequence_class sequence(choices, log);
        problem = sequence.run(steps);
    }
    sdc_skeleton_documents_unused_purge();
    em_error_reset();
    // Leftovers are reported only when the run found nothing else, so the first problem is not
    // hidden.
    if (problem.empty() && hm_live_handle_count() != live)
        problem = "records left behind: " + std::to_string(hm_live_handle_count() - live);
    return problem;
}

std::string edit_sequence_dancers_difference(int32_t expected, int32_t actual) {
    const auto dancers = [](int32_t document) {
        // Stamps are set aside because two documents with the same dancers can have reached them
        // through different commands.
        image_type image = image_get(document, nullptr, false);
        const std::string within =
            "/" + kind_text(DT_DATA_KIND_DANCE) + "#0/" + kind_text(DT_DATA_KIND_DANCERS_ARRAY) + "#";
        // Keeps the entries whose path starts with the dancers' array of the dance, which takes in
        // the array and everything below it. The prefix ends before the id, so any id matches.
        std::erase_if(image, [&](const image_entry& e) { return e.path.rfind(within, 0) != 0; });
        return image;
    };
    return image_difference(dancers(expected), dancers(actual));
}

std::string edit_sequence_records_difference(int32_t expected, int32_t actual) {
    // Compares the two documents whole, with the stamps set aside, so the dance's own records
    // count as well as the dancers.
    return image_difference(image_get(expected, nullptr, false), image_get(actual, nullptr, false));
}

std::string edit_sequence_seed_run(uint64_t seed, int32_t steps) {
    seeded_choices_class choices(seed);
    std::vector<std::string> log;
    const std::string problem = edit_sequence_run(choices, steps, &log);
    // An empty result means that the run held. Otherwise the text lists the logged steps, one to a
    // line and in order, with the problem last.
    if (problem.empty()) return problem;
    std::string text;
    for (const std::string& step : log) text += step + "\n";
    return text + problem;
}

} // namespace edit_sequence
