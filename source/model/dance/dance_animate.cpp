/*
 * Works out which frame of a dance is due at a clock time and fills in each playing dancer's pose,
 * place, height and turn from the surrounding keys. dn_dance_animate_initialize_f builds one
 * record with the playback state and an element per dancer; a step then takes a time, runs
 * daf_dance_animate_frame_begin_f and closes with daf_dance_animate_frame_end_f. Seeking, a new
 * rate, a pause or a loop sets the restart flag, which makes the next begin locate the keys afresh
 * and is cleared by the end. Records stay locked during play because elements hold pointers into
 * them; da_dance_animate_pause returns the locks.
 */
#include "dance/dance_animate.h"

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "core/object_class.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_recorder.h"
#include "dance/dance_selection.h"
#include "dance/dance_timer.h"
#include "dance/interp_modes.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_ordered_array.h"
#include "gen/fraction.h"
#include "quaternion/key_frame_interpolation.h"
#include "skeleton/joint_values.h"

namespace {

// The silent defaults used until sound hooks are installed. With speech reported absent,
// da_dance_animate_dancer_add_e opens no channel, and the talking-note functions then return early
// or pass over the dancer.
bool sound_mute_default() { return false; }
bool sound_speech_absent() { return false; }
void* sound_channel_none(const TTS_VOICE_DESCRIPTION_TYPE*) { return nullptr; }
void sound_channel_close_default(void*) {}
float sound_rate_default(void*) { return 0.0f; }
void sound_rate_set_default(void*, float) {}
void sound_prepare_default(void*, const char*) {}

// The order must match the members of DA_SOUND_HOOKS. The last slot, which continues speech,
// reuses the empty close function because both take just the channel.
constexpr DA_SOUND_HOOKS sound_defaults = {
    sound_mute_default, sound_speech_absent,    sound_channel_none,    sound_channel_close_default,
    sound_rate_default, sound_rate_set_default, sound_prepare_default, sound_channel_close_default};

// The data kinds of the key blocks, in block order.
constexpr int32_t kAnimateBlockKinds[DA_KEY_BLOCK_COUNT] = {DT_DATA_KIND_KEY_BODY_ANGLES, DT_DATA_KIND_KEY_LOCATIONS,
                                                            DT_DATA_KIND_KEY_TURNS, DT_DATA_KIND_KEY_HEIGHTS,
                                                            DT_DATA_KIND_DANCER_NOTES};
// Bytes each block's values need after the element header.
constexpr int32_t kAnimateBlockDataSizes[DA_KEY_BLOCK_COUNT] = {0, 8, 2, 4, 1};

DA_ANIMATE_DATA_TYPE_STRUCT* animate_of(DT_DATA_HNDL animate_data) { return da_animate_data_get_f(animate_data); }

int32_t animate_element_count(DT_DATA_HNDL animate_data) { return dt_data_element_count_get_f(animate_data); }

// Whether the record can serve as the block's keys: an ordered key record of the kind whose
// elements hold the block's values (the body keys: one rotation per joint of the pose).
bool block_record_usable(const DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e, int16_t block, DT_DATA_HNDL record) {
    // The element size less its header is what one key holds, so a record with elements that are
    // too small is turned away before any interpolation reads from it.
    if (!ky_key_frame_record_check_f(record)) return false;
    const int32_t data = dt_data_element_size_get_f(record) - KY_ELEMENT_HEADER_SIZE;
    // Body keys must match exactly, at 8 bytes a joint: a pose of 20 joints needs 160 bytes, and a
    // record made for another number of joints is refused. The other blocks only need a minimum.
    if (block == DA_KEYS_BODY_ANGLES)
        return data == 8 * static_cast<int32_t>(sjv_joints_values_orientation_count_get_f(e.joint_values));
    return data >= kAnimateBlockDataSizes[block];
}

// The dancer's record for the block, null when it has none that can serve.
DT_DATA_HNDL block_record_get(const DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e, int16_t block) {
    // A refused record gives null, which the rest of the code treats like a dancer without keys of
    // that kind.
    DT_DATA_HNDL record = dr_dancer_info_get_f(e.dancer, kAnimateBlockKinds[block]);
    return block_record_usable(e, block, record) ? record : DT_DATA_HNDL{};
}

// The keys around `frame`: the last at or before it and the one after, or the first key when
// none lies at or before it.
void block_locate(DA_KEY_DATA_TYPE_STRUCT& b, int32_t frame) {
    // An index or frame of -1 means there is no such key. With keys at 10, 20 and 30, frame 20
    // gives previous 20 and next 30, frame 5 gives no previous and next 10, and frame 35 gives
    // previous 30 and no next.
    b.previous_key = b.next_key = -1;
    b.previous_key_frame = b.next_key_frame = -1;
    if (!b.record) return;
    const int32_t previous = dt_data_element_index_equal_or_less_get_f(b.record, frame);
    if (previous < 0) {
        b.next_key = dt_data_element_index_equal_or_greater_get_f(b.record, frame);
    } else {
        b.previous_key = previous;
        b.previous_key_frame =
            reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(b.record, previous))->id;
        b.next_key = dt_data_element_next_get_f(b.record, previous);
    }
    if (b.next_key >= 0)
        b.next_key_frame =
            reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(b.record, b.next_key))->id;
}

const char* block_key_data(DT_DATA_HNDL record, int32_t index) {
    // The values follow the element header directly. The pointer leads into the record itself, so
    // it holds only while the record stays locked and its elements are not rearranged.
    return index < 0 ? nullptr : dt_data_element_index_ptr_get_f(record, index) + KY_ELEMENT_HEADER_SIZE;
}

