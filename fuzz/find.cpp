// The search in the scrollback store, without a window. The input is a
// list of operations in any order: text appended (any bytes, some of it
// many times over so that chunks fill), a new pattern (any bytes, either
// case rule), a slice of the search either way, a slice of counting, the
// matches of a range, a clear and a re-wrap. Each answer is checked against
// a plain search of the stored text: a match found is the nearest one, a
// range holds exactly the matches that overlap it, counts never run ahead
// and, once complete, equal the plain search's, and so does each match's
// place among them.
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "voro_find.h"
#include "voro_scrollback.h"

namespace {

const size_t TEXT_MAX = 140000;
const int REPEAT_MAX = 64;
const int WIDTH_MAX = 400;
const size_t RANGE_CAP_MAX = 8;
const voro_find_budget ONE_WINDOW = {1, std::chrono::hours(1)};

// The stored bytes each pattern byte stands for, and the plain search.
class plain_finder {
public:
    void set_pattern(const std::string& p, int sensitive) {
        fits.clear();
        std::string kept = p.substr(0, voro_find::PATTERN_MAX);
        for (unsigned char c : kept) {
            if (shown(c) < 0x20 || shown(c) == 0x7F) {
                fits.clear();
                return;
            }
            fits.push_back(accepted(c, sensitive));
        }
    }
    size_t size() const { return fits.size(); }

    // Searched again from the start after a clear or a new pattern, else
    // only where text came.
    const std::vector<uint64_t>& matches(const voro_scrollback& s) {
        if (dirty || s.clears() != seen_clears || s.display_begin() != begin) {
            dirty = 0;
            seen_clears = s.clears();
            begin = s.display_begin();
            text.clear();
            found.clear();
            next = 0;
        }
        size_t old = text.size();
        text.resize(size_t(s.text_size() - begin));
        s.copy_out(begin + old, text.size() - old, &text[old]);
        for (; !fits.empty() && next + fits.size() <= text.size(); next++) {
            size_t k = 0;
            while (k < fits.size() && fits[k][static_cast<unsigned char>(text[next + k])])
                k++;
            if (k == fits.size())
                found.push_back(begin + next);
        }
        return found;
    }
    void changed() { dirty = 1; }

private:
    static unsigned char shown(unsigned char c) {
        return c == '\t' ? ' ' : static_cast<unsigned char>(voro_scrollback::look_alike(c));
    }
    // 256 bits: the look-alike, and ignoring case that of the other Latin-1
    // case too, each in both ASCII cases.
    static std::array<bool, 256> accepted(unsigned char c, int sensitive) {
        std::array<bool, 256> ok{};
        unsigned char looks[2] = {shown(c), shown(c)};
        if (!sensitive && ((c >= 0xC0 && c <= 0xDE) || (c >= 0xE0 && c <= 0xFE)) && c != 0xD7 &&
            c != 0xF7)
            looks[1] = shown(c ^ 0x20);
        for (unsigned char b : looks) {
            ok[b] = true;
            if (!sensitive && ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'))
                ok[b ^ 0x20] = true;
        }
        return ok;
    }
    std::vector<std::array<bool, 256>> fits;
    std::vector<uint64_t> found;
    std::string text;  // the shown text
    size_t next = 0;   // the first start of text not searched yet
    uint64_t begin = 0;
    uint64_t seen_clears = 0;
    int dirty = 1;
};

// Matches of the plain search in [from, to).
size_t plain_between(const std::vector<uint64_t>& all, uint64_t from, uint64_t to) {
    return size_t(std::lower_bound(all.begin(), all.end(), to) -
                  std::lower_bound(all.begin(), all.end(), from));
}

// A position anywhere in the text, or just past it.
uint64_t position(fuzz_reader& in, const voro_scrollback& s) {
    return uint64_t(in.number(65536)) * (s.text_size() + 2) / 65536;
}

// A search either way that runs over several operations, as a find bar's
// does over turns; `bound` is the side of its start it looks at.
struct pending_search {
    int active = 0;
    int older = 0;
    uint64_t at = 0;
    uint64_t bound = 0;
};

struct session {
    voro_scrollback store;
    voro_find find{store};
    plain_finder plain;
    pending_search search;
    int width = 80;

    void step_search(uint64_t start, int older) {
        const std::vector<uint64_t>& all = plain.matches(store);
        if (!search.active) {
            uint64_t end = store.text_size() + 1;
            uint64_t limit = end > plain.size() ? end - plain.size() : 0;
            search = pending_search{1, older, start, older ? std::min(start, limit) : start};
        }
        voro_find::result r = search.older ? find.older(&search.at, ONE_WINDOW)
                                           : find.newer(&search.at, ONE_WINDOW);
        FUZZ_CHECK(search.at <= store.text_size());
        if (r == voro_find::NOT_YET)
            return;
        search.active = 0;
        if (r == voro_find::FOUND)
            FUZZ_CHECK(search.older ? search.at < search.bound : search.at >= search.bound);
        if (search.older) {
            uint64_t from = r == voro_find::FOUND ? search.at + 1 : 0;
            FUZZ_CHECK(plain_between(all, from, search.bound) == 0);
        } else {
            FUZZ_CHECK(plain_between(all, search.bound, search.at) == 0);
        }
        if (r == voro_find::FOUND)
            FUZZ_CHECK(std::binary_search(all.begin(), all.end(), search.at));
    }

