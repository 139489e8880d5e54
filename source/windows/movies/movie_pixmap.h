// Movie-backed pixmaps: a texture pixmap marked 'MooV' whose pixels are an image of the movie
// its stored path names. The movie stays open beside the pixmap in a companion object (the
// record's memory-only object); each user asks for the image of a dance frame, and the pixmap
// sharers are each told once to take up a new image.
#pragma once

#include <cstdint>
#include <vector>

#include "core/object_class.h"
#include "core/ui_types.h"
#include "movies/quicktime_utilities.h"
#include "render/pixmap.h"

// Whether the pixmap is movie-backed (record id 'MooV').
bool qix_pixmap_is_movie_f(PIX_PIXMAP_HNDL pixmap);
// The movie behind the pixmap, opened on first use (unsaved edits of its file in a movie
// window written first); null when not movie-backed, movies are absent or it does not open.
MovieType* qix_quicktime_pixmap_movie_get_f(PIX_PIXMAP_HNDL pixmap);
// Copies the movie's current image into the pixels (only what fits the pixmap's own size);
// false without a movie or an image buffer, true (nothing drawn) when the pixels cannot be had.
bool qix_quicktime_pixmap_movie_image_update_f(PIX_PIXMAP_HNDL pixmap);
// Moves the movie to the dance frame (minus 'PIX1', 0 below it) at frame_rate frames a minute;
// true when this caller must take up a new image.
bool qix_quicktime_pixmap_frame_set_f(PIX_PIXMAP_HNDL pixmap, int32_t frame, int32_t frame_rate);

// The companion: the pixmap's movie, its file, and an image buffer the movie's box in size.
class qix_movie_class : public obc_object_class {
public:
    // A companion owning the movie and file, attached to the pixmap; null when it cannot be.
    static qix_movie_class* create_f(MovieType* movie, int16_t file_reference, PIX_PIXMAP_HNDL pixmap);
    // Clears the file reference, box and buffer (not the movie).
    void initialize();
    // Drops the buffer, closes, then the object.
    void dispose() override;
    // True when the object owns no open file.
    bool restore_always_f() const { return movie_file_reference_ == 0; }
    // Makes the buffer at the movie box's size when there is none; whether one exists.
    bool g_world_allocate_f();
    void g_world_dispose();
    // Releases the movie and its file when the object owns them.
    void close();
    // Drops the buffer, closes, holds the movie given.
    void movie_change(MovieType* movie, int16_t file_reference);

    MovieType* movie_get_f() const { return movie_; }
    const gm_2d_rect_type& box_get_f() const { return box_; }
    std::vector<uint32_t>* world_get_f() const { return world_; }

private:
    MovieType* movie_{};
    int16_t movie_file_reference_{};
    gm_2d_rect_type box_{};
    std::vector<uint32_t>* world_{};
};