// Points the block at its keys' values and its scratch value (records locked).
void block_pointers_set(DA_KEY_DATA_TYPE_STRUCT& b) {
    // A missing key or record leaves a null pointer, and the interpolators test these pointers,
    // not the indexes, to see which keys exist.
    b.previous_key_data = b.record ? block_key_data(b.record, b.previous_key) : nullptr;
    b.next_key_data = b.record ? block_key_data(b.record, b.next_key) : nullptr;
    b.scratch_data =
        b.scratch_record ? dt_data_element_index_ptr_get_f(b.scratch_record, 0) + KY_ELEMENT_HEADER_SIZE : nullptr;
}

// A copy of the record without its keys, holding one element; null when it cannot be made.
DT_DATA_HNDL scratch_make(DT_DATA_HNDL record) {
    if (!record) return nullptr;
    DT_DATA_HNDL scratch = dt_data_duplicate_without_elements_f(record);
    // dt_data_element_count_set_e answers true on an error, so the half-made copy is disposed here
    // and the caller sees null.
    if (scratch && dt_data_element_count_set_e(scratch, 1)) {
        dt_data_dispose(scratch);
        return nullptr;
    }
    return scratch;
}

bool still_in_dance(const DA_ANIMATE_DATA_TYPE_STRUCT* ad, const DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e) {
    // Comparing the handle as well as the id matters because dancers are renumbered: after a
    // deletion the same id can belong to another dancer.
    return e.dancer && dn_dancer_hndl_get_f(ad->document, e.dancer_id) == e.dancer;
}

// The figure submitter of a dancer that is gone or was replaced.
void element_submitter_release(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e) {
    if (e.figure_submitter) e.figure_submitter->dispose();
    e.figure_submitter = nullptr;
}

void element_release(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e) {
    element_submitter_release(e);
    sjv_joints_values_dispose(e.joint_values);
    e.joint_values = nullptr;
    da_dance_animate_interp_data_dispose(e.interpolation_data);
    e.interpolation_data = nullptr;
    // Only the scratch records belong to the element; the key records belong to the dancer and are
    // left alone. Clearing each field after disposal keeps a later release from disposing it
    // twice.
    for (DA_KEY_DATA_TYPE_STRUCT& b : e.keys) {
        dt_data_dispose(b.scratch_record);
        b.scratch_record = nullptr;
    }
    if (e.speech_channel) da_sound_hooks.get().speech_channel_close(e.speech_channel);
    e.speech_channel = nullptr;
}

// The joint-angle data and pose for the element's dancer; false (errors reported) when they
// cannot be made.
bool element_pose_make(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e, DT_DATA_HNDL skeleton) {
    // Holding needs no interpolation data, so a null result is accepted in that mode alone. On
    // failure whatever was made stays in the element, for a later release to dispose.
    e.interp_mode = dr_dancer_joint_angles_interp_mode_get_f(e.dancer);
    e.interpolation_data = itm_dancer_interpolation_data_create_f(e.dancer);
    e.joint_values = sjv_joints_values_create_f(skeleton);
    return e.joint_values && (e.interpolation_data || e.interp_mode == ITM_MODE_HOLD) && !em_error_occurred_f();
}

// The time at which a frame shows, from the start time at the effective rate.
int32_t animate_frame_time(const DA_ANIMATE_DATA_TYPE_STRUCT* ad, int32_t frame) {
    // The product is formed in 64 bits because frames times ticks can exceed 32 bits. Each time is
    // counted from the base frame, not added up frame by frame, so rounding does not accumulate.
    return ad->start_time +
           static_cast<int32_t>(int64_t{frame - ad->base_frame} * DA_TICKS_PER_MINUTE / ad->effective_rate);
}

// (long)(rate x tempo), or 0 when that is below 1 or beyond a long.
int32_t effective_rate_of(int32_t frame_rate, float tempo) {
    // A rate of 180 at tempo 1.5 gives 270; 1 at tempo 0.5 gives 0, which callers report as too
    // low. The upper limit is 2 to the power 31, tested before the cast because converting a
    // larger float is undefined; a NaN fails both tests and also gives 0.
    const float product = static_cast<float>(frame_rate) * tempo;
    return product >= 1.0f && product < 2147483648.0f ? static_cast<int32_t>(product) : 0;
}

bool continuous_play_on() {
    DT_DATA_HNDL preferences = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    // A preferences block shorter than the structure counts as the option being off, so the field
    // is not read beyond the block's end.
    if (!preferences || hm_handle_size(preferences.number()) < static_cast<int32_t>(sizeof(PF_PREFERENCES_TYPE)))
        return false;
    return (*preferences.as<PF_PREFERENCES_TYPE>())->continuous_play != 0;
}

void animate_timer_stop(DA_ANIMATE_DATA_TYPE_STRUCT* ad) {
    if (ad->timer) ad->timer->stop(ad->timer);
}

// Playback's own locks: taken once while playing, given back by a pause. A record that went
// away meanwhile (its dancer deleted) has nothing left to unlock.
void lock_hold(DT_DATA_HNDL record, uint8_t& held) {
    // The held flag makes repeated calls harmless: each holder adds one lock at most, and
    // lock_release gives back exactly that one.
    if (!record || held) return;
    dt_data_lock(record);
    held = 1;
}
void lock_release(DT_DATA_HNDL record, uint8_t& held) {
    if (held && hm_handle_valid(record.number())) dt_data_unlock(record);
    held = 0;
}

