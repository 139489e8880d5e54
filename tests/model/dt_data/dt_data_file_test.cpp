/*
 * Checks that a tree of records written as big-endian bytes, to a handle or a file, reads back as
 * an equal tree, and that damaged input or failing allocations end in an error without leaked
 * handles. Tests build a tree, turn it into bytes with stream_of, inspect or patch the image, and
 * read it back with read_bytes or through a file. A plain record takes 72 bytes in an image, 12
 * fewer than in memory, and children's images follow their parent's slots. Shared records give way
 * to placeholders between the storage setup and restore calls, which the file writer handles
 * itself. Both fixtures compare live handle counts, so a test must dispose of what it creates.
 */
#include "dt_data/dt_data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

using FileBytes = std::vector<uint8_t>;

// Each byte is widened to uint32_t before the shift, since a byte of 0x80 or more moved 24 places
// would not fit a signed int. The signed result lets callers read stored negatives. The four bytes
// from `at` must exist: operator[] does not check.
int32_t be32(const FileBytes& b, size_t at) {
    return static_cast<int32_t>((uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
                                uint32_t{b[at + 3]});
}

// Inverse of be32: i = 0 takes the top byte (shift 24) and i = 3 the lowest (shift 0), so 72
// becomes 00 00 00 48 and -1 becomes FF FF FF FF. It overwrites in place and never grows the
// vector.
void put32(FileBytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}
// Two-byte form of put32: -2 becomes FF FE, which is how a directory's element kind appears at
// offset 10 of its image.
void put16(FileBytes& b, size_t at, int16_t v) {
    b[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// The stream of a tree as the handle writer appends it.
FileBytes stream_of(DT_DATA_HNDL record) {
    // The handle starts empty, so its whole contents are this one tree. The writer does not set up
    // reference storage here: a shared record comes out in full at each place unless the caller
    // ran dtr_data_reference_storage_setup_f first. The block's address is taken from *h after the
    // write, because growing a handle may move its block.
    Handle h = mm_handle_create_f(0);
    EXPECT_FALSE(dt_data_handle_write_e(record, h));
    FileBytes out(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + mm_handle_size_get_f(h));
    mm_handle_dispose(h);
    return out;
}

// Reads one tree from bytes through the pointer reader.
DT_DATA_HNDL read_bytes(const FileBytes& bytes, size_t* consumed = nullptr) {
    // The cursor needs writable memory, so the reader works on a private copy. The copy is gone on
    // return, so the tree handed back must own its bytes. The caller disposes of that tree; a
    // refused image gives null.
    FileBytes copy = bytes;
    DT_DATA_PTR_CURSOR_TYPE cursor{reinterpret_cast<char*>(copy.data()),
                                   reinterpret_cast<char*>(copy.data()) + copy.size()};
    DT_DATA_HNDL root = dt_data_read_f(dt_data_read_function_ptr_read_e, reinterpret_cast<intptr_t>(&cursor));
    if (consumed) *consumed = static_cast<size_t>(cursor.position - reinterpret_cast<char*>(copy.data()));
    return root;
}

// The record's bytes after the memory-only header.
FileBytes stored_bytes(DT_DATA_HNDL record) {
    // Skips the 12 bytes that never reach an image, which may differ between two equal records.
    // The rest is compared in host order, without following child handles, so for a directory this
    // includes the raw slot values.
    const char* p = *record.as<char>();
    return FileBytes(p + 12, p + (*record)->size);
}

// A fixed-size record of kind 'TEST' (no descriptor) with `fields` own bytes.
DT_DATA_HNDL plain_record(int32_t id, int32_t fields = 0) {
    // 84 is the 12 memory-only bytes plus the 72-byte stored header, so a record's own bytes begin
    // at offset 84 in memory and at 72 in its image. With fields = 6 the record is 90 bytes in
    // memory and 78 in the stream.
    DT_DATA_HNDL r = dt_data_create_without_template_f(fourcc("TEST"), 84 + fields, 0, DT_ELEMENT_KIND_NULL);
    dt_data_id_set(r, id);
    return r;
}

// Fixture for the tests that work in memory. Every test here doubles as a leak check, because the
// number of live handles must be the same before and after it.
class DtDataFile : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        live_ = hm_live_handle_count();
    }
    // Passing 0 switches the injected allocation failure off. That comes first, so that a test
    // left early by a failed ASSERT cannot pass its failure or its pending error on to the next
    // test.
    void TearDown() override {
        hm_allocation_fail_after(0);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_) << "handles leaked";
    }
    int32_t live_ = 0;
};

TEST_F(DtDataFile, EmptyPlainDirectoryWrites72BytesInFileOrder) {
    DT_DATA_HNDL dir = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    dt_data_id_set(dir, 0x01020304);
    FileBytes image = stream_of(dir);
    ASSERT_EQ(image.size(), 72u);
    // The size 0x48 is 72, followed by two-byte fields: the one at offset 6 is the header size,
    // again 72, and the one at offset 10 is the element kind, stored negated as FF FE, that is -2.
    const FileBytes start = {0x00, 0x00, 0x00, 0x48, 0x00, 0x01, 0x00, 0x48, 0x00, 0x01, 0xFF, 0xFE};
    EXPECT_EQ(FileBytes(image.begin(), image.begin() + 12), start);
    EXPECT_EQ(be32(image, 12), 0);          // kind
    EXPECT_EQ(be32(image, 16), 0x01020304); // id
    EXPECT_EQ(be32(image, 20), 72);         // fixed size
    EXPECT_EQ(be32(image, 24), 4);          // element size
    EXPECT_EQ(be32(image, 28), 0);          // count
    EXPECT_EQ(dt_data_file_size_needed_get_f(dir), 72);
    // The record itself is back in host order and unlocked.
    EXPECT_EQ((*dir)->locked_count, 0);
    EXPECT_EQ((*dir)->element_kind, DT_ELEMENT_KIND_DATA_HNDL);
    // 84 in memory against 72 in the image: the size written leaves out the 12 memory-only bytes,
    // and the record must get its own size back afterwards.
    EXPECT_EQ((*dir)->size, 84);
    dt_data_dispose(dir);
}

