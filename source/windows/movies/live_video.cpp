/*
 * Runs a video window: a view that previews a capture source and can record it, above a set of
 * buttons that drive it. Idle time moves the data: each pass takes the newest picture and the
 * waiting sound from grabber_, hands them to an open recording and touches the view, while drawing
 * only scales the last picture kept. The buttons mainly change paused_ and recording_, and a null
 * grabber_ or recording_ is an ordinary state meaning no source or no recording. A recording goes
 * to a working file first; stopping closes it, copies it to the chosen place and removes the
 * working file.
 */
#include "movies/live_video.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/utilities.h"
#include "host/audio/audio.h"
#include "host/files/files.h"
#include "host/gfx2d/gfx2d.h"
#include "movies/live_video_settings.h"
#include "movies/quicktime_utilities.h"
#include "platform/file_dialogs.h"
#include "view_framework/buttons.h"
#include "view_framework/control_view.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int32_t kVdwGuard = 1;
constexpr gm_2d_rect_type kVdwRect{40, 20, 100, 100};
constexpr const char* kVdwTitle = "Video";
constexpr int16_t kVdwViewHeight = 300;
constexpr int16_t kVdwMargin = 5;
// The four characters are packed with the first in the highest byte, giving 0x6A706567.
constexpr uint32_t kVdwCodec = uint32_t('j') << 24 | uint32_t('p') << 16 | uint32_t('e') << 8 | uint32_t('g');

// The edges also decide the window's size, which is taken from the furthest right and bottom among
// the rows.
struct vdw_button_row {
    int16_t id, top, left, bottom, right;
    int16_t command; // its name is the label; 0: the literal
    const char* label;
};
// In the order they are made.
constexpr vdw_button_row kVdwButtons[] = {
    {VDW_ITEM_ANIMATE, 304, 5, 320, 55, 20, nullptr}, {VDW_ITEM_ANIMATE_STOP, 304, 60, 320, 130, 21, nullptr},
    {VDW_ITEM_RECORD, 324, 5, 340, 55, 20, nullptr},  {VDW_ITEM_RECORD_STOP, 324, 60, 340, 130, 21, nullptr},
    {VDW_ITEM_PAUSE, 344, 5, 360, 80, 53, nullptr},   {VDW_ITEM_SETTINGS, 344, 85, 360, 165, 0, "Settings"},
};
// Sound heard while previewing stays this close behind the input: more queued is dropped.
constexpr int32_t kVdwPreviewLag = HA_SOUND_RATE / 5;

// Nearest-pixel scaling of a picture into another size; plenty for a preview and keeps a
// recording at one size.
void vdw_picture_scale(const std::vector<uint32_t>& from, int32_t from_width, int32_t from_height, uint32_t* to,
                       int32_t width, int32_t height) {
    // Each target row or column is mapped back to a source one, rounding down: from 480 rows to
    // 300, row 299 reads 299 * 480 / 300 = 478. The index therefore stays below the source size.
    // The products are 64-bit so that large sizes do not overflow. The caller must supply a full
    // source picture and room for width * height pixels.
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = from.data() + size_t(int64_t(y) * from_height / height) * size_t(from_width);
        for (int32_t x = 0; x < width; ++x)
            to[size_t(y) * size_t(width) + size_t(x)] = row[int64_t(x) * from_width / width];
    }
}

// The folder the recording's working file shares with the resume file; the temporary folder
// when the resume file has none.
std::filesystem::path vdw_working_folder() {
    // The error count is put back after the lookup, because a resume file without a path only
    // means that the temporary folder is used and must not look like a failure to later checks.
    const int16_t errors = em_error_count_get_f();
    char path[1024] = "";
    const bool found = fm_file_identifier_path_get_f(&en_resume_file_identifier, path, sizeof path);
    em_error_count_set(errors);
    // With an error code, is_directory returns false instead of throwing, so an unreadable or
    // empty parent path also falls through to the temporary folder.
    std::error_code ec;
    if (found && std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec))
        return std::filesystem::path(path).parent_path();
    return std::filesystem::temp_directory_path(ec);
}

} // namespace

