/*
 * Drives the reading of animation files through three fake import filters whose answers the tests
 * choose. SetUp registers the filters and resets their shared static state; a read then calls them
 * in turn, and the order can be found in fake_filters::called. The tests pin which filters are
 * tried, which error survives and which documents stay open. Documents and errors outlive a single
 * call, so the tests dispose what they read and reset the errors they provoke before the next
 * step.
 */
#include "dance/animation_file_reader.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/file_identifier.h"
#include "dance/channels.h"
#include "dance/dance_document.h"
#include "dance_fixture.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "host/files/files.h"
#include "support/temporary_folder.h"

namespace {

constexpr int32_t FORMAT_A = fourcc("AAAA");
constexpr int32_t FORMAT_B = fourcc("BBBB");
constexpr int32_t FORMAT_C = fourcc("CCCC");

// Three animation import filters in the registry, tried A, B, C: A always fails with its
// reason (after making a dance of its own when told to); B reads any file as a dance of one dancer keyed joint by joint at frames 0 and 250,
// unless told to fail with its reason or to say silently that the file is not its; C never
// reads and says nothing.
struct fake_filters {
    // Both fails and not_mine return 4 from the filter; they differ only in whether an error is
    // reported first.
    enum class answer { reads, fails, not_mine };
    inline static std::vector<int32_t> called;
    inline static answer b = answer::reads;
    inline static bool a_makes_a_dance = false;
    // Puts the body keys on the dancer that B makes. It is called without a null check, so SetUp
    // must set it before any filter reads.
    inline static void (*keys)(DT_DATA_HNDL dancer) = nullptr;