// A record with the small header and no elements, shorter than the full header: its image
// is its own 32 bytes in file order and reads back equal.
TEST_F(DtDataFile, ARecordShorterThanTheFullHeaderWritesItsOwnBytes) {
    // This record ends where the small header ends, so a writer that copied or turned a full
    // 72-byte header would run past its block. Both the size and the fixed size in the image must
    // therefore be 32.
    DT_DATA_HNDL record =
        dt_data_create_without_template_f(fourcc("smhd"), DT_DATA_SMALL_HEADER_SIZE, 4, DT_ELEMENT_KIND_GENERIC);
    ASSERT_TRUE(record);
    dt_data_id_set(record, 0x0A0B0C0D);
    const FileBytes image = stream_of(record);
    ASSERT_EQ(image.size(), 32u);
    EXPECT_EQ(be32(image, 0), 32);          // size
    EXPECT_EQ(be32(image, 16), 0x0A0B0C0D); // id
    EXPECT_EQ(be32(image, 20), 32);         // fixed size
    EXPECT_EQ(be32(image, 28), 0);          // count
    EXPECT_EQ((*record)->size, DT_DATA_SMALL_HEADER_SIZE) << "the record itself is as it was";
    DT_DATA_HNDL back = read_bytes(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(stored_bytes(back), stored_bytes(record));
    dt_data_dispose(back);
    dt_data_dispose(record);
}

TEST_F(DtDataFile, MemoryOnlyChildrenAndEmptySlotsAreLeftOut) {
    DT_DATA_HNDL dir = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    // The hidden record sits between the two others, so leaving it out has to close up the slots
    // and not just shorten the list. Its 8 extra bytes would also show in the image's length if it
    // were written.
    DT_DATA_HNDL a = plain_record(1), hidden = plain_record(2, 8), b = plain_record(3);
    dt_data_memory_only_set(hidden, 1);
    for (DT_DATA_HNDL c : {a, hidden, b}) ASSERT_FALSE(dt_data_element_hndl_insert_e(dir, c, -1));
    FileBytes image = stream_of(dir);
    ASSERT_EQ(image.size(), 80u + 72u + 72u);
    EXPECT_EQ(be32(image, 0), 80); // 72 + two slots
    EXPECT_EQ(be32(image, 28), 2);
    EXPECT_EQ(be32(image, 80 + 16), 1);
    EXPECT_EQ(be32(image, 80 + 72 + 16), 3);
    // In memory the directory still has three slots, 84 + 3 * 4 = 96, although its image counted
    // two. The writer must undo its reduced count and size.
    EXPECT_EQ(dt_data_element_count_get_f(dir), 3); // put back
    EXPECT_EQ((*dir)->size, 96);

    DT_DATA_HNDL back = read_bytes(image);
    ASSERT_TRUE(back);
    ASSERT_EQ(dt_data_element_count_get_f(back), 2);
    EXPECT_EQ(dt_data_id_get_f(dt_data_element_hndl_get_f(back, 0)), 1);
    EXPECT_EQ(dt_data_id_get_f(dt_data_element_hndl_get_f(back, 1)), 3);
    EXPECT_TRUE(dt_data_verify_f(back, nullptr));
    dt_data_dispose(back);
    dt_data_dispose(dir);
}

// A dance-like tree: root -> two dancers -> the same record, shared by both.
struct SharedTree {
    DT_DATA_HNDL root, dancer[2], shared;
    // Inserting hands the record over to the directory, so disposing of root releases the whole
    // tree. The shared record is inserted normally in dancer 0 and by reference in dancer 1, which
    // gives it a reference count of 2; `how` applies to that second place and decides whether
    // sharing survives storage. Index -1 appends.
    explicit SharedTree(dt_ref_kind_type how) {
        root = dt_data_directory_create_f(DT_DATA_KIND_NULL);
        shared = plain_record(77, 6);
        std::memcpy(*shared.as<char>() + 84, "SHARED", 6);
        for (int i = 0; i < 2; ++i) {
            dancer[i] = dt_data_directory_create_f(DT_DATA_KIND_NULL);
            dt_data_id_set(dancer[i], i);
            dt_data_element_hndl_insert_e(dancer[i], plain_record(10 + i), -1);
            dt_data_element_hndl_insert_e(root, dancer[i], -1);
        }
        dt_data_element_hndl_insert_e(dancer[0], shared, -1);
        dt_data_element_reference_insert_f(dancer[1], shared, -1, how);
        dt_data_element_hndl_insert_e(root, plain_record(99), -1);
    }
};

TEST_F(DtDataFile, SharedRecordStoredByReferenceIsWrittenOnceAndReadBackShared) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    ASSERT_EQ(dt_data_reference_count_get_f(t.shared), 2);
    // Written without storage setup, this has the shared record in full under both dancers: 84 for
    // root, 2 * (80 + 72 + 78) for the dancers and 72 for record 99, 616 bytes in all. It serves
    // as the reference for both the restored tree and the tree read back.
    FileBytes plain = stream_of(t.root);

    // Setup changes the tree itself: placeholders take the shared record's places and a 'DTRD'
    // directory is added to root. The restore call has to follow the write, or the caller is left
    // with the altered tree.
    ASSERT_TRUE(dtr_data_reference_storage_setup_f(t.root));
    FileBytes image = stream_of(t.root);
    ASSERT_TRUE(dtr_data_reference_restore_from_storage_f(t.root, false));
    // The tree is as it was.
    EXPECT_EQ(stream_of(t.root), plain);
    EXPECT_EQ(dt_data_reference_count_get_f(t.shared), 2);
    EXPECT_EQ(dt_data_element_hndl_get_f(t.dancer[1], 1), t.shared);

    // root(72 + 4 slots) dancer0(72 + 2) child placeholder dancer1(...) child placeholder 99 DTRD shared
    size_t at = 88;
    // A dancer with its child and placeholder takes 80 + 72 + 80 = 232 bytes, so the two start at
    // 88 and 320. Record 99 then starts at 552, 'DTRD' at 624 and the shared record at 700, and
    // the image ends at 778.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(be32(image, at + 28), 2) << "dancer " << i;
        at += 80 + 72; // dancer, its own child
        ASSERT_EQ(be32(image, at), 80) << "placeholder " << i;
        EXPECT_EQ(be32(image, at + 12), fourcc("DTRS"));
        EXPECT_EQ(be32(image, at + 20), 80);      // fixed size
        EXPECT_EQ(be32(image, at + 32), 0);       // index in the storage directory
        // From offset 36 the placeholder carries a header of the shared record in its memory
        // layout, memory-only bytes included. The size is thus 12 bytes in and the kind 24, where
        // an image would have them at 0 and 12, and the size reads 84 + 6 = 90.
        EXPECT_EQ(be32(image, at + 36 + 12), 90); // the shared record's size, unreduced
        EXPECT_EQ(be32(image, at + 36 + 24), fourcc("TEST"));
        at += 80;
    }
    at += 72; // record 99
    EXPECT_EQ(be32(image, at + 12), fourcc("DTRD"));
    EXPECT_EQ(be32(image, at + 28), 1);
    at += 76;
    EXPECT_EQ(be32(image, at + 16), 77); // the shared record, once
    EXPECT_EQ(image.size(), at + 78);

    DT_DATA_HNDL back = read_bytes(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(dt_data_element_count_get_f(back), 4);
    // Reading alone leaves the placeholders and 'DTRD' in place, hence four children above. This
    // step puts the stored record into both places and removes the directory, bringing root back
    // to three.
    ASSERT_TRUE(dtr_data_reference_restore_from_storage_f(back, true));
    EXPECT_EQ(dt_data_element_count_get_f(back), 3);
    EXPECT_FALSE(dt_data_field_hndl_get_f(back, fourcc("DTRD")));
    DT_DATA_HNDL s0 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 0), 1);
    DT_DATA_HNDL s1 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 1), 1);
    EXPECT_EQ(s0, s1);
    EXPECT_EQ(dt_data_reference_count_get_f(s0), 2);
    EXPECT_EQ(std::memcmp(*s0.as<char>() + 84, "SHARED", 6), 0);
    EXPECT_EQ(stream_of(back), plain);
    dt_data_dispose(back);
    dt_data_dispose(t.root);
}