// ---- the live view ----

qvv_quicktime_vidio_view_class* qvv_quicktime_vidio_view_class::quicktime_video_view_create_f(
    ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, unsigned char flag) {
    return ctv_create_f<qvv_quicktime_vidio_view_class>([&](qvv_quicktime_vidio_view_class* view) {
        return view->quicktime_video_view_init_e(parent, id, top, left, bottom, right, flag);
    });
}

bool qvv_quicktime_vidio_view_class::quicktime_video_view_init_e(ve_view_class* parent, int16_t id, int16_t top,
                                                                 int16_t left, int16_t bottom, int16_t right,
                                                                 unsigned char) {
    mms_safe_allocate_class guard(kVdwGuard);
    video_base_view_init_e(parent, id, top, left, bottom, right, nullptr, false, false);
    // Null before the first possible exit, so that the tests for a missing source hold even when
    // the base set-up has failed.
    grabber_ = nullptr;
    // No source is no error: the view stays empty and asks for no idle time.
    if (em_error_occurred_f() || hmv_capture_open(&grabber_) != 0) return em_error_occurred_f();
    hmv_capture_size_get(grabber_, &picture_width_, &picture_height_);
    // A failure here is kept, not raised: as an error it would make the whole set-up fail and lose
    // the pictures as well. video_window_create_f reports it later.
    setup_status_ = hmv_capture_sound_open(grabber_);
    resize();
    // The preview starts only when every channel did.
    paused_ = setup_status_ != 0;
    idle_change(true);
    return em_error_occurred_f();
}

void qvv_quicktime_vidio_view_class::dispose() {
    // The movie is closed before its working file is removed, and the base class goes last because
    // the steps before it still use this object's members.
    if (recording_) hmv_movie_close(recording_, false);
    recording_ = nullptr;
    working_file_remove();
    hmv_capture_dispose(grabber_);
    grabber_ = nullptr;
    vbv_video_base_view_class::dispose();
}

void qvv_quicktime_vidio_view_class::update(bool) { vbv_video_base_view_class::update(false); }

void qvv_quicktime_vidio_view_class::draw() {
    if (!drawing_enabled_f() || !visable_f()) return;
    mms_safe_allocate_class guard(kVdwGuard);
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    hg_port* port = hg_current_port_get();
    if (!port || width <= 0 || height <= 0) return;
    // The picture fills the view.
    std::vector<uint32_t> shown(size_t(width) * size_t(height), 0xFF000000u);
    // The picture and its size are separate members and can disagree for a while, for instance
    // after the settings change the size and empty the picture. Scaling then would read past the
    // end, so the view stays opaque black until a matching picture arrives.
    if (picture_.size() == size_t(picture_width_) * size_t(picture_height_) && !picture_.empty())
        vdw_picture_scale(picture_, picture_width_, picture_height_, shown.data(), width, height);
    const hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(shown.data())};
    hg_surface_over(&surface, port, {bounds.top, bounds.left, bounds.bottom, bounds.right});
}

void qvv_quicktime_vidio_view_class::idle() {
    // A recording gets its pictures and sound only from here, so pausing or hiding the view holds
    // up the recording too.
    if (!grabber_ || paused_ || !visable_f()) return;
    const bool picture = hmv_capture_frame_take_f(grabber_, &picture_);
    // Runs even when no new picture has come, so that sound is not held back until the next frame.
    sound_pass();
    if (!picture) return;
    // Read again after each picture, since the scaling and the size comparison below need the size
    // that belongs to it.
    hmv_capture_size_get(grabber_, &picture_width_, &picture_height_);
    if (recording_) {
        // A recording keeps the size it began with, whatever the settings did since.
        const uint32_t* pixels = picture_.data();
        // If a recording began at 640 by 480 and the source now gives 320 by 240, each picture is
        // scaled up to 640 by 480 before it is added.
        if (picture_width_ != recording_width_ || picture_height_ != recording_height_) {
            recorded_picture_.resize(size_t(recording_width_) * size_t(recording_height_));
            vdw_picture_scale(picture_, picture_width_, picture_height_, recorded_picture_.data(), recording_width_,
                              recording_height_);
            pixels = recorded_picture_.data();
        }
        // Only pictures that were really added are counted; recording_finish_f uses the count to
        // decide whether there is a movie worth keeping.
        if (hmv_movie_frame_add(recording_, pixels, recording_width_ * 4, false) == 0) ++frames_recorded_;
    }
    touch(nullptr);
}

