#include "voro_find.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "voro_scrollback.h"

namespace {

using find_clock = std::chrono::steady_clock;

// Text walked between looks at the clock: one counted block.
const uint64_t WINDOW = voro_find::BLOCK;

// Older walks back from 256 bytes, doubling to a whole window.
const uint64_t FIRST_BACK_WINDOW = 256;

const uint64_t NO_POSITION = UINT64_MAX;

int is_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Bytes the store shows nothing for, or keeps only as line ends.
int is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

unsigned char shown_byte(unsigned char c) {
    return c == '\t' ? ' ' : static_cast<unsigned char>(voro_scrollback::look_alike(c));
}

// Latin-1's other case of c, or c.
unsigned char other_case(unsigned char c) {
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    return c;
}

// How often a byte comes in game text, roughly.
int commonness(unsigned char c) {
    if (c == ' ')
        return 3;
    if (is_letter(c))
        return strchr("etaoinshr", c | 0x20) ? 2 : 1;
    return 0;
}

// The byte tested together with the first, sixteen places at a time: the
// rarest after it (the last of equals), so that few places need a full look.
size_t pick_anchor(const unsigned char* pattern, size_t n) {
    if (n < 2)
        return 0;
    size_t best = n - 1;
    for (size_t k = n - 1; k-- > 1;) {
        if (commonness(pattern[k]) < commonness(pattern[best]))
            best = k;
    }
    return best;
}

__m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Sixteen bytes that fit one pattern byte: v | fold is value or alt.
__m128i fits(__m128i v, __m128i value, __m128i alt, __m128i fold) {
    v = _mm_or_si128(v, fold);
    return _mm_or_si128(_mm_cmpeq_epi8(v, value), _mm_cmpeq_epi8(v, alt));
}

struct lanes {
    __m128i first, first_alt, first_fold, second, second_alt, second_fold;
};

// Bits of the 16 starts at p whose first and anchor bytes fit.
uint32_t candidates(const char* p, size_t anchor, const lanes& l) {
    __m128i a = fits(load(p), l.first, l.first_alt, l.first_fold);
    __m128i b = fits(load(p + anchor), l.second, l.second_alt, l.second_fold);
    return uint32_t(_mm_movemask_epi8(_mm_and_si128(a, b)));
}

// Walks one slice's budget.
class slice {
public:
    explicit slice(const voro_find_budget& b)
        : left(b.bytes), time(b.time), start(find_clock::now()) {}
    // Notes a window walked; false once the bytes or the time are spent.
    bool go_on(uint64_t walked) {
        left = walked < left ? left - walked : 0;
        return left > 0 && find_clock::now() - start < time;
    }

private:
    uint64_t left;
    find_clock::duration time;
    find_clock::time_point start;
};

struct first_hit {
    uint64_t pos = NO_POSITION;
    bool operator()(uint64_t p) {
        pos = p;
        return false;
    }
};

struct last_hit {
    uint64_t pos = NO_POSITION;
    bool operator()(uint64_t p) {
        pos = p;
        return true;
    }
};

struct count_hit {
    uint64_t count = 0;
    bool operator()(uint64_t) {
        count++;
        return true;
    }
};

struct collect_hit {
    uint64_t* out;
    size_t cap;
    size_t got;
    bool operator()(uint64_t p) {
        out[got++] = p;
        return got < cap;
    }
};

}  // namespace

const voro_find_budget voro_find::TURN = {UINT64_MAX, std::chrono::milliseconds(4)};

voro_find::voro_find(const voro_scrollback& s) : store(s), n(0), anchor(0) { reset(); }

void voro_find::set_pattern(const char* text, size_t length, int case_sensitive) {
    length = std::min(length, PATTERN_MAX);
    size_t k = 0;
    while (k < length && take(k, text[k], case_sensitive))
        k++;
    n = k == length ? length : 0;
    anchor = pick_anchor(pattern, n);
    reset();
}

// Byte k of the pattern; 0 when the store never shows it.
int voro_find::take(size_t k, char c, int case_sensitive) {
    unsigned char a = shown_byte(static_cast<unsigned char>(c));
    if (is_control(a))
        return 0;
    unsigned char b = case_sensitive ? a : shown_byte(other_case(static_cast<unsigned char>(c)));
    int loose = !case_sensitive && is_letter(a) && is_letter(b);
    pattern[k] = loose ? (a | 0x20) : a;
    alt[k] = loose ? (b | 0x20) : b;
    fold[k] = loose ? 0x20 : 0;
    return 1;
}