    static int32_t read(int32_t format, int32_t selector, intptr_t document_cell) {
        // Logged before the selector is looked at, so a call with any other selector would show up
        // in the expected lists too.
        called.push_back(format);
        if (selector != ZV_SELECTOR_IMPORT_ANIMATION) return EXC_ANSWER_NOT_HANDLED;
        const answer given = format == FORMAT_A ? answer::fails : format == FORMAT_B ? b : answer::not_mine;
        if (given != answer::reads) {
            // The new document's id goes into the caller's cell although the filter then answers
            // failure, which leaves the caller with a dance to clean up.
            if (format == FORMAT_A && a_makes_a_dance)
                dc_document_create_e(DC_KIND_DANCE, reinterpret_cast<int32_t*>(document_cell));
            if (given == answer::fails)
                em_error_report_with_string(format == FORMAT_A ? "A cannot read" : "B cannot read");
            return 4;
        }
        auto* document = reinterpret_cast<int32_t*>(document_cell);
        if (dc_document_create_e(DC_KIND_DANCE, document)) return 4;
        DT_DATA_HNDL dancer = dn_dancer_add_f(*document, nullptr);
        keys(dancer);
        // Splits the body keys into one channel per joint, in place. The imported dance thus
        // arrives in separated form, and body keys found after the read prove that the reader
        // united them.
        chn_channels_orientation_separate_e(dancer, dancer);
        return EXC_ANSWER_DONE;
    }
    // Each format gets its own instantiation, because the entry point is a plain function and read
    // has to know which filter was called. The fourth argument carries the address of the cell for
    // the document id.
    template <int32_t format>
    static int32_t entry(int32_t selector, intptr_t, intptr_t, intptr_t a3, intptr_t, intptr_t, intptr_t, intptr_t,
                         intptr_t) {
        return read(format, selector, a3);
    }
};

class AnimationFileReader : public DanceFixture {
protected:
    static void SetUpTestSuite() {
        DanceFixture::SetUpTestSuite();
        // Only A gets an extension, which makes it the own filter of "walk.aaa"; B and C can be
        // reached only as fallbacks.
        ffr_file_format_extension_set_f(FORMAT_A, "aaa"); // the registry lives on
    }
    void SetUp() override {
        DanceFixture::SetUp();
        dnd_dance_document_initialize();
        // Newest first: A is tried before B, B before C.
        flt_filter_format_register_e(FLT_FILTER_KIND_ANIMATION_IMPORT, FORMAT_C, false, 0, "C",
                                     fake_filters::entry<FORMAT_C>, 0, 0, nullptr);
        flt_filter_format_register_e(FLT_FILTER_KIND_ANIMATION_IMPORT, FORMAT_B, false, 0, "B",
                                     fake_filters::entry<FORMAT_B>, 0, 0, nullptr);
        flt_filter_format_register_e(FLT_FILTER_KIND_ANIMATION_IMPORT, FORMAT_A, false, 0, "A",
                                     fake_filters::entry<FORMAT_A>, 0, 0, nullptr);
        // These are static members and keep their values from one test to the next, so they are
        // put back to the default: B reads, and A makes no dance.
        fake_filters::called.clear();
        fake_filters::b = fake_filters::answer::reads;
        fake_filters::a_makes_a_dance = false;
        // keys is a plain function pointer, so the lambda may not capture this. A static local
        // needs no capture, and it is set again for each test because every test has a new fixture
        // object.
        static AnimationFileReader* self;
        self = this;
        fake_filters::keys = [](DT_DATA_HNDL dancer) {
            self->body_key(dancer, 0, 10, 0, 0);
            self->body_key(dancer, 250, 20, 30, 0);
        };
        // The process id keeps parallel runs apart and the serial number keeps the tests of one
        // process apart.
        root_ = test_temporary_path("zv-animation-file-") + std::to_string(getpid()) + "-" + std::to_string(++serial_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        flt_filter_registry_dispose();
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not stop the base class's TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        DanceFixture::TearDown();
    }
    FM_FILE_IDENTIFIER_TYPE file(const std::string& name, const std::string& content = "motion") {
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the identifier is made.
        std::ofstream(root_ + "/" + name, std::ios::binary) << content;
        return zv_file_identifier(root_, name);
    }

    std::string root_;
    inline static int serial_ = 0;
};

TEST_F(AnimationFileReader, ADanceFileOpensAsADocumentWithoutAnyFilter) {
    int32_t dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_DANCE, &dance));
    FM_FILE_IDENTIFIER_TYPE id = file("Native.yqa");
    ASSERT_FALSE(dc_document_save_as_file_e(dance, &id));
    // The dance is disposed before the read, so the document read below has to come from the file.
    dc_document_dispose_f(dance, false);
    EXPECT_TRUE(amf_animation_file_check_f(&id, 0));
    const int32_t read = amf_animation_file_read_f(&id, 1, 0);
    ASSERT_NE(read, DC_NO_DOCUMENT);
    EXPECT_TRUE(fake_filters::called.empty());
    dc_document_dispose_f(read, false);
}

TEST_F(AnimationFileReader, WhenItsOwnFilterFailsTheOthersAreTriedAndTheImportIsTidied) {
    const struct {
        const char* name;
        std::vector<int32_t> tried;
    } cases[] = {
        {"walk.aaa", {FORMAT_A, FORMAT_B}}, // own format first, then the others
        {"walk.qqq", {FORMAT_A, FORMAT_B}}, // a format nobody registered: every filter in turn
    };
    for (const auto& c : cases) {
        fake_filters::called.clear();
        FM_FILE_IDENTIFIER_TYPE id = file(c.name);
        const int32_t read = amf_animation_file_read_f(&id, 1, 0);
        ASSERT_NE(read, DC_NO_DOCUMENT) << c.name;
        EXPECT_EQ(fake_filters::called, c.tried) << c.name;
        // A reported its failure before B read the file, so a successful read must also clear the
        // error left by the earlier filter.
        EXPECT_FALSE(em_error_occurred_f()) << c.name;
        // Frames count from 0, so the key at 250 needs at least 251 frames; one more is asked for.
        EXPECT_GE(dn_dance_number_of_frames_get_f(read), 252);
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(read, 0);
        DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
        ASSERT_TRUE(body) << "rotations united into body keys";
        EXPECT_GE(dt_data_element_index_equal_get_f(body, 0), 0);
        EXPECT_GE(dt_data_element_index_equal_get_f(body, 250), 0);
        EXPECT_FALSE(chn_channel_orientation_hndl_get_f(dancer, 0));
        const std::string name = (*dc_document_hndl_get_f(read))->file_identifier.name;
        // Only the beginning of the name is pinned: rfind from position 0 finds "walk" nowhere but
        // at the start.
        EXPECT_EQ(name.rfind("walk", 0), 0u) << name;
        dc_document_dispose_f(read, false);
    }
}

