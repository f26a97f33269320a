#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"

namespace {

void* link_of(void* object) {
    void* next;
    memcpy(&next, object, sizeof next);
    return next;
}

// The objects of a list in order; each is written over in full so that the
// sanitizer catches any object that is not inside the block.
std::vector<char*> walk(void* first, int object_size) {
    std::vector<char*> objects;
    for (void* p = first; p; p = link_of(p))
        objects.push_back(static_cast<char*>(p));
    for (char* object : objects)
        memset(object, 0xA5, size_t(object_size));
    return objects;
}

struct AllocCase {
    int object_size;
    int block_size;
    int objects;
    int stride;
    size_t block_bytes;
};

}  // namespace

TEST(BulkAllocate, CarvesBlockIntoAddressOrderedList) {
    const AllocCase cases[] = {
        {24, 0x180000, 65536, 24, 0x180000},
        {24, 10, 1, 24, 24},        // smaller block: one whole object
        {24, 24, 1, 24, 24},
        {24, 100, 4, 24, 100},      // the 4 bytes left over stay unused
        {12, 36, 3, 12, 36},        // odd size: links sit unaligned
        {2, 16, 2, sizeof(void*), 16},
    };
    for (const AllocCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.object_size << " in " << c.block_size);
        size_t bytes_before = bulk_total_alloced();
        int chunks_before = bulk_alloced_chunks();

        void* first = bulk_allocate(c.object_size, "test object", c.block_size);
        ASSERT_NE(first, nullptr);
        std::vector<char*> objects = walk(first, c.stride);
        ASSERT_EQ(int(objects.size()), c.objects);
        for (size_t k = 1; k < objects.size(); k++)
            ASSERT_EQ(objects[k], objects[k - 1] + c.stride) << "object " << k;

        EXPECT_EQ(bulk_total_alloced() - bytes_before, c.block_bytes);
        EXPECT_EQ(bulk_alloced_chunks() - chunks_before, 1);
        // The first object is the start of the block.
        free(first);
    }
}

TEST(BulkAllocate, ObjectSmallerThanLinkStillHoldsIt) {
    for (int size : {0, -5, 1, 7}) {
        SCOPED_TRACE(size);
        void* first = bulk_allocate(size, "tiny", 4 * int(sizeof(void*)));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(walk(first, sizeof(void*)).size(), 4u);
        free(first);
    }
}

TEST(BulkAllocate, StatisticsAccumulateOverCalls) {
    size_t bytes_before = bulk_total_alloced();
    int chunks_before = bulk_alloced_chunks();
    void* a = bulk_allocate(16, "a", 160);
    void* b = bulk_allocate(32, "b", 320);
    EXPECT_EQ(bulk_total_alloced() - bytes_before, 480u);
    EXPECT_EQ(bulk_alloced_chunks() - chunks_before, 2);
    free(a);
    free(b);
}