// Locks the element's pose and points its orientations at it.
void element_pose_hold(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e) {
    // The lock comes before the pointer is taken, since orientations is kept across steps and must
    // not go stale if memory moves.
    lock_hold(e.joint_values, e.pose_locked);
    e.orientations = sjv_joints_values_orientation_ptr_get_f(e.joint_values);
}

// Makes the record the block's, moving playback's lock over to it while playing.
void block_record_set(DA_KEY_DATA_TYPE_STRUCT& b, DT_DATA_HNDL record, bool playing) {
    // The old record is unlocked before the field is overwritten, because afterwards nothing would
    // remember which record the lock was on.
    if (record != b.record) {
        lock_release(b.record, b.record_locked);
        b.record = record;
    }
    if (playing) {
        lock_hold(b.record, b.record_locked);
        lock_hold(b.scratch_record, b.scratch_locked);
    }
}

// Locates the element's keys around the current frame afresh and points at them.
void element_keys_locate(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e, const DA_ANIMATE_DATA_TYPE_STRUCT* ad) {
    for (int16_t k = 0; k < DA_KEY_BLOCK_COUNT; ++k) {
        DA_KEY_DATA_TYPE_STRUCT& b = e.keys[k];
        // The record is fetched from the dancer again, as keys of a kind may have been added,
        // removed or replaced since the last time. It must be set and locked before it is searched
        // and pointed into.
        block_record_set(b, block_record_get(e, k), true);
        block_locate(b, ad->current_frame);
        block_pointers_set(b);
    }
}

// Takes the dancer now at the element's id: new interpolation data and pose, its keys to be
// located afresh. False when the dancer cannot be played.
bool element_rebind(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e, DT_DATA_HNDL dancer) {
    element_submitter_release(e);
    // The pose is unlocked before it is disposed, and its orientation pointer is cleared with it
    // so that nothing points into freed memory.
    lock_release(e.joint_values, e.pose_locked);
    sjv_joints_values_dispose(e.joint_values);
    e.joint_values = nullptr;
    e.orientations = nullptr;
    da_dance_animate_interp_data_dispose(e.interpolation_data);
    e.interpolation_data = nullptr;
    e.dancer = dancer;
    e.dancer_id = dr_dancer_id_get_f(dancer);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!skeleton || !element_pose_make(e, skeleton)) {
        // A null dancer takes the element out of play: daf_dance_animate_frame_begin_f passes over
        // it in this and later steps, while the other dancers go on.
        e.dancer = nullptr;
        return false;
    }
    // Makes daf_key_data_initialize lock the new pose and locate the new dancer's keys even in the
    // middle of play, when the restart flag is not set.
    e.rebound = 1;
    return true;
}

// Whether the preferences let playback start again at its first frame after the end.
bool playback_loops(const DA_ANIMATE_DATA_TYPE_STRUCT* ad) { return !ad->recorder && continuous_play_on(); }

// The program-wide pause toggle of the frame step: a mouse press (or a redraw pass) shows one
// more frame, then stops.
bool frame_pause_toggle = false;

} // namespace

constinit hk_hook_table<DA_SOUND_HOOKS> da_sound_hooks{sound_defaults};

DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* da_dance_animate_elements_get_f(DT_DATA_HNDL animate_data) {
    // Answers null for a record without dancers. The pointer leads into the record, so it must be
    // fetched again after elements are added.
    if (animate_element_count(animate_data) <= 0) return nullptr;
    return reinterpret_cast<DA_DANCER_ANIMATE_DATA_TYPE_STRUCT*>(dt_data_element_index_ptr_get_f(animate_data, 0));
}

// Making and disposing ----------------------------------------------------------------------------

DT_DATA_HNDL da_dance_animate_data_create_f(vic_view_item_class* view_item, int32_t start_frame, int32_t end_frame,
                                            int32_t frame_rate, float tempo, da_background_function background) {
    const int32_t rate = effective_rate_of(frame_rate, tempo);
    if (rate == 0) {
        em_error_report_with_string_resource(DA_STRING_RATE_TOO_LOW);
        return nullptr;
    }
    DT_DATA_HNDL animate_data =
        dt_data_create_without_template_f(DA_DATA_KIND_ANIMATE, sizeof(DA_ANIMATE_DATA_TYPE_STRUCT),
                                          sizeof(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT), DT_ELEMENT_KIND_GENERIC);
    if (!animate_data) return nullptr;
    dt_data_memory_only_set(animate_data, 1);
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    ad->drawing_parameters = SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT{};
    ad->effective_rate = rate;
    ad->ticks_per_frame = DA_TICKS_PER_MINUTE / rate;
    ad->base_frame = ad->current_frame = ad->first_frame = start_frame;
    ad->end_frame = end_frame;
    // A start time of -1 means playback has not begun; the first frame step puts its own time
    // there.
    ad->start_time = ad->last_drawn_time = -1;
    // One frame before the start, so the first frame does not pass for one already drawn.
    ad->last_drawn_frame = start_frame - 1;
    ad->restart = ad->timer_in_use = ad->update_control_panel = 1;
    ad->frame_rate = frame_rate;
    ad->tempo = tempo;
    ad->background_function = background;
    ad->view_item = view_item;
    // The caller must set the document before adding dancers: da_dance_animate_dancer_add_e reads
    // the talking-notes setting through it, and da_dance_animate_dancer_initialize locates keys
    // only for dancers found in it.
    ad->document = DC_NO_DOCUMENT;
    return animate_data;
}

