// One large heap block carved into a free list of equal-sized objects, for
// records that are created by the thousand (the scrollback's chunks).
#ifndef TOVIC_ALLOC_H
#define TOVIC_ALLOC_H

#include <cstddef>

// Returns the first object of a new list, linked through each object's first
// pointer-sized word in address order; the last link is null. The block holds
// block_size / object_size objects, or one object when block_size is smaller.
// The first object is the start of the malloc'ed block; the client never
// gives blocks back. Ends the program with status 1 when memory runs out.
// type_name only labels that failure.
void* bulk_allocate(int object_size, const char* type_name, int block_size);

// Bytes and number of blocks obtained so far.
size_t bulk_total_alloced();
int bulk_alloced_chunks();

#endif
