// Finding text in a scrollback store, apart from any window: the nearest
// match either way, the count of all matches and a match's place among
// them, each in slices that a find bar runs one per event-loop turn, and
// the matches of the rows in view. The stored text is never copied; every
// position is a store position, which re-wrapping does not move.
#ifndef TOVIC_VORO_FIND_H
#define TOVIC_VORO_FIND_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class voro_scrollback;

// What one slice may spend: stored bytes walked, and time. A slice always
// walks at least one window of text, so that it gets somewhere.
struct voro_find_budget {
    uint64_t bytes;
    std::chrono::steady_clock::duration time;
};

class voro_find {
public:
    // Pattern bytes kept; a longer pattern is cut.
    static constexpr size_t PATTERN_MAX = 1000;
    // Stored positions per counted block; a match counts where it starts.
    static constexpr uint64_t BLOCK = 65536;
    // The default slice: a quarter of a 16 ms turn, the rest is for
    // painting and the connection.
    static const voro_find_budget TURN;

    enum result {
        FOUND,    // *at is the match's start
        NOT_YET,  // the budget ran out: call again with the same *at
        NO_MORE,  // none that way; after newer(), *at is where to go on
                  // once more text came
    };

    explicit voro_find(const voro_scrollback& store);
    voro_find(const voro_find&) = delete;
    voro_find& operator=(const voro_find&) = delete;

    // A new pattern, converted as the store converts text (look-alikes
    // above 0x7F, a space for TAB); it matches nothing when empty or when
    // it holds another control byte. Ignores case (ASCII and Latin-1)
    // unless told not to.
    void set_pattern(const char* pattern, size_t length, int case_sensitive);
    // Length of the converted pattern; 0 when it matches nothing.
    size_t size() const { return n; }
    // Forgets all counts (the store was cleared; also noticed by itself).
    void reset();

    // --- the nearest match ---
    // The newest match starting before *at (text_size() for the newest).
    result older(uint64_t* at, const voro_find_budget& budget = TURN);
    // The oldest match starting at or after *at (display_begin() for the
    // oldest, a match's start + 1 for the one after it).
    result newer(uint64_t* at, const voro_find_budget& budget = TURN);

    // --- counting ---
    // Counts one slice: newly appended text first, then the blocks nearest
    // `near`, spreading outward. Returns 1 while matches are left to count.
    int count(uint64_t near, const voro_find_budget& budget = TURN);
    // 1 when every match of the text so far is counted.
    int counted() const;
    // Matches counted so far (all of them once counted()).
    uint64_t total() const;
    // The place of the match that starts at `match` among all matches, the
    // oldest being 1; 0 until counted(), or when no match starts there.
    uint64_t index_of(uint64_t match) const;

    // Starts of the matches that overlap [from, to), oldest first, at most
    // cap of them: the highlights of the rows in view. Returns how many.
    size_t matches_in(uint64_t from, uint64_t to, uint64_t* out, size_t cap) const;

private:
    int take(size_t k, char c, int case_sensitive);
    int fresh() const;
    void sync();
    uint64_t start_limit() const;
    int equal_at(const char* text) const;
    template <class Hit>
    bool report(uint32_t bits, const char* text, uint64_t base, Hit& hit) const;
    template <class Hit>
    bool scan(const char* text, size_t starts, uint64_t base, Hit& hit) const;
    template <class Hit>
    bool each_match(uint64_t from, uint64_t to, Hit& hit) const;
    uint64_t count_range(uint64_t from, uint64_t to) const;
    void add_counts(uint64_t from, uint64_t to);
    uint64_t count_window(uint64_t near);
    size_t next_block(uint64_t near);

    const voro_scrollback& store;
    // The pattern as matched: a text byte t fits byte k when t | fold[k] is
    // pattern[k] or alt[k]. Ignoring case, fold is 0x20 for a letter, and
    // alt is the look-alike of the other Latin-1 case where that is another
    // letter (the store shows capital eth as D, small eth as o).
    unsigned char pattern[PATTERN_MAX];
    unsigned char alt[PATTERN_MAX];
    unsigned char fold[PATTERN_MAX];
    size_t n;
    size_t anchor;  // the second byte tested many at a time: a rare one

    // Counts: the text there was at the pattern's start ([old_begin,
    // old_end) of starts) by blocks in any order, what came after it in
    // order up to tail.
    uint64_t seen_clears;
    std::vector<uint32_t> per_block;
    std::vector<uint8_t> block_done;
    uint64_t old_begin;
    uint64_t old_end;
    size_t blocks_left;
    uint64_t tail;
    uint64_t sum;
    // Every old block nearer than `reach` to block `centre` is counted.
    size_t centre;
    size_t reach;
};

#endif