TEST_F(DtDataFile, SharedRecordStoredAsOriginalIsWrittenAtEachPlace) {
    SharedTree t(DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK);
    FileBytes plain = stream_of(t.root);
    ASSERT_TRUE(dtr_data_reference_storage_setup_f(t.root));
    FileBytes image = stream_of(t.root);
    dtr_data_reference_restore_from_storage_f(t.root, false);
    // Only an empty storage directory is added.
    EXPECT_EQ(image.size(), plain.size() + 4 + 72);

    // The plain stream holds two full copies and nothing that links them, so reading makes two
    // separate records, each with a reference count of 1.
    DT_DATA_HNDL back = read_bytes(plain);
    ASSERT_TRUE(back);
    DT_DATA_HNDL s0 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 0), 1);
    DT_DATA_HNDL s1 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 1), 1);
    EXPECT_NE(s0, s1);
    EXPECT_EQ(dt_data_reference_count_get_f(s0), 1);
    EXPECT_EQ(dt_data_reference_count_get_f(s1), 1);
    dt_data_dispose(back);
    dt_data_dispose(t.root);
}

TEST_F(DtDataFile, MeasuredSizeEqualsBytesAppendedAndHandleReadAdvances) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    Handle h = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(t.root, h));
    int32_t one = mm_handle_size_get_f(h);
    EXPECT_EQ(dt_data_file_size_needed_get_f(t.root), one);
    // The handle writer appends: the second tree goes behind the first. Root takes 616 bytes and
    // dancer 0 takes 80 + 72 + 78 = 230, so the handle ends at 846 bytes.
    ASSERT_FALSE(dt_data_handle_write_e(t.dancer[0], h));
    EXPECT_EQ(mm_handle_size_get_f(h) - one, dt_data_file_size_needed_get_f(t.dancer[0]));

    // The position is both input and output. It moves from 0 to 616 and then to 846, which lets
    // one handle hold several trees in a row.
    int32_t position = 0;
    DT_DATA_HNDL first = dt_data_handle_read_f(h, &position);
    EXPECT_EQ(position, one);
    DT_DATA_HNDL second = dt_data_handle_read_f(h, &position);
    EXPECT_EQ(position, mm_handle_size_get_f(h));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(dt_data_id_get_f(second), 0);
    EXPECT_EQ(dt_data_element_count_get_f(second), 2);
    // Nothing left: refused, position unchanged.
    EXPECT_FALSE(dt_data_handle_read_f(h, &position));
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(position, mm_handle_size_get_f(h));
    dt_data_dispose(first);
    dt_data_dispose(second);
    mm_handle_dispose(h);
    dt_data_dispose(t.root);
}

