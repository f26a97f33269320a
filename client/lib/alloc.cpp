#include "alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

size_t total_alloced = 0;
int alloced_chunks = 0;

}  // namespace

void* bulk_allocate(int object_size, const char* type_name, int block_size) {
    // Every object must at least hold its link.
    if (object_size < int(sizeof(void*)))
        object_size = int(sizeof(void*));
    // The remainder of a block that is not a multiple of the size stays unused.
    size_t bytes = size_t(block_size < object_size ? object_size : block_size);
    int count = int(bytes / size_t(object_size));

    char* block = static_cast<char*>(malloc(bytes));
    if (!block) {
        fprintf(stderr, "tovic: out of memory allocating %s\n", type_name ? type_name : "objects");
        exit(1);
    }
    total_alloced += bytes;
    alloced_chunks++;

    // memcpy: an odd object size leaves the links unaligned.
    for (int k = 0; k < count; k++) {
        char* object = block + size_t(k) * size_t(object_size);
        void* next = k + 1 < count ? object + object_size : nullptr;
        memcpy(object, &next, sizeof next);
    }
    return block;
}

size_t bulk_total_alloced() {
    return total_alloced;
}

int bulk_alloced_chunks() {
    return alloced_chunks;
}