bool da_dance_animate_dancer_add_e(DT_DATA_HNDL animate_data, DT_DATA_HNDL dancer, const gm_color_type*,
                                   int16_t color_index) {
    // Answers true for an error, as its name ending in _e suggests. With a null argument nothing
    // is added and the pending error state is returned.
    if (!animate_data || !dancer) return em_error_occurred_f();
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!skeleton) {
        em_error_report_with_string("da_dance_animate_dancer_add_e - NULL skeleton");
        return true;
    }
    // The element is built on the stack and copied in once complete, so a failure on the way
    // leaves the record without a half-made dancer.
    DA_DANCER_ANIMATE_DATA_TYPE_STRUCT e{};
    e.dancer = dancer;
    e.dancer_id = dr_dancer_id_get_f(dancer);
    e.color_index = color_index;
    e.pending_note_frame = -1;
    if (!element_pose_make(e, skeleton)) {
        element_release(e);
        return true;
    }
    // Only the records are noted here, after the pose exists, since the body keys are checked
    // against its number of joints. Finding the keys is left to
    // da_dance_animate_dancer_initialize.
    for (int16_t k = 0; k < DA_KEY_BLOCK_COUNT; ++k) {
        e.keys[k].kind = kAnimateBlockKinds[k];
        e.keys[k].record = block_record_get(e, k);
    }
    const int32_t document = animate_of(animate_data)->document;
    if (!da_sound_hooks.get().sound_mute_get() && dn_dance_talking_notes_get_f(document) &&
        da_sound_hooks.get().speech_present()) {
        TTS_VOICE_DESCRIPTION_TYPE voice{};
        const bool has_voice = dr_dancer_voice_descrition_get_f(dancer, &voice);
        e.speech_channel = da_sound_hooks.get().speech_channel_open(has_voice ? &voice : nullptr);
        // The voice's own rate is kept so that the tempo can be applied to it each time.
        // Multiplying the current rate instead would compound: twice at tempo 1.5 would give 2.25.
        if (e.speech_channel) e.base_speech_rate = da_sound_hooks.get().speech_rate_get(e.speech_channel);
    }
    const int32_t index = animate_element_count(animate_data);
    if (dt_data_element_count_set_e(animate_data, index + 1)) {
        // The element has not reached the record yet, so da_dance_animate_data_dispose would not
        // find it and it must be released here.
        element_release(e);
        return true;
    }
    // A bytewise copy moves ownership of the pose, interpolation data and channel into the record;
    // the local element must not be released after this.
    std::memcpy(dt_data_element_index_ptr_get_f(animate_data, index), &e, sizeof e);
    da_dance_animate_dancer_initialize(animate_data, index, true);
    return em_error_occurred_f();
}

void da_dance_animate_dancer_initialize(DT_DATA_HNDL animate_data, int32_t index, bool make_scratch) {
    if (!animate_data || index < 0 || index >= animate_element_count(animate_data)) return;
    // Making scratch records allocates memory, and the lock keeps the state and element references
    // below valid meanwhile.
    dt_data_lock(animate_data);
    const DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e = da_dance_animate_elements_get_f(animate_data)[index];
    if (still_in_dance(ad, e)) {
        for (DA_KEY_DATA_TYPE_STRUCT& b : e.keys) {
            // Sets key indexes and frames only. The pointers to the values are set by
            // element_keys_locate at the first frame step, once the records are locked.
            block_locate(b, ad->base_frame);
            // Made once and then kept: da_dance_animate_frame_set passes false, so seeking
            // allocates no scratch records.
            if (make_scratch && !b.scratch_record) b.scratch_record = scratch_make(b.record);
        }
    }
    dt_data_unlock(animate_data);
}

DT_DATA_HNDL dn_dance_animate_initialize_f(int32_t document, vic_view_item_class* view_item,
                                           da_background_function background, int32_t start_frame, int32_t end_frame,
                                           DT_DATA_HNDL selection, bool) {
    DT_DATA_HNDL animate_data =
        da_dance_animate_data_create_f(view_item, start_frame, end_frame, dn_dance_frame_rate_get_f(document),
                                       dn_dance_tempo_get_f(document), background);
    if (!animate_data) return nullptr;
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    ad->document = document;
    TIM_TIMER_STRUCT* timer = dnt_dance_timer_create_f(document, true);
    // Fetched again because creating the timer may have moved the record.
    ad = animate_of(animate_data);
    ad->timer = timer;
    bool failed = !timer;
    if (timer)
        timer->ticks_set(timer, static_cast<int32_t>(int64_t{start_frame} * DA_TICKS_PER_MINUTE / ad->effective_rate));
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count && !failed; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!dancer || !dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO)) {
            failed = true;
            break;
        }
        // Without a selection every dancer plays; with one, dancers outside it simply get no
        // element.
        if (selection && !dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer))) continue;
        gm_color_type colour{};
        dr_dancer_color_get(dancer, &colour);
        const auto* info = *dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO).as<DR_DANCER_INFO_TYPE>();
        failed = da_dance_animate_dancer_add_e(animate_data, dancer, &colour, info->normal_color_index);
    }
    if (failed || em_error_occurred_f()) {
        // Also disposes the timer and the dancers added so far, so the caller has nothing to clean
        // up after a null answer.
        da_dance_animate_data_dispose(animate_data);
        return nullptr;
    }
    return animate_data;
}