void voro_find::reset() {
    seen_clears = store.clears();
    old_begin = store.display_begin();
    old_end = std::max(old_begin, start_limit());
    tail = old_end;
    sum = 0;
    centre = 0;
    reach = 0;
    size_t blocks = old_end > old_begin ? size_t((old_end - 1) / BLOCK) + 1 : 0;
    size_t first = size_t(old_begin / BLOCK);
    per_block.assign(blocks, 0);
    block_done.assign(blocks, 0);
    std::fill(block_done.begin(), block_done.begin() + std::min(first, blocks), 1);
    blocks_left = blocks > first ? blocks - first : 0;
}

int voro_find::fresh() const { return seen_clears == store.clears(); }

void voro_find::sync() {
    if (!fresh())
        reset();
}

// Starts from here on have no room left for the whole pattern.
uint64_t voro_find::start_limit() const {
    uint64_t end = store.text_size();
    return n && end >= n ? end - n + 1 : 0;
}

int voro_find::equal_at(const char* text) const {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        __m128i ok = fits(load(t + k), load(pattern + k), load(alt + k), load(fold + k));
        if (_mm_movemask_epi8(ok) != 0xFFFF)
            return 0;
    }
    for (; k < n; k++) {
        unsigned char v = t[k] | fold[k];
        if (v != pattern[k] && v != alt[k])
            return 0;
    }
    return 1;
}

// Hands on the candidates in bits that are whole matches; false when the
// receiver wants no more.
template <class Hit>
bool voro_find::report(uint32_t bits, const char* text, uint64_t base, Hit& hit) const {
    while (bits) {
        unsigned k = unsigned(__builtin_ctz(bits));
        bits &= bits - 1;
        if (equal_at(text + k) && !hit(base + k))
            return false;
    }
    return true;
}

// The matches starting at text + i for i < starts, where text holds
// starts + n - 1 bytes; base is the position of text.
template <class Hit>
bool voro_find::scan(const char* text, size_t starts, uint64_t base, Hit& hit) const {
    const lanes l = {_mm_set1_epi8(char(pattern[0])),      _mm_set1_epi8(char(alt[0])),
                     _mm_set1_epi8(char(fold[0])),         _mm_set1_epi8(char(pattern[anchor])),
                     _mm_set1_epi8(char(alt[anchor])),     _mm_set1_epi8(char(fold[anchor]))};
    size_t i = 0;
    for (; i + 32 <= starts; i += 32) {
        uint32_t bits = candidates(text + i, anchor, l) | (candidates(text + i + 16, anchor, l) << 16);
        if (bits && !report(bits, text + i, base + i, hit))
            return false;
    }
    for (; i < starts; i++) {
        if (equal_at(text + i) && !hit(base + i))
            return false;
    }
    return true;
}

// The matches starting in [from, to), in order, straight from the chunks;
// those that run into the next chunk from a copy of at most 2n - 2 bytes.
template <class Hit>
bool voro_find::each_match(uint64_t from, uint64_t to, Hit& hit) const {
    to = std::min(to, start_limit());
    while (from < to) {
        size_t got;
        const char* text = store.span(from, to - from + n - 1, &got);
        size_t starts = got >= n ? size_t(std::min<uint64_t>(got - n + 1, to - from)) : 0;
        if (starts) {
            if (!scan(text, starts, from, hit))
                return false;
        } else {
            char joined[2 * PATTERN_MAX];
            starts = size_t(std::min<uint64_t>(n - 1, to - from));
            store.copy_out(from, starts + n - 1, joined);
            if (!scan(joined, starts, from, hit))
                return false;
        }
        from += starts;
    }
    return true;
}

uint64_t voro_find::count_range(uint64_t from, uint64_t to) const {
    count_hit h;
    each_match(from, to, h);
    return h.count;
}