TEST_F(DtDataFile, EveryTruncationIsRefusedWithoutLeak) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    FileBytes image = stream_of(t.root);
    dt_data_dispose(t.root);
    // Covers each cut from an empty range up to one byte short of the whole. Most cuts fall after
    // some records have already been built, so the reader must release those as well; the
    // fixture's handle count shows whether it did.
    for (size_t n = 0; n < image.size(); ++n) {
        em_error_reset();
        FileBytes cut(image.begin(), image.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_FALSE(read_bytes(cut)) << n;
        EXPECT_TRUE(em_error_occurred_f()) << n;
    }
}

TEST_F(DtDataFile, SelfContradictingImagesAreRefused) {
    DT_DATA_HNDL dir = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    DT_DATA_HNDL child = plain_record(5, 16);
    dt_data_element_hndl_insert_e(dir, child, -1);
    const FileBytes good = stream_of(dir); // root 76 bytes, child 88
    dt_data_dispose(dir);
    // One patch to an otherwise good image: `width` bytes at offset `at` are replaced by `value`.
    struct Case {
        const char* name;
        size_t at;
        int width;
        int32_t value;
    };
    // Root's image is 72 + 4 = 76 bytes, so a fixed size of 80 passes its end. One element of 8
    // bytes needs 72 + 8 = 80, and so do two slots of 4. The child starts at 76 and is 88 bytes
    // long, less than the fixed size of 100 given to it.
    const Case cases[] = {
        {"image length below 32", 0, 4, 28},
        {"image length negative", 0, 4, -1},
        {"image length huge", 0, 4, 0x7ffffff0},
        {"fixed size past the image", 20, 4, 80},
        {"fixed size below the small header", 20, 4, 28},
        {"element array past the image", 24, 4, 8},
        {"negative element count", 28, 4, -1},
        {"more children than follow", 28, 4, 2},
        {"odd header size", 6, 2, 50},
        {"unknown element kind", 10, 2, -7},
        {"child fixed size past its image", 76 + 20, 4, 100},
    };
    for (const Case& c : cases) {
        em_error_reset();
        FileBytes bad = good;
        if (c.width == 4)
            put32(bad, c.at, c.value);
        else
            put16(bad, c.at, static_cast<int16_t>(c.value));
        EXPECT_FALSE(read_bytes(bad)) << c.name;
        EXPECT_TRUE(em_error_occurred_f()) << c.name;
    }
    // Sizes that agree but a directory whose slots are not 4 bytes.
    em_error_reset();
    // Takes the child's image and turns it into a directory without children. With a count of 0
    // the sizes agree whatever the element size is (72 + 0 * 8 = 72), so the slot width is what
    // remains to refuse it.
    FileBytes empty(good.begin() + 76, good.end());
    put32(empty, 0, 72);
    put32(empty, 20, 72);
    put16(empty, 10, -2);
    put32(empty, 24, 8);
    EXPECT_FALSE(read_bytes(empty));
    EXPECT_TRUE(em_error_occurred_f());

    em_error_reset();
    DT_DATA_HNDL back = read_bytes(good);
    EXPECT_TRUE(back);
    dt_data_dispose(back);
}

TEST_F(DtDataFile, OrderedElementsShorterThanTheirHeaderAreRefused) {
    // Kind 11 keeps ordered elements; an image of it with 8-byte elements cannot be one.
    DT_DATA_HNDL r = dt_data_create_without_template_f(DT_DATA_KIND_KEY_BODY_ANGLES, 84, 8, DT_ELEMENT_KIND_GENERIC);
    ASSERT_FALSE(dt_data_element_count_set_e(r, 2));
    FileBytes image = stream_of(r);
    dt_data_dispose(r);
    EXPECT_FALSE(read_bytes(image));
    EXPECT_TRUE(em_error_occurred_f());
}

// An image of a directory of `children` (slots only, their images follow).
FileBytes directory_image(int32_t children) {
    // Built by hand, so a chain can be made as deep as a test wants without creating records. The
    // size covers the header and the slots, whose contents stay zero; the children's images have
    // to be appended by the caller.
    FileBytes dir(72 + 4 * static_cast<size_t>(children), 0);
    put32(dir, 0, static_cast<int32_t>(dir.size()));
    put16(dir, 4, 1);
    put16(dir, 6, 72);
    put16(dir, 10, -2);
    put32(dir, 20, 72);
    put32(dir, 24, 4);
    put32(dir, 28, children);
    return dir;
}