TEST_F(AnimationFileReader, AFileNoFilterReadsAnswersMinusOneWithTheError) {
    fake_filters::b = fake_filters::answer::fails;
    FM_FILE_IDENTIFIER_TYPE id = file("walk.aaa");
    EXPECT_EQ(amf_animation_file_read_f(&id, 1, 0), DC_NO_DOCUMENT);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(amf_animation_file_skeletons_get_f(&id), nullptr);
    em_error_reset();
    // The identifier is made from a real file, which is then replaced by a folder of the same
    // name, so that it names a folder when it is checked.
    FM_FILE_IDENTIFIER_TYPE folder = file("sub");
    std::filesystem::remove(root_ + "/sub");
    std::filesystem::create_directories(root_ + "/sub");
    EXPECT_FALSE(amf_animation_file_check_f(&folder, 0));
    em_error_reset();
}

// The file's own filter fails with its reason and every other one fails after it: the user reads
// the owner's reason, neither a later filter's nor the general "no filter" one.
TEST_F(AnimationFileReader, TheOwnFiltersReasonOutlivesTheOthersFailures) {
    for (const auto later : {fake_filters::answer::not_mine, fake_filters::answer::fails}) {
        fake_filters::b = later;
        fake_filters::called.clear();
        FM_FILE_IDENTIFIER_TYPE id = file("walk.aaa");
        EXPECT_EQ(amf_animation_file_read_f(&id, 1, 0), DC_NO_DOCUMENT);
        // C in the list shows that the search went on to the last filter, so A's message was kept
        // through two more calls and not merely read early.
        EXPECT_EQ(fake_filters::called, (std::vector<int32_t>{FORMAT_A, FORMAT_B, FORMAT_C}));
        char message[256] = "";
        em_error_message_get(message, sizeof message);
        EXPECT_STREQ(message, "A cannot read") << "B " << (later == fake_filters::answer::fails ? "fails" : "not mine");
        em_error_reset();
    }
}

// A reader that made a dance and then failed does not leave it open, whoever reads the file
// after it or whether none does.
TEST_F(AnimationFileReader, ADanceAFailingReaderMadeIsDisposed) {
    fake_filters::a_makes_a_dance = true;
    for (const auto later : {fake_filters::answer::reads, fake_filters::answer::not_mine}) {
        fake_filters::b = later;
        FM_FILE_IDENTIFIER_TYPE id = file("walk.aaa");
        const int32_t read = amf_animation_file_read_f(&id, 1, 0);
        std::vector<int32_t> open;
        // Walks every open dance, each search going on from the last one found. One left over from
        // A would appear beside B's, or alone when nobody reads the file.
        for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE); d != DC_NO_DOCUMENT;
             d = dc_document_find_f(d, DC_KIND_DANCE))
            open.push_back(d);
        const bool reads = later == fake_filters::answer::reads;
        EXPECT_EQ(open, reads ? std::vector<int32_t>{read} : std::vector<int32_t>{}) << "B reads: " << reads;
        if (reads) dc_document_dispose_f(read, false);
        em_error_reset();
    }
}

} // namespace
