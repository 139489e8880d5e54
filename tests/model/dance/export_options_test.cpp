#include "dance/export_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform_services.h"
#include "core/window_registry_hooks.h"
#include "dance/dance.h"
#include "dance/export_file.h"
#include "dance_fixture.h"
#include "dt_data/dt_data_file.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"

namespace {

constexpr int32_t kWindow = 7;

// Answers for the test's own window alone, so options initialized with window -1 get no size from
// here.
bool view_bounds(int32_t window, int16_t item, gm_2d_rect_type* out) {
    if (window != kWindow || item != 0) return false;
    *out = {10, 20, 250, 340}; // 240 high, 320 wide
    return true;
}

void screen_size(int16_t* width, int16_t* height) {
    *width = 1280;
    *height = 800;
}

class ExportOptions : public DanceFixture {
protected:
    void SetUp() override {
        fm_file_kind_formats_register(); // the format registry lives on: made before counting
        DanceFixture::SetUp();
        VWH_WINDOW_REGISTRY_HOOKS windows{};
        windows.view_item_bounds_get_f = view_bounds;
        vwh_window_registry_hooks.install(windows);
        PS_PLATFORM_SERVICES platform{};
        platform.screen_size_get = screen_size;
        ps_platform_services.install(platform);
    }
    void TearDown() override {
        // The hooks and the filters registered by a test are global, so they are taken out before
        // the next test can meet them.
        vwh_window_registry_hooks.reset();
        ps_platform_services.reset();
        flt_filter_registry_dispose();
        DanceFixture::TearDown();
    }
    // Fetches the document's options, making them if needed, and initializes them again, so a
    // second call shows what a refresh changes. The check is EXPECT_TRUE because a gtest ASSERT
    // cannot be used in a function that returns a value.
    EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT* initialized() {
        DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document_);
        EXPECT_TRUE(directory);
        EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
        ef_export_file_options_hndl_initialize(options, document_, kWindow);
        return *options;
    }
};

TEST_F(ExportOptions, TheDanceRateGivesTheInBetweensOnceAndTheirFramesPerSecond) {
    struct Case {
        int32_t rate, inbetweens, frames_per_second;
    } cases[] = {{180, 3, 9}, {599, 3, 29}, {600, 2, 20}, {900, 1, 15}, {1799, 1, 29}, {1800, 0, 0}};
    // The in-between count falls as the rate rises: 3 at 599, 2 at 600, 1 from 900 to 1799 and 0
    // at 1800. Frames per second is rate * in-betweens / 60 with the fraction dropped, so 599 * 3
    // / 60 = 29.95 gives 29, and no in-betweens give 0.
    for (const Case& c : cases) {
        DT_DATA_HNDL root = dc_document_data_hndl_get_f(document_);
        // The defaults are set once per record, so the directory of the previous case has to go
        // before a new rate can show.
        if (DT_DATA_HNDL old = dt_data_field_hndl_get_f(root, EF_EXPORT_FILE_DIRECTORY_KIND))
            dt_data_element_data_hndl_delete(root, old);
        dn_dance_frame_rate_set(document_, c.rate);
        EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT* o = initialized();
        // The unary plus turns a record field into a plain value, as gtest takes its arguments by
        // reference.
        EXPECT_EQ(+o->inbetween_frames, c.inbetweens) << c.rate;
        EXPECT_EQ(+o->frames_per_second, c.frames_per_second) << c.rate;
        EXPECT_FLOAT_EQ(+o->frames_per_second_float, float(c.rate) / 60.0f);
        EXPECT_EQ(+o->demensions_kind, EFO_DIMENSIONS_WINDOW);
        EXPECT_EQ(+o->height, 240);
        EXPECT_EQ(+o->width, 320);
        EXPECT_EQ(+o->screen_width, 1280);
        EXPECT_EQ(+o->screen_height, 800);
        // The defaults are set once: a later rate leaves the count.
        dn_dance_frame_rate_set(document_, 3600);
        EXPECT_EQ(+initialized()->inbetween_frames, c.inbetweens) << c.rate;
    }
}