TEST_F(DtDataFile, NestingBeyondTheLimitIsRefused) {
    // Root is at depth 0, so a chain of DT_DATA_READ_DEPTH_MAX + 1 directories has its last one
    // exactly at the limit and is accepted; one more is refused. Testing both sides pins the limit
    // to the exact level.
    for (int32_t levels : {DT_DATA_READ_DEPTH_MAX + 1, DT_DATA_READ_DEPTH_MAX + 2}) {
        em_error_reset();
        FileBytes image;
        for (int32_t level = 0; level < levels; ++level) {
            // Each directory but the last announces one child, and the next image in the row is
            // that child. The last has no slots, which ends the chain.
            FileBytes dir = directory_image(level + 1 < levels ? 1 : 0);
            image.insert(image.end(), dir.begin(), dir.end());
        }
        DT_DATA_HNDL back = read_bytes(image);
        EXPECT_EQ(back != nullptr, levels == DT_DATA_READ_DEPTH_MAX + 1) << levels;
        dt_data_dispose(back);
    }
}

TEST_F(DtDataFile, StoredElementKindIsSettled) {
    DT_DATA_HNDL generic = dt_data_create_without_template_f(fourcc("TEST"), 84, 4, DT_ELEMENT_KIND_GENERIC);
    // With no elements the image is 72 bytes whatever the element size, so the cases below can
    // change the kind, the stored element kind and the element size without upsetting the sizes.
    dt_data_element_count_set_e(generic, 0);
    FileBytes image = stream_of(generic);
    dt_data_dispose(generic);
    struct Case {
        int32_t kind;
        int16_t stored;
        int32_t element_size;
        int16_t expected;
    };
    // A negative value is the current form and a positive one the older. An old 1 is ambiguous and
    // the element size settles it: 4 bytes means child handles, 6 means generic data. For a kind
    // whose template keeps ordered elements, the template wins over a stored -1.
    const Case cases[] = {
        {fourcc("TEST"), -1, 4, DT_ELEMENT_KIND_GENERIC},
        {fourcc("TEST"), 2, 4, DT_ELEMENT_KIND_DATA_HNDL}, // older images did not negate
        {fourcc("TEST"), 1, 4, DT_ELEMENT_KIND_DATA_HNDL},
        {fourcc("TEST"), 1, 6, DT_ELEMENT_KIND_GENERIC},
        {DT_DATA_KIND_KEY_TURNS, -1, 18, DT_ELEMENT_KIND_ORDERED_UNDOABLE}, // its template keeps ordered elements
    };
    for (const Case& c : cases) {
        em_error_reset();
        FileBytes bad = image;
        put32(bad, 12, c.kind);
        put16(bad, 10, c.stored);
        put32(bad, 24, c.element_size);
        DT_DATA_HNDL back = read_bytes(bad);
        ASSERT_TRUE(back) << c.stored << " " << c.element_size;
        EXPECT_EQ(dt_data_element_kind_get_f(back), c.expected) << c.stored << " " << c.element_size;
        dt_data_dispose(back);
    }
}

TEST_F(DtDataFile, FailedWriteLeavesTheTreeAsItWas) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    FileBytes before = stream_of(t.root);
    FileBytes root_bytes = stored_bytes(t.root);
    FileBytes dancer_bytes = stored_bytes(t.dancer[1]);
    // Moves the failure to a later allocation with each round. The write may also succeed once the
    // failure lies beyond what it needs, so the test asks that result and error state agree, not
    // that every round fails.
    for (int32_t fail = 1; fail <= 6; ++fail) {
        em_error_reset();
        Handle h = mm_handle_create_f(0);
        hm_allocation_fail_after(fail);
        bool failed = dt_data_handle_write_e(t.root, h);
        hm_allocation_fail_after(0);
        EXPECT_EQ(failed, em_error_occurred_f());
        // A failed write may leave part of the stream in the handle, but no more than a full one.
        // What must not change is the tree: a record caught halfway through would otherwise stay
        // in file order, with its stored size.
        EXPECT_LE(mm_handle_size_get_f(h), static_cast<int32_t>(before.size()));
        mm_handle_dispose(h);
        EXPECT_EQ(stored_bytes(t.root), root_bytes) << fail;
        EXPECT_EQ(stored_bytes(t.dancer[1]), dancer_bytes) << fail;
        EXPECT_EQ((*t.root)->locked_count, 0);
    }
    em_error_reset();
    EXPECT_EQ(stream_of(t.root), before);
    dt_data_dispose(t.root);
}

TEST_F(DtDataFile, FailedReadReleasesEverything) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    FileBytes image = stream_of(t.root);
    dt_data_dispose(t.root);
    // Each round must give either a whole tree or null with an error. Records built before the
    // failing allocation have to be released by the reader, as the caller gets no handle to them.
    for (int32_t fail = 1; fail <= 12; ++fail) {
        em_error_reset();
        hm_allocation_fail_after(fail);
        DT_DATA_HNDL back = read_bytes(image);
        hm_allocation_fail_after(0);
        EXPECT_EQ(back == nullptr, em_error_occurred_f()) << fail;
        dt_data_dispose(back);
    }
}

TEST_F(DtDataFile, PendingErrorStopsReading) {
    DT_DATA_HNDL dir = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    FileBytes image = stream_of(dir);
    dt_data_dispose(dir);
    // The image is good; the error reported beforehand is the reason for the refusal. This is also
    // why loops elsewhere reset the error before each read.
    em_error_report(-108, EM_MANAGER_PLATFORM);
    EXPECT_FALSE(read_bytes(image));
}

} // namespace

// Files ------------------------------------------------------------------------------------
#include "file/file_test_folder.h"