void qvv_quicktime_vidio_view_class::sound_drop() {
    sound_.clear();
    // The sound is taken only to empty the input's queue, then thrown away. Both callers have
    // already made sure that there is a grabber.
    hmv_capture_sound_take(grabber_, &sound_);
    sound_.clear();
}

void qvv_quicktime_vidio_view_class::sound_pass() {
    sound_.clear();
    hmv_capture_sound_take(grabber_, &sound_);
    // Two samples, left and right, make one frame: 960 samples are 480 frames.
    const int32_t frames = int32_t(sound_.size() / 2);
    if (frames == 0) return;
    if (recording_) hmv_movie_sound_samples_add(recording_, sound_.data(), frames);
    // The lag is tested before queueing, so once a fifth of a second is waiting the whole batch is
    // left out of the preview. The recording has already received it above, so its sound has no
    // gaps from this.
    if (ha_audio_open_e() == 0 && ha_audio_queued_frames_f() < kVdwPreviewLag) ha_audio_queue_f(sound_.data(), frames);
}

void qvv_quicktime_vidio_view_class::resize() { vbv_video_base_view_class::resize(); }

void qvv_quicktime_vidio_view_class::animate() {
    if (!grabber_) return;
    // Only when paused: pressing the button during a running preview must not take sound away from
    // a recording in progress.
    if (paused_) sound_drop(); // what the input heard while paused is not part of it
    paused_ = false;
    idle_change(true);
}

// Does the same as pause: only the flag changes. An open recording stays open, and animate lets it
// continue in the same movie.
void qvv_quicktime_vidio_view_class::animate_stop() { paused_ = true; }

void qvv_quicktime_vidio_view_class::pause() { paused_ = true; }

void qvv_quicktime_vidio_view_class::record() {
    mms_safe_allocate_class guard(kVdwGuard);
    if (!grabber_) {
        paused_ = false;
        em_error_report(HMV_NO_CAPTURE_ERR, EM_MANAGER_PLATFORM);
        return;
    }
    sound_drop(); // the recording's sound starts with its first picture
    paused_ = false;
    // Each recording starts afresh; an unsaved one before it goes.
    if (recording_) hmv_movie_close(recording_, false);
    recording_ = nullptr;
    // Must come before working_path_ gets its new name, or the previous file could no longer be
    // found and would stay on disk.
    working_file_remove();
    frames_recorded_ = 0;
    // The name is the tick count as an unsigned number, for example 123456.mov.
    working_path_ = (vdw_working_folder() / (std::to_string(uint32_t(ut_ticks_get_f())) + ".mov")).string();
    HMV_MOVIE_SETTINGS settings;
    // JPEG when that codec is present, otherwise PNG.
    settings.codec_type = hmv_codec_present_f(kVdwCodec)
                              ? kVdwCodec
                              : uint32_t('p') << 24 | uint32_t('n') << 16 | uint32_t('g') << 8 | uint32_t(' ');
    settings.width = picture_width_;
    settings.height = picture_height_;
    hmv_capture_rate_get(grabber_, &settings.rate_numerator, &settings.rate_denominator);
    settings.quality = HMV_QUALITY_NORMAL;
    settings.depth = 24;
    int16_t result = hmv_movie_create(working_path_, settings, &recording_);
    // Sound is added only when the movie was created and the source has sound, so result holds the
    // first failure of the two steps and one branch handles both.
    if (result == 0 && hmv_capture_sound_present_f(grabber_)) result = hmv_movie_live_sound_add(recording_);
    if (result != 0) {
        hmv_movie_close(recording_, false);
        recording_ = nullptr;
        working_path_.clear();
        qtu_movie_error_report(result);
        return;
    }
    // Fixed for the whole recording: idle scales to this size if new settings change the source's.
    recording_width_ = picture_width_;
    recording_height_ = picture_height_;
    idle_change(true);
}