TEST_F(ExportOptions, AllFramesFollowsTheLastKeyAndACustomSizeStays) {
    DT_DATA_HNDL dancer = add_dancer();
    body_key(dancer, 0, 0, 0, 0);
    body_key(dancer, 12, 10, 0, 0);
    EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT* o = initialized();
    EXPECT_EQ(+o->last_key_frame, 12);
    EXPECT_EQ(+o->end_frame, 12);
    body_key(dancer, 20, 10, 0, 0);
    EXPECT_EQ(+initialized()->end_frame, 20);
    o = initialized();
    // With all_frames on, the end frame moved from 12 to 20 along with the last key. Once it is
    // off, the last key is still tracked, to 30, but the end frame stays at the chosen 15.
    o->all_frames = 0;
    o->end_frame = 15;
    o->demensions_kind = EFO_DIMENSIONS_CUSTOM;
    o->height = 99;
    o->width = 77;
    body_key(dancer, 30, 10, 0, 0);
    o = initialized();
    EXPECT_EQ(+o->last_key_frame, 30);
    EXPECT_EQ(+o->end_frame, 15);
    EXPECT_EQ(+o->height, 99);
    EXPECT_EQ(+o->width, 77);
    // Leaving the custom kind gives up 99 by 77 at the next refresh and takes the screen's size.
    o->demensions_kind = EFO_DIMENSIONS_SCREEN;
    o = initialized();
    EXPECT_EQ(+o->height, 800);
    EXPECT_EQ(+o->width, 1280);
}

// A document from before the directory held its options (a shorter record) in its root: the
// directory gets a copy, grown to the whole record; the old record stays.
TEST_F(ExportOptions, AnOlderDocumentsOptionsAreCopiedAndGrown) {
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document_);
    DT_DATA_HNDL old = dt_data_element_add_without_template_f(root, -1, DT_DATA_KIND_EXPORT_FILE_OPTIONS, 84 + 40, 0,
                                                              DT_ELEMENT_KIND_NULL);
    ASSERT_TRUE(old);
    auto* fields = reinterpret_cast<EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT*>(*old);
    // Marks the old options as already set, so their 7 in-betweens must survive initializing;
    // fresh defaults at this dance's rate of 180 would give 3.
    fields->initialized = 1;
    fields->inbetween_frames = 7;
    fields->start_frame = 3;
    DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document_);
    ASSERT_TRUE(directory);
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    ASSERT_TRUE(options);
    EXPECT_NE(options.as<DT_DATA_HEADER_TYPE_STRUCT>(), old);
    EXPECT_EQ(+(*options)->inbetween_frames, 7);
    // Initializing grows the copy to the full size, keeps what the old record held and still works
    // out the float rate from the dance: 180 / 60 = 3.
    ef_export_file_options_hndl_initialize(options, document_, -1);
    EXPECT_EQ((*options.as<DT_DATA_HEADER_TYPE_STRUCT>())->size, EF_EXPORT_FILE_OPTIONS_SIZE);
    EXPECT_EQ(+(*options)->inbetween_frames, 7);
    EXPECT_EQ(+(*options)->start_frame, 3);
    EXPECT_EQ(+(*options)->frames_per_second_float, 180.0f / 60.0f);
    EXPECT_EQ(dt_data_field_hndl_get_f(root, DT_DATA_KIND_EXPORT_FILE_OPTIONS), old);
    EXPECT_EQ(ef_export_file_options_directory_get_f(document_), directory) << "made once";
}

TEST_F(ExportOptions, TheRecordRoundTripsBigEndian) {
    // This directory belongs to no document, so the test disposes of it, as it does of the one
    // read back.
    DT_DATA_HNDL directory = ef_export_file_options_directory_create_f();
    ASSERT_TRUE(directory);
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    ef_export_file_options_hndl_initialize(options, document_, kWindow);
    (*options)->start_frame = 0x01020304;
    (*options)->inbetween_frames = 0x0506;
    (*options)->file_format = fourcc("PNGf");
    (*options)->frames_per_second_float = 12.5f;
    std::strcpy((*options)->file_name, "Walk.png");
    const EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT before = **options;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zv-export-options.bin";
    // The file already exists with one byte in it, so creating it has to succeed over an existing
    // file.
    std::ofstream(path).put('x');
    FM_FILE_IDENTIFIER_TYPE file{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, path.c_str()));
    ASSERT_FALSE(fm_file_create_e(&file));
    int32_t reference = fm_file_open_f(&file, 0);
    ASSERT_NE(reference, -1);
    ASSERT_FALSE(dt_data_file_write_e(directory, reference));
    fm_file_position_set_e(reference, 0, 0);
    // Big-endian on disk: the start frame's bytes in reading order somewhere in the file.
    std::vector<char> bytes(size_t(fm_file_length_get_f(reference)));
    fm_file_read_f(reference, bytes.data(), int32_t(bytes.size()));
    const char big[] = {1, 2, 3, 4};
    // Four different bytes make the order visible: a little-endian start frame would be stored as
    // 4, 3, 2, 1.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), big, big + 4), bytes.end());
    fm_file_position_set_e(reference, 0, 0);
    DT_DATA_HNDL read = dt_data_file_read_f(reference);
    fm_file_close(reference);
    // Removed before the next assertion, which would leave the test on failure and the file
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(read);
    EFO_EXPORT_FILE_OPTIONS_HNDL again = efo_export_file_options_hndl_get_f(read);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again.as<DT_DATA_HEADER_TYPE_STRUCT>())->size, EF_EXPORT_FILE_OPTIONS_SIZE);
    const EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT after = **again;
    // The first 84 bytes of the record are left out; everything after them must come back
    // unchanged.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&before) + 84, reinterpret_cast<const char*>(&after) + 84,
                          EF_EXPORT_FILE_OPTIONS_SIZE - 84),
              0);
    dt_data_dispose(read);
    dt_data_dispose(directory);
}