namespace {

// Fixture for the tests that go through real files in the test folder. It keeps the same handle
// balance as DtDataFile, with the starting count taken after the folder has been set up.
class DtDataFileOnDisk : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        live_ = hm_live_handle_count();
    }
    void TearDown() override {
        hm_allocation_fail_after(0);
        FileTestFolder::TearDown();
        EXPECT_EQ(hm_live_handle_count(), live_) << "handles leaked";
    }
    // Opens a new file holding `prefix`, positioned after it.
    int32_t open_new(const char* name, const std::string& prefix) {
        // The loops below reuse one name and compare the whole file, so they rely on this write
        // replacing the earlier contents. The file stays open and the caller must close the
        // returned reference.
        write(name, prefix);
        FM_FILE_IDENTIFIER_TYPE id = id_of(name);
        int32_t ref = fm_file_open_f(&id, FM_READ_WRITE);
        EXPECT_GE(ref, 0);
        fm_file_position_set_e(ref, static_cast<int32_t>(prefix.size()), FM_FROM_START);
        return ref;
    }
    int32_t live_ = 0;
};

TEST_F(DtDataFileOnDisk, SharedRecordIsStoredOnceAndReadBackShared) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    FileBytes plain = stream_of(t.root);
    int32_t ref = open_new("tree", "HEAD");
    // Unlike the handle writer, this call swaps in the placeholders and the storage directory and
    // takes them out again, so the caller makes no setup or restore call. Writing starts at the
    // current position, behind "HEAD".
    EXPECT_FALSE(dt_data_file_write_e(t.root, ref));
    EXPECT_EQ(stream_of(t.root), plain) << "the tree is as it was";
    EXPECT_EQ(dt_data_reference_count_get_f(t.shared), 2);
    fm_file_close(ref);
    const std::string bytes = read("tree");
    ASSERT_EQ(bytes.size(), 4u + 778u); // the stream with 'DTRD' and placeholders, as in memory
    EXPECT_EQ(bytes.substr(0, 4), "HEAD");

    FM_FILE_IDENTIFIER_TYPE id = id_of("tree");
    ref = fm_file_open_f(&id, FM_READ_ONLY);
    fm_file_position_set_e(ref, 4, FM_FROM_START);
    DT_DATA_HNDL back = dt_data_file_read_f(ref);
    ASSERT_TRUE(back);
    EXPECT_EQ(fm_file_position_get_f(ref), 4) << "read through memory: back at the tree's start";
    fm_file_close(ref);
    EXPECT_FALSE(dt_data_field_hndl_get_f(back, fourcc("DTRD")));
    DT_DATA_HNDL s0 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 0), 1);
    DT_DATA_HNDL s1 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 1), 1);
    EXPECT_EQ(s0, s1);
    EXPECT_EQ(dt_data_reference_count_get_f(s0), 2);
    EXPECT_EQ(stream_of(back), plain);
    dt_data_dispose(back);

    // Out of memory at any point: either the whole stream is written (record by record when no
    // block could be had) or an error is reported; the tree is as it was either way.
    int32_t complete = 0;
    for (int32_t fail = 1; fail <= 24; ++fail) {
        em_error_reset();
        ref = open_new("again", "");
        hm_allocation_fail_after(fail);
        bool failed = dt_data_file_write_e(t.root, ref);
        hm_allocation_fail_after(0);
        fm_file_close(ref);
        EXPECT_EQ(failed, em_error_occurred_f()) << fail;
        // The injected error is cleared first, so that the comparison below does not run with an
        // error pending.
        em_error_reset();
        EXPECT_EQ(stream_of(t.root), plain) << fail;
        EXPECT_EQ(dt_data_reference_count_get_f(t.shared), 2) << fail;
        if (!failed) {
            EXPECT_EQ(read("again"), bytes.substr(4)) << fail;
            ++complete;
        }
    }
    // Without this the loop could pass with every round failing, and the contents of the file
    // would never have been compared.
    EXPECT_GT(complete, 0);

    // Reading the same way: a tree equal to the one written, or null with an error.
    complete = 0;
    for (int32_t fail = 1; fail <= 24; ++fail) {
        em_error_reset();
        ref = fm_file_open_f(&id, FM_READ_ONLY);
        fm_file_position_set_e(ref, 4, FM_FROM_START);
        hm_allocation_fail_after(fail);
        back = dt_data_file_read_f(ref);
        hm_allocation_fail_after(0);
        fm_file_close(ref);
        EXPECT_EQ(back == nullptr, em_error_occurred_f()) << fail;
        if (back) {
            em_error_reset();
            EXPECT_EQ(stream_of(back), plain) << fail;
            ++complete;
        }
        dt_data_dispose(back);
    }
    EXPECT_GT(complete, 0);
    dt_data_dispose(t.root);
}

