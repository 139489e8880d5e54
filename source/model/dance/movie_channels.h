// Movie channels: a movie file attached to a figure record (a dancer, or the stage floor's
// figure) so that views can show it behind that figure. The owner holds a directory 'MCHd' of
// channels 'MCHN', each a file path (kind 26) and an info record 'MCHI' (start frame, stored
// placement); placements per key frame live in key-frame data records 'MCHA' + channel number
// beside the owner's other keys. Nothing here makes undo steps; errors stay on the error stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t MCH_KIND_DIRECTORY = fourcc("MCHd");
constexpr int32_t MCH_KIND_CHANNEL = fourcc("MCHN");
constexpr int32_t MCH_KIND_INFO = fourcc("MCHI");
constexpr int32_t MCH_KIND_FRAME_INFO = fourcc("MCHA"); // channel 0; channel n is + n
constexpr int32_t MCH_FRAME_INFO_SIZE = 20;             // payload bytes per key

#pragma pack(push, 2)
struct MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int32_t start_frame; // dance frame showing the movie's first frame
    boolean visable;
    boolean use_bounds;     // a placement has been stored
    GM_2D_RECT_TYPE bounds; // relative bounds in the parent view (all zero: the whole parent)
    gm_2d_coord_type origin_x;
    gm_2d_coord_type origin_y;
};
struct MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT {
    GM_2D_RECT_TYPE bounds;
    gm_2d_coord_type origin_x;
    gm_2d_coord_type origin_y;
    int32_t zoom;   // the 3D view's zoom when stored; kept, not applied
    int32_t unused; // written 0
};
#pragma pack(pop)
using MCH_MOVIE_CHANNEL_INFO_TYPE = MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT;
constexpr int32_t MCH_INFO_SIZE = 102;
static_assert(sizeof(MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT) == MCH_INFO_SIZE);
static_assert(offsetof(MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT, start_frame) == 84);
static_assert(offsetof(MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT, visable) == 88);
static_assert(offsetof(MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT, use_bounds) == 89);
static_assert(offsetof(MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT, bounds) == 90);
static_assert(offsetof(MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT, origin_x) == 98);
static_assert(offsetof(MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT, origin_y) == 100);
static_assert(sizeof(MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT) == MCH_FRAME_INFO_SIZE);
static_assert(offsetof(MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT, zoom) == 12);

// A new channel (info at 0: start frame, visible, no placement; then the file's path inserted
// first); null, nothing left behind, when a step records an error.
DT_DATA_HNDL mch_movie_channel_create_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t start_frame);
// Creates a channel and appends it to the owner's directory (made when missing, and kept);
// the channel or null.
DT_DATA_HNDL mch_movie_channel_add_f(DT_DATA_HNDL owner, const FM_FILE_IDENTIFIER_TYPE* file, int32_t start_frame);
// The owner's 'MCHd' child, an empty one appended when missing; null when it cannot be made.
DT_DATA_HNDL mch_channel_directory_get_or_add_f(DT_DATA_HNDL owner);
// The owner's 'MCHd' child or null.
DT_DATA_HNDL mch_movie_channel_directory_get_f(DT_DATA_HNDL owner);
// The channel's 'MCHI' child or null.
DT_DATA_HNDL mch_movie_channel_channel_info_get_f(DT_DATA_HNDL channel);
// The channel's info fields, or null.
MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* mch_movie_channel_info_fields_get_f(DT_DATA_HNDL channel);
// The channel's file path (kind 26) after the path layer looked for a moved file; null when none.
DT_DATA_HNDL mch_movie_channel_file_path_get_f(DT_DATA_HNDL channel);
// Deletes (disposes) the channel from the owner's directory; nothing without a directory.
// The per-frame placements stay.
void mch_movie_channel_remove_f(DT_DATA_HNDL owner, DT_DATA_HNDL channel);
// 'MCHA' + channel_number.
int32_t mch_movie_channel_info_data_kind_get_f(DT_DATA_HNDL owner, int32_t channel_number);
// Stores the placement as the key at frame of the channel's per-frame record (made when
// missing), without undo; true on success.
bool mch_channel_info_set_f(DT_DATA_HNDL owner, int32_t frame, int32_t channel_number,
                            const MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT* info);
// The placement of the last key at or before frame into info; false (info untouched) without
// a record, before the first key, or for a record of another layout.
bool mch_channel_info_get_f(DT_DATA_HNDL owner, int32_t frame, int32_t channel_number,
                            MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT* info);
