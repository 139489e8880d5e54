/*
 * Paints frames of a movie into a pixmap. A pixmap in the movie format gets a companion object in
 * its memory-only field, holding the open movie and a pixel buffer the size of the movie's box.
 * Setting a frame fetches the movie, moves its time, draws into the buffer and copies the rows
 * into the pixmap's image. The movie stays open between frames, but is read again when the
 * companion demands it or when edits in a movie window have just been saved.
 */
#include "movies/movie_pixmap.h"

#include <algorithm>
#include <new>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dt_data/dt_data.h"
#include "movies/movie_window.h"

namespace {

constexpr int32_t kQixGuard = 1;

// Null until a movie has been opened for the pixmap. The cast relies on the field of a movie
// pixmap holding nothing but a companion.
qix_movie_class* qix_companion_of(PIX_PIXMAP_HNDL pixmap) {
    return static_cast<qix_movie_class*>(dtm_data_memory_only_field_obj_get_f(pixmap));
}

gm_2d_rect_type qix_movie_box_get(MovieType* movie) {
    int16_t box[4];
    hmv_player_box_get(movie, box);
    return {box[0], box[1], box[2], box[3]};
}

bool qix_rects_equal(const gm_2d_rect_type& a, const gm_2d_rect_type& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

// ---- the companion ----

qix_movie_class* qix_movie_class::create_f(MovieType* movie, int16_t file_reference, PIX_PIXMAP_HNDL pixmap) {
    auto* object = new qix_movie_class;
    if (!object) return nullptr;
    object->initialize();
    object->movie_ = movie;
    object->movie_file_reference_ = file_reference;
    if (!dtm_data_memory_only_field_obj_set_f(pixmap, object)) {
        object->dispose();
        return nullptr;
    }
    return object;
}

void qix_movie_class::initialize() {
    movie_file_reference_ = 0;
    box_ = {};
    world_ = nullptr;
}

void qix_movie_class::dispose() {
    g_world_dispose();
    close();
    obc_object_class::dispose();
}

bool qix_movie_class::g_world_allocate_f() {
    // An existing buffer is kept whatever its size, so a caller must drop it first when the
    // movie's box has changed.
    if (!world_ && movie_) {
        box_ = qix_movie_box_get(movie_);
        const int32_t width = box_.right - box_.left, height = box_.bottom - box_.top;
        // An empty box or short memory leaves world_ null, which the caller sees as false.
        if (width > 0 && height > 0 && mm_memory_check_f())
            world_ = new (std::nothrow) std::vector<uint32_t>(size_t(width) * size_t(height), 0xFF000000u);
    }
    return world_ != nullptr;
}

void qix_movie_class::g_world_dispose() {
    delete world_;
    world_ = nullptr;
}

void qix_movie_class::close() {
    // The file reference decides ownership: with 0 the movie is merely let go, not disposed of.
    // That is why it is cleared only after this test.
    if (movie_file_reference_ != 0) hmv_player_dispose(movie_);
    movie_file_reference_ = 0;
    movie_ = nullptr;
}

void qix_movie_class::movie_change(MovieType* movie, int16_t file_reference) {
    // The buffer was sized from the old movie's box, so it goes along with that movie.
    g_world_dispose();
    close();
    movie_ = movie;
    movie_file_reference_ = file_reference;
}

// ---- pixmaps ----

bool qix_pixmap_is_movie_f(PIX_PIXMAP_HNDL pixmap) { return pixmap && dt_data_id_get_f(pixmap) == QTU_MOVIE_FORMAT; }

MovieType* qix_quicktime_pixmap_movie_get_f(PIX_PIXMAP_HNDL pixmap) {
    if (en_quick_time_version == 0 || !qix_pixmap_is_movie_f(pixmap)) return nullptr;
    qix_movie_class* companion = qix_companion_of(pixmap);
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!pix_pixmap_identifier_set_from_path_f(pixmap, &file)) return nullptr;
    // Edits of the same file in a movie window are written first, and the file read again.
    if (qmw_quicktime_movie_window_class* w = qmw_quicktime_movie_window_class::movie_window_find_f(&file)) {
        MovieType* shown = w->movie_get_f();
        if (shown && hmv_player_changed_f(shown) && w->movie_view_get_f()) {
            w->movie_view_get_f()->movie_save_e();
            if (companion) {
                // The companion's movie was read before these edits. Closing it makes the reuse
                // test below fail, so the saved file is opened again.
                companion->g_world_dispose();
                companion->close();
            }
        }
    }
    // The usual way out once a movie is open: no file is read unless restore_always_f asks for it.
    if (companion && companion->movie_get_f() && !companion->restore_always_f()) return companion->movie_get_f();
    int16_t reference = 0, resource = 0;
    MovieType* movie = getMovieFromFile(&file, &reference, &resource, true);
    if (!movie) return nullptr;
    if (companion)
        companion->movie_change(movie, reference);
    else if (!qix_movie_class::create_f(movie, reference, pixmap)) {
        hmv_player_dispose(movie);
        return nullptr;
    }
    return movie;
}

bool qix_quicktime_pixmap_movie_image_update_f(PIX_PIXMAP_HNDL pixmap) {
    MovieType* movie = qix_quicktime_pixmap_movie_get_f(pixmap);
    if (!movie) return false;
    // Not null here, since a movie answered above either came from a companion or was given to
    // one.
    qix_movie_class* companion = qix_companion_of(pixmap);
    const gm_2d_rect_type box = qix_movie_box_get(movie);
    // A buffer of the old size would not match the width and height passed to the drawing below.
    if (companion->world_get_f() && !qix_rects_equal(companion->box_get_f(), box)) companion->g_world_dispose();
    if (!companion->g_world_allocate_f()) return false;
    pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    // With no image to paint into, the drawing is skipped and the answer is still true.
    if (!pixels) return true;
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    std::vector<uint32_t>& world = *companion->world_get_f();
    {
        mms_safe_allocate_class guard(kQixGuard);
        hmv_player_frame_draw_f(movie, world.data(), width, height, width * 4);
    }
    // Only what fits the pixmap: an edited movie's box may have grown past it.
    const PIX_PIXMAP_TYPE_STRUCT* p = reinterpret_cast<const PIX_PIXMAP_TYPE_STRUCT*>(*pixmap);
    // A pixmap 100 high with the box's top at 20 leaves room for 80 rows. A box starting below the
    // pixmap gives a negative count, and the loop does not run.
    const int32_t rows = std::min(height, p->height - int32_t(box.top));
    // A pixel takes 4 bytes, so the row's byte length limits the columns as well as the stated
    // width.
    const int32_t columns = std::min(width, std::min(p->width, p->row_bytes / 4) - int32_t(box.left));
    const int32_t image_bytes = pix_pixmap_image_size_get_f(pixmap);
    for (int32_t y = 0; y < rows && box.top >= 0 && box.left >= 0; ++y) {
        const int64_t row_start = int64_t(box.top + y) * p->row_bytes / 4 + box.left;
        // The last check is against the image's real size. Rows further down lie at higher
        // offsets, so the loop can end at the first one that does not fit.
        if ((row_start + columns) * 4 > image_bytes) break;
        // The source advances by the full buffer width even when fewer columns are copied. The
        // maximum with 0 covers a box that starts to the right of the pixmap.
        std::copy_n(reinterpret_cast<const int32_t*>(world.data()) + int64_t(y) * width, std::max(columns, 0),
                    pixels + row_start);
    }
    pix_pixmap_image_unlock(pixmap);
    return true;
}

bool qix_quicktime_pixmap_frame_set_f(PIX_PIXMAP_HNDL pixmap, int32_t frame, int32_t frame_rate) {
    MovieType* movie = qix_quicktime_pixmap_movie_get_f(pixmap);
    if (!movie) return false;
    // Frames count from the pixmap's own start: with a start of 10, frame 25 becomes 15, and frame
    // 4 is held at 0.
    const int32_t f = std::max(0, frame - pix_pixmap_animation_frame_start_get_f(pixmap));
    if (qtu_movie_frame_set_f(movie, f, frame_rate)) {
        // A new frame restarts the count from the pixmap's references, and this call at once takes
        // its own share off.
        pix_pixmap_references_to_change_count_set_e(pixmap, dt_data_reference_count_get_f(pixmap));
        pix_pixmap_references_to_change_decrement_f(pixmap);
        return qix_quicktime_pixmap_movie_image_update_f(pixmap);
    }
    // When no new frame was set, nothing is repainted; the countdown alone decides whether the
    // caller is told of a change.
    return pix_pixmap_references_to_change_decrement_f(pixmap) != 0;
}
