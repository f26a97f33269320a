// One large heap block carved into a free list of equal-sized objects.
// Meant for the class-wide pools of small records that are created one at
// a time by the thousand and kept until exit, such as the automap's map
// records or the channel window's records: their operator new pops the
// pool's list and refills it with one bulk_allocate call when it is empty,
// instead of one malloc per object. No client code uses it yet (the
// scrollback keeps its text in one growing arena instead).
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