void da_dance_animate_interp_data_dispose(DT_DATA_HNDL data) {
    if (!data) return;
    // Spline data has a disposer of its own, so the record's kind decides which one is called.
    if (dt_data_kind_get_f(data) == UQ_SPLINE_INTERP_DATA_KIND)
        uq_spline_interp_data_dispose(data);
    else
        dt_data_dispose(data);
}

void da_dance_animate_data_dispose(DT_DATA_HNDL animate_data) {
    if (!animate_data) return;
    // The locks must be given back before the records they are on are disposed.
    da_dance_animate_pause(animate_data);
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    tim_timer_dispose(ad->timer);
    ad->timer = nullptr;
    const int32_t n = animate_element_count(animate_data);
    for (int32_t i = 0; i < n; ++i) element_release(da_dance_animate_elements_get_f(animate_data)[i]);
    ad = animate_of(animate_data);
    // The record owns its recorder. The view item, the renderer and the dancers are not owned and
    // are left alone.
    if (ad->recorder) ad->recorder->dispose();
    ad->recorder = nullptr;
    dt_data_dispose(animate_data);
}

// Changing while playing ----------------------------------------------------------------------------

void da_dance_animate_frame_set(DT_DATA_HNDL animate_data, int32_t frame) {
    if (!animate_data) return;
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    ad->restart = 1;
    // Moving the base together with the current frame and clearing the start time makes the next
    // step count from here: after a jump to frame 40, the time of that step becomes the time of
    // frame 40.
    ad->current_frame = ad->base_frame = frame;
    ad->start_time = ad->last_drawn_time = -1;
    ad->last_drawn_frame = frame - 1;
    const int32_t n = animate_element_count(animate_data);
    // Keys are found again for the new base frame, since playing only ever moves them forward and
    // a jump may go back.
    for (int32_t i = 0; i < n; ++i) da_dance_animate_dancer_initialize(animate_data, i, false);
    ad = animate_of(animate_data);
    if (ad->timer) ad->timer->ticks_set(ad->timer, static_cast<int32_t>(int64_t{frame} * ad->ticks_per_frame));
}

void da_dance_animate_frame_rate_set(DT_DATA_HNDL animate_data, int32_t frame_rate, float tempo) {
    if (!animate_data) return;
    const int32_t rate = effective_rate_of(frame_rate, tempo);
    // A refused rate leaves the old rate and tempo in force.
    if (rate == 0) {
        em_error_report_with_string_resource(DA_STRING_RATE_TOO_LOW);
        return;
    }
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    ad->frame_rate = frame_rate;
    ad->tempo = tempo;
    // The tempo is stored before this return because speech uses it directly: 180 at 1.0 and 90 at
    // 2.0 give the same effective rate but different speaking rates.
    if (rate == ad->effective_rate) return;
    // Makes the next step recompute the cached times of the previous keys, which were worked out
    // at the old rate.
    ad->restart = 1;
    if (ad->start_time >= 0) {
        // The frame on screen stays: the time since the start is rescaled to the new rate.
        const int32_t now = ad->timer_in_use && ad->timer ? ad->timer->ticks_get(ad->timer) : ad->frame_counter;
        // Elapsed time times rate must stay equal. Starting at 1000 with 600 ticks gone at rate
        // 180, a rate of 360 needs 300 ticks, so the clock is set to 1300. The start time itself
        // does not move.
        const auto rescaled =
            static_cast<int32_t>(ad->start_time + int64_t{now - ad->start_time} * ad->effective_rate / rate);
        if (ad->timer_in_use && ad->timer)
            ad->timer->ticks_set(ad->timer, rescaled);
        else
            ad->frame_counter = rescaled;
    }
    // Stored only after the rescaling, which still needs the old rate.
    ad->effective_rate = rate;
    // At least 1, since very high rates would divide down to 0 and daf_current_time_get_f divides
    // by this.
    ad->ticks_per_frame = DA_TICKS_PER_MINUTE / rate > 0 ? DA_TICKS_PER_MINUTE / rate : 1;
}

void da_dance_animate_recorder_obj_set(DT_DATA_HNDL animate_data, da_dance_recorder_class* recorder) {
    if (!animate_data) return;
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    // The record takes over the recorder and disposes the one it replaces; setting the same
    // recorder again must not dispose it.
    if (ad->recorder && ad->recorder != recorder) ad->recorder->dispose();
    ad->recorder = recorder;
}

da_dance_recorder_class* da_dance_animate_recorder_obj_get_f(DT_DATA_HNDL animate_data) {
    return animate_data ? animate_of(animate_data)->recorder : nullptr;
}

void da_dance_animate_renderer_set(DT_DATA_HNDL animate_data, llri_low_level_renderer_intf* renderer) {
    if (animate_data) animate_of(animate_data)->renderer = renderer;
}

void da_dance_animate_pause(DT_DATA_HNDL animate_data) {
    if (!animate_data) return;
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    const int32_t n = animate_element_count(animate_data);
    DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* elements = da_dance_animate_elements_get_f(animate_data);
    // Calling this again is harmless, as the held flags are clear after the first pass. The timer
    // is not touched here.
    for (int32_t i = 0; i < n; ++i) {
        DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e = elements[i];
        lock_release(e.joint_values, e.pose_locked);
        for (DA_KEY_DATA_TYPE_STRUCT& b : e.keys) {
            lock_release(b.record, b.record_locked);
            lock_release(b.scratch_record, b.scratch_locked);
        }
    }
    // The animation record is unlocked last because the loop above works through pointers into it.
    if (ad->locked) dt_data_unlock(animate_data);
    ad->locked = ad->keys_ready = 0;
    // With the flags cleared, the next frame step locks everything again and renews its pointers.
    // The start time is kept, so playback is not rebased.
    ad->restart = 1;
}