// A filter that answers with the test's answer, in the low bits and beyond.
int32_t filter_answer = 0;
int32_t answering(int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
    // Selector 6 is the call whose answer the export returns. The others get 5, so a result of 5
    // would show that the wrong call's answer was used.
    return selector == 6 ? filter_answer : 5;
}

// The low byte is the answer; one without a filter. A failure the filter answers without a word
// (a broken plug-in) is reported as the export failing, where it once failed silently.
TEST_F(ExportOptions, ADocumentExportReadsTheLowByteAndOneWithoutAFilter) {
    DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document_);
    ASSERT_TRUE(directory);
    (*efo_export_file_options_hndl_get_f(directory))->file_format = fourcc("TST1");
    FM_FILE_IDENTIFIER_TYPE file{};
    EXPECT_EQ(ef_export_file_f(document_, -1, &file, directory), 1);
    flt_filter_format_register_e(FLT_FILTER_KIND_EXPORT, fourcc("TST1"), false, 0, "Test", answering, 0, 0, nullptr);
    // 0x0100 is not zero, but its low byte is, so it counts as success and leaves no message.
    // 0x5a3c gives 0x3c, a failure, and the message must appear.
    for (const auto& [answer, low] : {std::pair{0x0100, 0}, std::pair{0x5a3c, 0x3c}}) {
        filter_answer = answer;
        em_error_reset();
        EXPECT_EQ(ef_export_file_f(document_, -1, &file, directory), low);
        char message[256] = "";
        em_error_message_get(message, sizeof message);
        EXPECT_EQ(std::string(message).find("export failed") != std::string::npos, low != 0) << message;
    }
    em_error_reset();
}

// The recorder base: frames counted from the options, the base answers, renaming.
TEST_F(ExportOptions, ExportRecordersCountTheirFramesAndTheBasesAnswer) {
    DT_DATA_HNDL directory = ef_export_file_options_directory_get_f(document_);
    EFO_EXPORT_FILE_OPTIONS_HNDL options = efo_export_file_options_hndl_get_f(directory);
    ef_export_file_options_hndl_initialize(options, document_, -1);
    // Made with new but released through dispose(), not with delete.
    auto* recorder = new ef_export_file_pixel_map_class;
    ASSERT_TRUE(recorder);
    FM_FILE_IDENTIFIER_TYPE file{};
    std::strcpy(file.name, "walk.mov");
    EXPECT_EQ(recorder->initialize(&file, directory), 0);
    struct Case {
        int32_t start, end;
        int16_t inbetweens;
        int32_t total;
    } cases[] = {{0, 10, 3, 41}, {5, 5, 3, 1}, {5, 5, 0, 1}, {2, 4, 0, 3}};
    // The total is (end - start) * (in-betweens + 1) + 1, as no in-betweens follow the last frame:
    // 10 * 4 + 1 = 41. The recorder must read the options at each call, since they change after it
    // was initialized.
    for (const Case& c : cases) {
        (*options)->start_frame = c.start;
        (*options)->end_frame = c.end;
        (*options)->inbetween_frames = c.inbetweens;
        EXPECT_EQ(recorder->total_frames_get_f(), c.total);
    }
    // Without its own camera recording the base stops the playback after the first frame.
    EXPECT_EQ(recorder->pmr_pixmap_record_class::pixmap_frame_record_f(nullptr, nullptr), 1);
    EXPECT_EQ(recorder->pixmap_handle_frame_record_f(nullptr, nullptr), 0);
    EXPECT_EQ(recorder->record_frame(nullptr, nullptr, nullptr, {}, {}, true), 0);
    // Reopening changes the target file's name, while the base name remains the one given to
    // initialize.
    EXPECT_EQ(recorder->reopen("run.mov"), 0);
    EXPECT_STREQ(recorder->target_file_get_f()->name, "run.mov");
    char base[256];
    recorder->base_file_name_get(base, sizeof base);
    EXPECT_STREQ(base, "walk.mov");
    recorder->dispose();
    auto* data = new ef_export_file_data_class;
    EXPECT_EQ(data->close(), 0) << "not open: nothing to close";
    data->dispose();
}

} // namespace