// A shared directory holding a memory-only child (a figure's drawing cache) is stored once and
// read back into both places, its cache left out; the tree written keeps the cache.
TEST_F(DtDataFileOnDisk, SharedDirectoryWithAMemoryOnlyChildIsReadBackInPlace) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    // In memory the figure has two slots, 84 + 8 = 92 bytes, but read back it has one, 84 + 4 =
    // 88. Its size before writing and after reading thus differ, and the shared record must still
    // find its way into both places.
    DT_DATA_HNDL figure = dt_data_directory_create_f(78);
    dt_data_element_hndl_insert_e(figure, plain_record(79), -1);
    DT_DATA_HNDL cache = plain_record(80);
    dt_data_memory_only_set(cache, 1);
    dt_data_element_hndl_insert_e(figure, cache, -1);
    dt_data_element_hndl_insert_e(t.dancer[0], figure, -1);
    dt_data_element_reference_insert_f(t.dancer[1], figure, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    int32_t ref = open_new("figure", "");
    ASSERT_FALSE(dt_data_file_write_e(t.root, ref));
    fm_file_close(ref);
    EXPECT_EQ(dt_data_element_hndl_get_f(t.dancer[1], 2), figure) << "the tree written is as it was";
    EXPECT_EQ(dt_data_element_count_get_f(figure), 2);

    FM_FILE_IDENTIFIER_TYPE id = id_of("figure");
    ref = fm_file_open_f(&id, FM_READ_ONLY);
    DT_DATA_HNDL back = dt_data_file_read_f(ref);
    fm_file_close(ref);
    ASSERT_TRUE(back);
    DT_DATA_HNDL f0 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 0), 2);
    DT_DATA_HNDL f1 = dt_data_element_hndl_get_f(dt_data_element_hndl_get_f(back, 1), 2);
    EXPECT_EQ(dt_data_kind_get_f(f0), 78) << "not a placeholder";
    EXPECT_EQ(f0, f1);
    EXPECT_EQ(dt_data_element_count_get_f(f0), 1);
    dt_data_dispose(back);
    dt_data_dispose(t.root);
}

TEST_F(DtDataFileOnDisk, TreesLargerThanOneWriteReachTheFileWholeAndComeBack) {
    // Small records on either side of one larger than the runs the writer gathers.
    DT_DATA_HNDL root = dt_data_directory_create_f(0);
    // Own sizes run from 900 to 906 bytes, so headers fall at uneven offsets, and neighbouring
    // records have different fill bytes, so a misplaced piece shows up. Record 200 with its 300000
    // bytes is the large one.
    for (int32_t i = 0; i < 500; ++i) {
        DT_DATA_HNDL child = plain_record(i, i == 200 ? 300000 : 900 + i % 7);
        std::memset(*child.as<char>() + 84, i % 251, static_cast<size_t>((*child)->size - 84));
        ASSERT_FALSE(dt_data_element_hndl_insert_e(root, child, -1)) << i;
    }
    // What the file must hold: the tree as a stream, with its storage of shared records.
    ASSERT_TRUE(dtr_data_reference_storage_setup_f(root));
    std::vector<char> stream(static_cast<size_t>(dt_data_file_size_needed_get_f(root)));
    DT_DATA_PTR_CURSOR_TYPE cursor{stream.data(), stream.data() + stream.size()};
    EXPECT_FALSE(dt_data_write_e(root, dt_data_write_function_ptr_write_e, reinterpret_cast<intptr_t>(&cursor)));
    dtr_data_reference_restore_from_storage_f(root, false);
    int32_t ref = open_new("large", "HEAD");
    EXPECT_FALSE(dt_data_file_write_e(root, ref));
    fm_file_close(ref);
    const std::string bytes = read("large");
    ASSERT_EQ(bytes.size(), 4 + stream.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), bytes.begin() + 4));

    // Read back with more bytes after the tree: its length is found from the headers, read a
    // piece of the file at a time (many of them across a piece's edge, one far past it), and
    // the tree comes back whole. Cut short, it is refused.
    write("large", bytes + "TAIL");
    FM_FILE_IDENTIFIER_TYPE id = id_of("large");
    ref = fm_file_open_f(&id, FM_READ_ONLY);
    fm_file_position_set_e(ref, 4, FM_FROM_START);
    EXPECT_EQ(dt_data_file_extent_get_f(ref), static_cast<int32_t>(stream.size()));
    EXPECT_EQ(fm_file_position_get_f(ref), 4);
    DT_DATA_HNDL back = dt_data_file_read_f(ref);
    fm_file_close(ref);
    ASSERT_TRUE(back);
    EXPECT_EQ(stream_of(back), stream_of(root));
    dt_data_dispose(back);
    // `bytes` was read before "TAIL" was added. A third of it is 262914 bytes, which ends inside
    // the large record; the other cut lacks just the last byte of the tree.
    for (size_t cut : {bytes.size() / 3, bytes.size() - 1}) {
        em_error_reset();
        write("large", bytes.substr(0, cut));
        ref = fm_file_open_f(&id, FM_READ_ONLY);
        fm_file_position_set_e(ref, 4, FM_FROM_START);
        // -1 says that the tree does not fit in what the file holds. The length finder has to
        // compare the sizes in the headers with the end of the file, even when a whole record body
        // is skipped.
        EXPECT_EQ(dt_data_file_extent_get_f(ref), -1) << cut;
        EXPECT_FALSE(dt_data_file_read_f(ref)) << cut;
        EXPECT_TRUE(em_error_occurred_f()) << cut;
        fm_file_close(ref);
    }
    em_error_reset();
    dt_data_dispose(root);
}