// The frame step's model side ---------------------------------------------------------------------

int32_t daf_current_time_get_f(DT_DATA_HNDL animate_data) {
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    if (!ad->timer_in_use || !ad->timer || ad->recorder) {
        if (ad->frame_counter < 0) ad->frame_counter = 0;
        // Each call counts one tick, giving 0, 1, 2 and so on, so it must be called just once per
        // step. The first branch serves recordings and playback without a timer.
        return ad->frame_counter++;
    }
    const int32_t time = ad->timer->ticks_get(ad->timer);
    if (time < ad->last_drawn_time && ad->ticks_per_frame != 0 && !ad->recorder) {
        // The clock ran back (a movie was rewound): play on from the frame of its time.
        int32_t frame = ad->base_frame + (time - ad->start_time) / ad->ticks_per_frame;
        if (frame < 0) frame = 0;
        da_dance_animate_frame_set(animate_data, frame);
    }
    return time;
}

int16_t daf_current_frame_set_f(DT_DATA_HNDL animate_data, int32_t time) {
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    if (ad->recorder) {
        // A recording runs on the step clock, one tick a frame: the frame due is that of the
        // tick (the in-betweens are the ticks inside a frame), and the recording ends after the
        // tick that shows the last frame of its range.
        const int64_t elapsed = int64_t{time} - ad->start_time;
        // The end frame is exclusive. With base 0 and end 10, the tick that lands exactly on frame
        // 9 is still recorded and the next one ends the recording.
        if (elapsed * ad->effective_rate > int64_t{ad->end_frame - 1 - ad->base_frame} * DA_TICKS_PER_MINUTE)
            return DA_STATUS_END;
        ad->current_frame = ad->base_frame + static_cast<int32_t>(elapsed * ad->effective_rate / DA_TICKS_PER_MINUTE);
        return DA_FRAME_DUE;
    }
    for (;;) {
        // A frame includes the tick on its far edge. At 20 ticks a frame from base 0 and start 0,
        // times 0 to 20 show frame 0 and 21 to 40 show frame 1; a late step passes over the frames
        // between without drawing them.
        if (int64_t{time - ad->start_time} * ad->effective_rate <=
            int64_t{ad->current_frame - ad->base_frame + 1} * DA_TICKS_PER_MINUTE)
            return DA_FRAME_DUE;
        if (ad->current_frame + 1 < ad->end_frame) {
            ++ad->current_frame;
            continue;
        }
        if (!playback_loops(ad)) return DA_STATUS_END;
        animate_timer_stop(ad);
        ad->restart = 1;
        // Nothing is computed in this step: the state goes back to the first frame, and the next
        // step draws it and restarts the timer.
        da_dance_animate_frame_set(animate_data, ad->first_frame);
        return DA_STATUS_SHOW;
    }
}

int16_t daf_frame_step_due_f(DT_DATA_HNDL animate_data, int32_t time) {
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    // A recording takes every tick, a redraw must draw even an unchanged frame, and playback that
    // has not started has no time to compare with.
    if (ad->recorder || ad->redraw_mode || ad->start_time == -1) return DA_FRAME_DUE;
    // As daf_current_frame_set_f counts: a frame stays due while the time is within it.
    const int64_t elapsed = int64_t{time - ad->start_time} * ad->effective_rate;
    const int64_t frame_end = int64_t{ad->current_frame - ad->base_frame + 1} * DA_TICKS_PER_MINUTE;
    if (elapsed > frame_end) {
        // The quotient rounded up, less one, agrees with the loop in daf_current_frame_set_f: at
        // 20 ticks a frame, 45 elapsed ticks are 2.25 frames, rounded up to 3, giving base + 2,
        // while exactly 40 give base + 1.
        const int64_t due = ad->base_frame + (elapsed + DA_TICKS_PER_MINUTE - 1) / DA_TICKS_PER_MINUTE - 1;
        if (due < ad->end_frame || playback_loops(ad)) return DA_FRAME_DUE;
        // Leaves the position on the last frame of the range even if steps came too late to draw
        // it, without moving it back.
        ad->current_frame = std::max(ad->current_frame, ad->end_frame - 1);
        return DA_STATUS_END;
    }
    // The same frame must still be computed when its keys are not ready or the clock has run back.
    if (ad->restart || !ad->keys_ready || ad->current_frame != ad->last_drawn_frame || time < ad->last_drawn_time)
        return DA_FRAME_DUE;
    if (ad->timer_in_use && ad->timer) {
        // The first tick after the current frame: starting at 100 with 20 ticks a frame, the base
        // frame ends with tick 120 and the next begins at 121. The difference from the time is at
        // least 1 here, as later times were handled above.
        const int64_t next = ad->start_time + frame_end / ad->effective_rate + 1;
        // The cap returns control to the caller in good time even when a frame lasts long.
        ut_delay(int32_t(std::min<int64_t>(next - time, DA_FRAME_WAIT_TICKS_MOST)));
    }
    return DA_STATUS_SKIP;
}