    void check_counts() {
        const std::vector<uint64_t>& all = plain.matches(store);
        FUZZ_CHECK(find.total() <= all.size());
        if (!find.counted())
            return;
        FUZZ_CHECK(find.total() == all.size());
        for (size_t i = 0; i < all.size(); i += 1 + all.size() / 4)
            FUZZ_CHECK(find.index_of(all[i]) == i + 1);
    }

    void check_range(uint64_t from, uint64_t to, size_t cap) {
        const std::vector<uint64_t>& all = plain.matches(store);
        uint64_t out[RANGE_CAP_MAX];
        size_t got = find.matches_in(from, to, out, cap);
        uint64_t lo = from + 1 > plain.size() ? from + 1 - plain.size() : 0;
        auto first = std::lower_bound(all.begin(), all.end(), lo);
        size_t expected = std::min(cap, plain_between(all, lo, to));
        FUZZ_CHECK(got == expected);
        FUZZ_CHECK(std::equal(out, out + got, first));
    }

    // From the input, one byte repeated, or a piece of the stored text
    // (one that runs over the end of a full chunk, or anywhere) with its
    // letters' case turned round.
    std::string new_pattern(fuzz_reader& in, int flags) {
        if (!(flags & 0x20)) {
            size_t length = flags & 0x80 ? size_t(in.number(1200)) : size_t(in.byte() % 24);
            return flags & 0x40 ? std::string(length, char(in.byte())) : in.bytes(length);
        }
        uint64_t at = position(in, store);
        if (flags & 0x10)
            at = uint64_t(voro_scrollback::CHUNK_TEXT_MAX) * (1 + in.byte() % 4) - in.byte() % 24;
        uint64_t length = 1 + in.byte() % 24;
        uint64_t end = store.text_size();
        std::string piece(size_t(at < end ? std::min(length, end - at) : 0), '\0');
        store.copy_out(at, piece.size(), &piece[0]);
        for (char& c : piece)
            c = flags & 8 && isalpha(static_cast<unsigned char>(c)) ? char(c ^ 0x20) : c;
        return piece;
    }

    void append(const std::string& piece, int repeat, int how, uint32_t rgb) {
        for (int k = 0; k < repeat && store.text_size() < TEXT_MAX; k++) {
            if (how & 1)
                store.append(piece.data(), piece.size(), rgb, width, 1);
            else
                store.append(piece.data(), piece.size(), voro_run_colour::replay(rgb, 0, 0),
                             voro_scrollback::REPLAYED | (how & 2 ? voro_scrollback::NEW_NODE : 0));
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader in(data, size);
    session s;
    int widths[256];
    for (int c = 0; c < 256; c++)
        widths[c] = (c >= 32 && c < 127) ? 1 + c % 3 : 0;
    s.store.set_char_widths(widths);
    s.store.set_layout(s.width, 1);
    while (!in.done()) {
        switch (in.byte() % 8) {
        case 0: {
            int repeat = 1 + (in.byte() % 8 == 0 ? in.byte() % REPEAT_MAX : 0);
            int how = in.byte();
            std::string piece = in.bytes(1 + in.byte());
            s.append(piece, repeat, how, 0x10101u * uint32_t(how));
            break;
        }
        case 1: {
            int flags = in.byte();
            std::string pattern = s.new_pattern(in, flags);
            s.find.set_pattern(pattern.data(), pattern.size(), flags & 1);
            s.plain.set_pattern(pattern, flags & 1);
            s.plain.changed();
            FUZZ_CHECK(s.find.size() == s.plain.size());
            s.search.active = 0;
            break;
        }
        case 2:
        case 3: {
            uint64_t start = position(in, s.store);
            s.step_search(start, in.byte() & 1);
            break;
        }
        case 4:
            s.find.count(position(in, s.store), ONE_WINDOW);
            s.check_counts();
            break;
        case 5: {
            uint64_t from = position(in, s.store);
            uint64_t to = from + uint64_t(in.number(4000));
            s.check_range(from, to, 1 + in.byte() % RANGE_CAP_MAX);
            break;
        }
        case 6:
            s.store.clear();
            s.search.active = 0;
            break;
        case 7:
            s.width = 1 + in.number(WIDTH_MAX);
            s.store.set_layout(s.width, in.byte() & 1);
            s.store.begin_relayout();
            size_t walk = size_t(1 + in.number(50000));
            s.store.relayout_step(walk, in.number(s.store.last_line() + 1));
            break;
        }
    }
    for (int calls = 0; s.find.count(0, ONE_WINDOW); calls++)
        FUZZ_CHECK(calls < 100000);
    s.check_counts();
    FUZZ_CHECK(s.find.counted());
    return 0;
}