// A tree's length is found from its headers wherever they fall in the pieces of the file read:
// the first record's size moves every header after it a byte at a time, past the spacing of the
// headers, so that for some sizes a header lies across the edge of a piece.
TEST_F(DtDataFileOnDisk, ATreesLengthIsFoundWhereverItsHeadersFall) {
    // Root takes 72 + 251 * 4 = 1076 bytes with its storage slot and the children follow 72 bytes
    // apart. At shift 0 child 212 starts at 1076 + 212 * 72 = 16340 and lies across offset 16384;
    // at shift 44 it starts exactly there.
    for (int32_t shift = 0; shift < 100; ++shift) {
        DT_DATA_HNDL root = dt_data_directory_create_f(0);
        for (int32_t i = 0; i < 250; ++i)
            ASSERT_FALSE(dt_data_element_hndl_insert_e(root, plain_record(i, i == 0 ? shift : 0), -1));
        int32_t ref = open_new("shifted", "");
        ASSERT_FALSE(dt_data_file_write_e(root, ref));
        // Writing began at 0 and leaves the position behind the tree, so this is the tree's
        // length: 19148 + shift. "TAIL" is added at that point to show that the length comes from
        // the headers and not from the end of the file.
        const int32_t written = fm_file_position_get_f(ref);
        ASSERT_GT(written, 16384) << "more than one piece";
        ASSERT_FALSE(fm_file_printf_e(ref, "TAIL"));
        fm_file_position_set_e(ref, 0, FM_FROM_START);
        EXPECT_EQ(dt_data_file_extent_get_f(ref), written) << shift;
        DT_DATA_HNDL back = dt_data_file_read_f(ref);
        fm_file_close(ref);
        ASSERT_TRUE(back) << shift;
        EXPECT_EQ(stream_of(back), stream_of(root)) << shift;
        dt_data_dispose(back);
        dt_data_dispose(root);
    }
}

// Large element arrays are read a piece at a time and turned on their way: body keys of many
// joints, the shorts and longs of every element, come back from a file and from memory as they
// were written, and the file's bytes are those the handle writer gives.
TEST_F(DtDataFileOnDisk, LargeElementArraysComeBackWhole) {
    DT_DATA_HNDL root = dt_data_directory_create_f(0);
    DT_DATA_HNDL keys = dt_data_create_f(DT_DATA_KIND_KEY_BODY_ANGLES, 0, 0);
    // The element size is set before the count, as the space for 1500 elements depends on it: 16 +
    // 8 * 46 = 384 bytes each, 576000 in all.
    dt_data_element_size_set(keys, 16 + 8 * 46);
    ASSERT_FALSE(dt_data_element_count_set_e(keys, 1500)); // about 576 KB
    for (int32_t i = 0; i < 1500; ++i) {
        char* e = dt_data_element_index_ptr_get_f(keys, i);
        // The byte pattern alone repeats every 256 elements, because i * 31 is cut to one byte.
        // Writing the index over the first four bytes makes every element distinct and keeps them
        // in rising order.
        for (int32_t b = 0; b < 16 + 8 * 46; ++b) e[b] = static_cast<char>(i * 31 + b * 7);
        std::memcpy(e, &i, sizeof i);
    }
    ASSERT_FALSE(dt_data_element_hndl_insert_e(root, keys, -1));
    ASSERT_FALSE(dt_data_element_hndl_insert_e(root, plain_record(5, 40), -1));
    const FileBytes stream = stream_of(root);
    // The file holds the stream with the root's (empty) storage of shared records.
    ASSERT_TRUE(dtr_data_reference_storage_setup_f(root));
    const FileBytes on_disk = stream_of(root);
    dtr_data_reference_restore_from_storage_f(root, false);
    int32_t ref = open_new("large keys", "");
    ASSERT_FALSE(dt_data_file_write_e(root, ref));
    fm_file_close(ref);
    const std::string bytes = read("large keys");
    EXPECT_EQ(FileBytes(bytes.begin(), bytes.end()), on_disk);

    FM_FILE_IDENTIFIER_TYPE id = id_of("large keys");
    ref = fm_file_open_f(&id, FM_READ_ONLY);
    DT_DATA_HNDL from_file = dt_data_file_read_f(ref);
    fm_file_close(ref);
    DT_DATA_HNDL from_memory = read_bytes(stream);
    // Both ways must end in the same tree: the file held the storage directory, which the file
    // reader takes out again, while the memory stream never had one. The element bytes are then
    // compared in host order, which shows that every field was turned back.
    for (DT_DATA_HNDL back : {from_file, from_memory}) {
        ASSERT_TRUE(back);
        EXPECT_EQ(stream_of(back), stream);
        DT_DATA_HNDL k = dt_data_element_hndl_get_f(back, 0);
        ASSERT_EQ(dt_data_element_count_get_f(k), 1500);
        EXPECT_EQ(std::memcmp(dt_data_element_index_ptr_get_f(k, 0), dt_data_element_index_ptr_get_f(keys, 0),
                              static_cast<size_t>(1500 * (16 + 8 * 46))),
                  0);
        dt_data_dispose(back);
    }
    dt_data_dispose(root);
}

TEST_F(DtDataFileOnDisk, TruncatedFileIsRefusedWithoutLeak) {
    SharedTree t(DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    FileBytes image = stream_of(t.root);
    dt_data_dispose(t.root);
    // Cuts of 0 and 3 bytes end before the first length is complete, and 40 ends inside root's
    // header. Half of the 616 bytes, 308, ends inside the first copy of the shared record, and the
    // last cut lacks one byte.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{40}, image.size() / 2, image.size() - 1}) {
        em_error_reset();
        int32_t ref = open_new("cut", std::string(image.begin(), image.begin() + static_cast<ptrdiff_t>(cut)));
        // open_new leaves the position behind the bytes it wrote, so it goes back to the start;
        // otherwise every cut would look like an empty file.
        fm_file_position_set_e(ref, 0, FM_FROM_START);
        EXPECT_FALSE(dt_data_file_read_f(ref)) << cut;
        EXPECT_TRUE(em_error_occurred_f()) << cut;
        fm_file_close(ref);
    }
}

} // namespace