bool daf_key_data_initialize(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    // In steady play the pointers from the last step still hold, so this search is skipped and the
    // keys only move forward below.
    if (ad->restart || !ad->keys_ready || e->rebound) {
        element_pose_hold(*e);
        element_keys_locate(*e, ad);
    }
    bool none_ahead = true;
    for (DA_KEY_DATA_TYPE_STRUCT& b : e->keys) {
        b.changed = e->rebound;
        // A loop, not a single test, because a late step can pass several keys: with keys at 10,
        // 12 and 14, going from frame 9 to 13 ends with previous 12 and next 14.
        while (b.next_key >= 0 && ad->current_frame >= b.next_key_frame) {
            b.previous_key = b.next_key;
            b.previous_key_frame = b.next_key_frame;
            b.previous_key_data = b.next_key_data;
            b.next_key = dt_data_element_next_get_f(b.record, b.next_key);
            b.next_key_data = block_key_data(b.record, b.next_key);
            b.next_key_frame =
                b.next_key >= 0
                    ? reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(b.next_key_data - KY_ELEMENT_HEADER_SIZE)->id
                    : -1;
            b.changed = 1;
        }
        // The time of the previous key is cached and goes stale when the key changes or when a
        // restart brings a new start time or rate.
        if (b.changed || ad->restart) b.previous_key_time = animate_frame_time(ad, b.previous_key_frame);
        if (b.next_key >= 0) none_ahead = false;
    }
    e->rebound = 0;
    // True when no block, the notes included, has a key still to come; the interpolators add their
    // own answers to this.
    return none_ahead;
}

float da_interp_time_float_get_f(int32_t time, const DA_KEY_DATA_TYPE_STRUCT* b, DT_DATA_HNDL animate_data) {
    const DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    // Both keys must exist; the callers in this file check that first. For keys at 10 and 20, a
    // time five frames after the first gives 0.5. The result stops at 1, so a late time does not
    // overshoot the next key.
    const int64_t elapsed = int64_t{time - b->previous_key_time} * ad->effective_rate;
    const int64_t span = int64_t{b->next_key_frame - b->previous_key_frame} * DA_TICKS_PER_MINUTE;
    const float fraction = static_cast<float>(elapsed) / static_cast<float>(span);
    return fraction > 1.0f ? 1.0f : fraction;
}

int16_t da_interp_time_get_f(int32_t time, const DA_KEY_DATA_TYPE_STRUCT* b, DT_DATA_HNDL animate_data) {
    // Fixed point with 16384 for 1.0, so half way gives 8192; the limit of 1.0 above keeps the
    // value within 16 bits.
    return static_cast<int16_t>(static_cast<int32_t>(da_interp_time_float_get_f(time, b, animate_data) * 16384.0f));
}

bool daf_location_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    const DA_KEY_DATA_TYPE_STRUCT& b = e->keys[DA_KEYS_LOCATIONS];
    float a[2] = {0.0f, 0.0f};
    if (b.previous_key_data) std::memcpy(a, b.previous_key_data, sizeof a);
    // After the last key the dancer stays at its place, and without any keys stands at 0, 0.
    // Before the first key it already stands where that key puts it. True means no later key will
    // move it.
    if (!b.next_key_data) {
        e->location.x = a[0];
        e->location.z = a[1];
        return true;
    }
    float next[2];
    std::memcpy(next, b.next_key_data, sizeof next);
    if (!b.previous_key_data) {
        e->location.x = next[0];
        e->location.z = next[1];
        return false;
    }
    const float f = da_interp_time_float_get_f(time, &b, animate_data);
    // Only x and z are set here; y comes from daf_height_interp, so neither overwrites the other.
    e->location.x = a[0] + (next[0] - a[0]) * f;
    e->location.z = a[1] + (next[1] - a[1]) * f;
    return false;
}

bool daf_height_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    const DA_KEY_DATA_TYPE_STRUCT& b = e->keys[DA_KEYS_HEIGHTS];
    float a = 0.0f;
    if (b.previous_key_data) std::memcpy(&a, b.previous_key_data, sizeof a);
    if (!b.next_key_data) {
        e->location.y = a;
        return true;
    }
    float next;
    std::memcpy(&next, b.next_key_data, sizeof next);
    // As with places, the time before the first key uses that key's height, not a rise from 0.
    e->location.y = b.previous_key_data ? a + (next - a) * da_interp_time_float_get_f(time, &b, animate_data) : next;
    return false;
}

bool daf_rotation_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    const DA_KEY_DATA_TYPE_STRUCT& b = e->keys[DA_KEYS_TURNS];
    uint16_t turn = 0;
    if (b.previous_key_data) std::memcpy(&turn, b.previous_key_data, sizeof turn);
    if (b.next_key_data) {
        uint16_t next;
        std::memcpy(&next, b.next_key_data, sizeof next);
        if (!b.previous_key_data)
            turn = next;
        else
            // The difference as a signed 16-bit value: the turn takes the shorter way.
            turn = static_cast<uint16_t>(
                turn + static_cast<uint16_t>(fr_angle_mult(da_interp_time_get_f(time, &b, animate_data),
                                                           static_cast<int16_t>(static_cast<uint16_t>(next - turn)))));
    }
    // The turn is handed on through the scratch record's single key, not through a field of the
    // element; without a scratch record it is dropped.
    if (b.scratch_data) std::memcpy(b.scratch_data, &turn, sizeof turn);
    return !b.next_key_data;
}