voro_find::result voro_find::older(uint64_t* at, const voro_find_budget& budget) {
    sync();
    const uint64_t begin = store.display_begin();
    uint64_t hi = std::min(*at, start_limit());
    // Nearest first: the previous match is mostly close, and a window is
    // walked to its end before its last match is known.
    uint64_t window = FIRST_BACK_WINDOW;
    slice s(budget);
    for (; hi > begin; window = std::min(window * 2, WINDOW)) {
        uint64_t lo = std::max(begin, hi > window ? hi - window : 0);
        last_hit h;
        each_match(lo, hi, h);
        if (h.pos != NO_POSITION) {
            *at = h.pos;
            return FOUND;
        }
        uint64_t walked = hi - lo;
        hi = lo;
        if (hi > begin && !s.go_on(walked)) {
            *at = hi;
            return NOT_YET;
        }
    }
    *at = std::min(*at, hi);
    return NO_MORE;
}

voro_find::result voro_find::newer(uint64_t* at, const voro_find_budget& budget) {
    sync();
    const uint64_t limit = start_limit();
    uint64_t lo = std::min(std::max(*at, store.display_begin()), store.text_size());
    slice s(budget);
    while (lo < limit) {
        uint64_t hi = std::min(limit, lo + WINDOW);
        first_hit h;
        each_match(lo, hi, h);
        if (h.pos != NO_POSITION) {
            *at = h.pos;
            return FOUND;
        }
        uint64_t walked = hi - lo;
        lo = hi;
        if (lo < limit && !s.go_on(walked)) {
            *at = lo;
            return NOT_YET;
        }
    }
    *at = lo;
    return NO_MORE;
}

// Counts starts [from, to) of one block.
void voro_find::add_counts(uint64_t from, uint64_t to) {
    size_t k = size_t(from / BLOCK);
    if (k >= per_block.size())
        per_block.resize(k + 1, 0);
    uint64_t found = count_range(from, to);
    per_block[k] += uint32_t(found);
    sum += found;
}

// The old block nearest to `near` that is not counted yet (one is left).
size_t voro_find::next_block(uint64_t near) {
    size_t want = size_t(std::min(near, old_end - 1) / BLOCK);
    if (want != centre) {
        centre = want;
        reach = 0;
    }
    for (;; reach++) {
        if (centre + reach < block_done.size() && !block_done[centre + reach])
            return centre + reach;
        if (reach <= centre && !block_done[centre - reach])
            return centre - reach;
    }
}

// Counts one window: text that came after the pattern first, since a match
// that ran past the end then is only counted now. Returns the bytes walked,
// 0 when all is counted.
uint64_t voro_find::count_window(uint64_t near) {
    const uint64_t limit = start_limit();
    if (tail < limit) {
        uint64_t from = tail;
        tail = std::min(limit, (from / BLOCK + 1) * BLOCK);
        add_counts(from, tail);
        return tail - from;
    }
    if (!blocks_left)
        return 0;
    size_t k = next_block(near);
    uint64_t from = std::max(uint64_t(k) * BLOCK, old_begin);
    uint64_t to = std::min(uint64_t(k + 1) * BLOCK, old_end);
    add_counts(from, to);
    block_done[k] = 1;
    blocks_left--;
    return std::max<uint64_t>(1, to - from);
}

int voro_find::count(uint64_t near, const voro_find_budget& budget) {
    sync();
    slice s(budget);
    for (;;) {
        uint64_t walked = count_window(near);
        if (!walked || !s.go_on(walked))
            break;
    }
    return !counted();
}

int voro_find::counted() const {
    return fresh() && !blocks_left && tail >= start_limit();
}

uint64_t voro_find::total() const { return fresh() ? sum : 0; }

uint64_t voro_find::index_of(uint64_t match) const {
    const uint64_t begin = store.display_begin();
    if (!counted() || match < begin || count_range(match, match + 1) != 1)
        return 0;
    size_t k = size_t(match / BLOCK);
    uint64_t before = 0;
    for (size_t i = 0; i < k && i < per_block.size(); i++)
        before += per_block[i];
    return before + count_range(std::max(uint64_t(k) * BLOCK, begin), match) + 1;
}

size_t voro_find::matches_in(uint64_t from, uint64_t to, uint64_t* out, size_t cap) const {
    if (!n || !cap)
        return 0;
    uint64_t lo = std::max(from >= n - 1 ? from - (n - 1) : 0, store.display_begin());
    collect_hit h{out, cap, 0};
    each_match(lo, to, h);
    return h.got;
}