bool qvv_quicktime_vidio_view_class::recording_finish_f() {
    if (!recording_) return false;
    // Stopping before any picture was added gives a recording with nothing to keep: it is closed
    // with false and the method returns false without reporting an error of its own.
    const bool pictures = frames_recorded_ > 0;
    const int16_t result = hmv_movie_close(recording_, pictures);
    // Cleared whatever the close returned, so no later call can use or close the same recording
    // again.
    recording_ = nullptr;
    if (result != 0) em_error_report(result, EM_MANAGER_PLATFORM);
    return pictures && result == 0;
}

void qvv_quicktime_vidio_view_class::working_file_remove() {
    // An empty path means that there is no working file, which makes repeated calls harmless. A
    // failed removal is ignored and the path is forgotten all the same.
    if (working_path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(working_path_, ec);
    working_path_.clear();
}

bool qvv_quicktime_vidio_view_class::record_stop() {
    mms_safe_allocate_class guard(kVdwGuard);
    // Closed before the dialog opens, so no more pictures can join while the user picks a name and
    // the file is finished by the time it is copied.
    const bool written = recording_finish_f();
    FM_FILE_IDENTIFIER_TYPE chosen{};
    if (!fmd_save_file_name_get_f(&chosen, "", VDW_SAVE_NAME, fourcc("MooV")) || !written) {
        working_file_remove();
        return false;
    }
    char path[1024] = "";
    int16_t result = fm_file_identifier_path_get_f(&chosen, path, sizeof path) ? 0 : HMV_FILE_ERR;
    if (result == 0) {
        // Copied beside the destination and renamed over it: a failed copy keeps the old file.
        // A part another program is writing there is theirs: nothing is copied.
        const std::string part = std::string(path) + HF_PART_SUFFIX;
        HF_PART_FILE held;
        if (hf_part_file_create(path, held)) {
            result = HMV_FILE_ERR;
        } else {
            std::error_code ec;
            // The working file is copied, not moved, and the copy may replace a part that already
            // exists. The rename runs only after a complete copy.
            std::filesystem::copy_file(working_path_, part, std::filesystem::copy_options::overwrite_existing, ec);
            if (!ec) std::filesystem::rename(part, path, ec);
            if (ec) {
                // This call overwrites ec, so the failure has to be recorded in result; ec no
                // longer tells whether the copy worked.
                std::filesystem::remove(part, ec);
                result = HMV_FILE_ERR;
            }
            // Reached after success and failure alike, once the part has been renamed or removed.
            hf_part_file_release(held);
        }
    }
    // Done for either outcome, and before the error is reported: after a failed copy the recording
    // is not kept for another try.
    working_file_remove();
    if (result != 0) {
        em_error_report(result, EM_MANAGER_PLATFORM);
        return false;
    }
    // The new movie dresses the selected parts of the front figure editor or camera window.
    cm_command_do_f(VDW_COMMAND_TEXTURE, reinterpret_cast<intptr_t>(&chosen), -1, CM_PHASE_RUN);
    return true;
}

bool qvv_quicktime_vidio_view_class::settings_do_f() {
    HMV_CAPTURE_SETTINGS settings;
    hmv_capture_settings_get(grabber_, &settings);
    // Cancelling leaves the running source and its settings as they are.
    if (!vds_video_settings_dialog_do_f(&settings)) return true;
    HMV_CAPTURE* fresh = nullptr;
    // The new source is opened while the old one still exists, so a failure leaves the present
    // preview untouched.
    if (const int16_t result = hmv_capture_open_with(settings, &fresh)) {
        qtu_movie_error_report(result);
        return true;
    }
    // Its sound input when there is one; without, the pictures go on alone as before.
    hmv_capture_sound_open(fresh);
    const bool had_grabber = grabber_ != nullptr;
    hmv_capture_dispose(grabber_);
    grabber_ = fresh;
    hmv_capture_size_get(grabber_, &picture_width_, &picture_height_);
    // The old picture belongs to the old size; emptied, it makes draw show black until the new
    // source delivers.
    picture_.clear();
    // A preview that the user had paused stays paused under the new settings. An open recording is
    // not touched either and goes on with pictures from the new source.
    if (!had_grabber) paused_ = false; // a source found now starts its preview
    resize();
    idle_change(true);
    touch(nullptr);
    return true;
}

wm_window_ptr qvv_quicktime_vidio_view_class::window_get_f() {
    const int32_t slot = window_id_find_f();
    return slot < 0 ? nullptr : wm_window_ptr_get_f(int16_t(slot));
}

// ---- the window ----

vdw_video_window_class* vdw_video_window_class::video_window_create_f() {
    auto* w = new vdw_video_window_class;
    const int32_t id = w->video_window_init_e();
    if (id < 0) return nullptr; // disposed by the framework
    // An error with a valid id means that the window exists but is incomplete, so it must be
    // closed here. With a negative id, w is already gone and must not be used.
    if (em_error_occurred_f()) {
        w->close_f(false);
        return nullptr;
    }
    w->show();
    vw_view_window_select(id);
    // The view's set-up failing for want of a sound input is reported once the window stands,
    // so that `animate` can start the pictures alone.
    if (const int16_t status = w->video_view_get_f()->setup_status_get_f())
        em_error_report(status, EM_MANAGER_PLATFORM);
    return w;
}

int32_t vdw_video_window_class::video_window_init_e() {
    return init_view_window(VW_WINDOW_KIND_VIDEO, -1, &kVdwRect, 0, kVdwTitle, false, false, VDW_STYLE, VDW_LAYER);
}

bool vdw_video_window_class::create_e() {
    video_view_ =
        qvv_quicktime_vidio_view_class::quicktime_video_view_create_f(this, VDW_ITEM_VIEW, 0, 0, kVdwViewHeight, 0, 0);
    // Following the error checks here, true means failure and false a finished window.
    if (em_error_occurred_f()) return true;
    int16_t right = 0, bottom = kVdwViewHeight;
    for (const vdw_button_row& row : kVdwButtons) {
        char label[256] = "";
        // Rows with a command have a null label, so the literal may be read only when command is
        // 0.
        if (row.command)
            cm_command_name_get_f(row.command, label);
        else
            st_str_copy_f(label, row.label, sizeof label);
        btn_button_class::button_create_f(this, row.id, row.top, row.left, row.bottom, row.right, label, 0, true);
        if (em_error_occurred_f()) return true;
        right = std::max(right, row.right);
        bottom = std::max(bottom, row.bottom);
    }
    // The furthest edges are 165 and 360, so with the margin the window becomes 170 wide and 365
    // high.
    size_set(int16_t(right + kVdwMargin), int16_t(bottom + kVdwMargin));
    return false;
}

int32_t vdw_video_window_class::childs_message_f(ve_view_class* child, int32_t, intptr_t) {
    // Without the video view there is nothing for a button to act on.
    if (!child || !video_view_) return 0;
    switch (child->id_get_f()) {
    case VDW_ITEM_ANIMATE: video_view_->animate(); break;
    case VDW_ITEM_ANIMATE_STOP: video_view_->animate_stop(); break;
    case VDW_ITEM_RECORD: video_view_->record(); break;
    case VDW_ITEM_PAUSE: video_view_->pause(); break;
    // The results of this and the settings call are dropped, since both methods report their own
    // errors.
    case VDW_ITEM_RECORD_STOP: video_view_->record_stop(); break;
    case VDW_ITEM_SETTINGS: video_view_->settings_do_f(); break;
    default: break;
    }
    return 0;
}
