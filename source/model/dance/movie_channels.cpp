/*
 * Attaches movie files to a figure record and stores where each one is placed at key frames. A
 * channel is built complete, with its info record and file path, before it is appended to the
 * owner's directory, so a failed build leaves no partial channel there. Placements do not live in
 * the channel: they are key-frame data on the owner itself, found by channel number. Failures come
 * back as null or false, and building a channel also consults the shared error stack.
 */
#include "dance/movie_channels.h"

#include "core/error_manager.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "file/file_paths.h"

DT_DATA_HNDL mch_movie_channel_create_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t start_frame) {
    if (!file || em_error_occurred_f()) return nullptr;
    DT_DATA_HNDL channel = dt_data_directory_create_f(MCH_KIND_CHANNEL);
    if (!channel) return nullptr;
    DT_DATA_HNDL info = dt_data_element_add_without_template_f(channel, 0, MCH_KIND_INFO, MCH_INFO_SIZE, 0, 0);
    if (info) {
        auto* fields = *info.as<MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT>();
        fields->start_frame = start_frame;
        fields->visable = 1;
        fields->use_bounds = 0;
        fields->bounds = {};
        fields->origin_x = fields->origin_y = 0;
    }
    DT_DATA_HNDL path = em_error_occurred_f() ? DT_DATA_HNDL() : fp_file_path_create_f();
    // A failure can come before or after the channel has taken the path. The path is disposed here
    // only when the channel does not hold it; otherwise it goes with the channel below and must
    // not be freed twice.
    if (path && (fp_file_path_set_e(path, file) || dt_data_element_hndl_insert_e(channel, path, 0))) {
        if (dt_data_element_data_hndl_index_get_f(channel, path) < 0) dt_data_dispose(path);
    }
    if (!info || !path || em_error_occurred_f()) {
        dt_data_dispose(channel);
        return nullptr;
    }
    return channel;
}

DT_DATA_HNDL mch_movie_channel_directory_get_f(DT_DATA_HNDL owner) {
    return owner ? dt_data_field_hndl_get_f(owner, MCH_KIND_DIRECTORY) : DT_DATA_HNDL();
}

DT_DATA_HNDL mch_channel_directory_get_or_add_f(DT_DATA_HNDL owner) {
    if (!owner) return nullptr;
    if (DT_DATA_HNDL existing = mch_movie_channel_directory_get_f(owner)) return existing;
    DT_DATA_HNDL directory = dt_data_directory_create_f(MCH_KIND_DIRECTORY);
    if (!directory) return nullptr;
    if (dt_data_element_hndl_insert_e(owner, directory, -1)) {
        dt_data_dispose(directory);
        return nullptr;
    }
    return directory;
}

DT_DATA_HNDL mch_movie_channel_add_f(DT_DATA_HNDL owner, const FM_FILE_IDENTIFIER_TYPE* file, int32_t start_frame) {
    // The directory is obtained before the channel is made, so a failed channel can still leave a
    // new, empty directory on the owner.
    DT_DATA_HNDL directory = mch_channel_directory_get_or_add_f(owner);
    if (!directory) return nullptr;
    DT_DATA_HNDL channel = mch_movie_channel_create_f(file, start_frame);
    if (!channel) return nullptr;
    if (dt_data_element_hndl_insert_e(directory, channel, -1)) {
        dt_data_dispose(channel);
        return nullptr;
    }
    return channel;
}

DT_DATA_HNDL mch_movie_channel_channel_info_get_f(DT_DATA_HNDL channel) {
    return channel ? dt_data_field_hndl_get_f(channel, MCH_KIND_INFO) : DT_DATA_HNDL();
}

MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT* mch_movie_channel_info_fields_get_f(DT_DATA_HNDL channel) {
    DT_DATA_HNDL info = mch_movie_channel_channel_info_get_f(channel);
    // A short record (a damaged file) has no fields to read.
    if (!info || (*info)->size < MCH_INFO_SIZE) return nullptr;
    return *info.as<MCH_MOVIE_CHANNEL_INFO_TYPE_STRUCT>();
}

DT_DATA_HNDL mch_movie_channel_file_path_get_f(DT_DATA_HNDL channel) {
    DT_DATA_HNDL path = channel ? dt_data_field_hndl_get_f(channel, DT_DATA_KIND_FILE_PATH) : DT_DATA_HNDL();
    // The result of the update is ignored, so a stored path comes back even when the update fails.
    if (path) fp_file_path_update_e(path);
    return path;
}

void mch_movie_channel_remove_f(DT_DATA_HNDL owner, DT_DATA_HNDL channel) {
    if (DT_DATA_HNDL directory = mch_movie_channel_directory_get_f(owner))
        dt_data_element_data_hndl_delete(directory, channel);
}

// The owner plays no part in the kind. Set and get both derive it here, so a placement is found
// again only under the channel number it was stored with.
int32_t mch_movie_channel_info_data_kind_get_f(DT_DATA_HNDL, int32_t channel_number) {
    return MCH_KIND_FRAME_INFO + channel_number;
}

bool mch_channel_info_set_f(DT_DATA_HNDL owner, int32_t frame, int32_t channel_number,
                            const MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT* info) {
    if (!owner || !info) return false;
    const int32_t kind = mch_movie_channel_info_data_kind_get_f(owner, channel_number);
    const bool stored =
        kfd_key_frame_data_set_without_undo_f(owner, kind, frame, info, DTV_TYPE_CHAR, MCH_FRAME_INFO_SIZE) == KFD_OK;
    // This depends on the record being there, not on the store above having worked.
    if (dt_data_field_hndl_get_f(owner, kind)) kye_key_frame_kind_destructive_compressable_set(owner, kind);
    return stored;
}

bool mch_channel_info_get_f(DT_DATA_HNDL owner, int32_t frame, int32_t channel_number,
                            MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT* info) {
    const int32_t kind = mch_movie_channel_info_data_kind_get_f(owner, channel_number);
    DT_DATA_HNDL record = owner ? dt_data_field_hndl_get_f(owner, kind) : DT_DATA_HNDL();
    // The search below relies on the keys being in order, so a record that fails this check is
    // refused.
    if (!record || !info || !dt_data_ordered_undoable_check_f(record)) return false;
    // With keys at frames 10 and 40, frame 25 finds key 10 and frame 5 gives a negative index. The
    // element's id is the key's own frame, which the read below asks for.
    const int32_t index = dt_data_element_index_equal_or_less_get_f(record, frame);
    if (index < 0) return false;
    const int32_t key =
        reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(record, index))->id;
    MCH_MOVIE_CHANNEL_FRAME_INFO_TYPE_STRUCT read{};
    if (kfd_key_frame_data_get_f(owner, kind, key, &read, DTV_TYPE_CHAR, MCH_FRAME_INFO_SIZE) != KFD_OK) return false;
    *info = read;
    return true;
}