void daf_talking_notes_frame_init(DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* e, DT_DATA_HNDL animate_data) {
    const DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    const DA_KEY_DATA_TYPE_STRUCT& b = e->keys[DA_KEYS_NOTES];
    // A note is prepared only in the step that reaches its key, or after a restart, so it is not
    // spoken again on each frame it spans.
    if (!e->speech_channel || (!b.changed && !ad->restart) || !b.previous_key_data) return;
    // After a restart a note from an earlier frame stays silent; only one that lies exactly on the
    // current frame is spoken.
    if (ad->restart && b.previous_key_frame < ad->current_frame) return;
    e->pending_note_frame = b.previous_key_frame;
    da_sound_hooks.get().speech_rate_set(e->speech_channel, ad->tempo * e->base_speech_rate);
    // The note's text is at most 256 bytes; a note without its end is cut there.
    char text[257];
    std::memcpy(text, b.previous_key_data, sizeof text - 1);
    text[256] = 0;
    da_sound_hooks.get().speech_text_prepare(e->speech_channel, text);
}

void daf_talking_notes_frame_end(DT_DATA_HNDL animate_data, int32_t count) {
    const DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* elements = da_dance_animate_elements_get_f(animate_data);
    for (int32_t i = 0; i < count; ++i) {
        DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e = elements[i];
        // Speech prepared at the start of the step begins only here, at its end, so the voice does
        // not run ahead of the frame it belongs to.
        if (!e.speech_channel || e.pending_note_frame < 0 || ad->current_frame < e.pending_note_frame) continue;
        da_sound_hooks.get().speech_rate_set(e.speech_channel, ad->tempo * e.base_speech_rate);
        da_sound_hooks.get().speech_continue(e.speech_channel);
        // Cleared so that the note is started once and not again at the end of each later step.
        e.pending_note_frame = -1;
    }
}

int16_t daf_dance_animate_frame_begin_f(DT_DATA_HNDL animate_data, int32_t time, bool* finished) {
    *finished = true;
    if (em_error_occurred_f()) return DA_STATUS_FAILED;
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    if (ad->restart) {
        // The flag keeps this to one lock across restarts that come without a pause between them,
        // matching the single unlock in da_dance_animate_pause.
        if (!ad->locked) {
            dt_data_lock(animate_data);
            ad->locked = 1;
        }
        // A start time already set is kept, so a changed rate or a pause does not rebase the
        // count; only a new playback or a jump does.
        if (ad->start_time == -1) ad->start_time = time;
    }
    const int16_t status = daf_current_frame_set_f(animate_data, time);
    // At the end of the range or on a loop nothing has been interpolated, and finished still holds
    // true, so the status has to be looked at first.
    if (status != DA_FRAME_DUE) return status;
    ad = animate_of(animate_data);
    const int32_t n = animate_element_count(animate_data);
    DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* elements = da_dance_animate_elements_get_f(animate_data);
    for (int32_t i = 0; i < n; ++i) {
        DA_DANCER_ANIMATE_DATA_TYPE_STRUCT& e = elements[i];
        if (!e.dancer) continue;
        // Dancers are looked up again in each step because they can be deleted or replaced during
        // play. A deleted one leaves an idle element; another dancer now under the id is taken
        // over by element_rebind.
        DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(ad->document, e.dancer_id);
        if (!dancer) {
            e.dancer = nullptr;
            element_submitter_release(e);
            continue;
        }
        if (dancer != e.dancer && !element_rebind(e, dancer)) continue;
        bool done = daf_key_data_initialize(&e, animate_data);
        daf_talking_notes_frame_init(&e, animate_data);
        // The call stands before "&& done" on purpose: the other way round, a block without
        // further keys would skip the calculation of the ones after it.
        done = itm_joint_angles_interp(time, &e, animate_data) && done;
        done = daf_location_interp(time, &e, animate_data) && done;
        done = daf_height_interp(time, &e, animate_data) && done;
        done = daf_rotation_interp(time, &e, animate_data) && done;
        // One dancer with a key still ahead keeps the whole dance going; idle elements do not hold
        // it up.
        if (!done) *finished = false;
    }
    return em_error_occurred_f() ? DA_STATUS_FAILED : DA_FRAME_DUE;
}

int16_t daf_dance_animate_frame_end_f(DT_DATA_HNDL animate_data, int32_t time, bool finished, bool mouse_down) {
    DA_ANIMATE_DATA_TYPE_STRUCT* ad = animate_of(animate_data);
    ad->keys_ready = 1;
    ad->last_drawn_time = time;
    ad->last_drawn_frame = ad->current_frame;
    // The timer starts only after the first frame has been worked through, so the time spent
    // preparing it does not count as playing time. This must come before the flag is cleared
    // below.
    if (ad->restart && ad->timer) ad->timer->start(ad->timer);
    daf_talking_notes_frame_end(animate_data, animate_element_count(animate_data));
    ad->restart = 0;
    // An empty range still gets this one frame, then ends.
    if (ad->base_frame >= ad->end_frame) return DA_STATUS_LAST;
    // A recording goes on to the end of its range, keys or no keys.
    if (finished && !mouse_down && !ad->recorder) {
        if (!playback_loops(ad)) return DA_STATUS_LAST;
        animate_timer_stop(ad);
        ad->restart = 1;
        da_dance_animate_frame_set(animate_data, ad->base_frame);
        return DA_STATUS_SHOW;
    }
    if (mouse_down || ad->redraw_mode) {
        // The first such step sets the toggle and goes on; the next clears it and stops, so a
        // press gives one more frame before the pause.
        if (!frame_pause_toggle) {
            frame_pause_toggle = true;
            return DA_STATUS_SHOW;
        }
        frame_pause_toggle = false;
        if (ad->redraw_mode && !ad->timer_in_use)
            ad->frame_counter = time;
        else
            animate_timer_stop(ad);
        return DA_STATUS_STOP;
    }
    return DA_STATUS_SHOW;
}
