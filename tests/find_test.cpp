// The search in the scrollback store: tables of patterns over stored text
// (colours, TABs, high bytes, case, control bytes, chunk boundaries), the
// slices either way and of counting, text that comes, goes or re-wraps
// underneath, and random sessions against a plain search of the stored text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "voro_find.h"
#include "voro_scrollback.h"

using namespace std::string_literals;

namespace {

// Start offsets of matches in the stored text, oldest first, so that results of different searches
// can be compared with ==.
typedef std::vector<uint64_t> positions;

// Neither limit can end a slice here, so one call runs to a match or to the end.
const voro_find_budget WHOLE = {UINT64_MAX, std::chrono::hours(1)};
// The least a slice walks: one window (a smaller one for older()).
const voro_find_budget ONE_WINDOW = {1, std::chrono::hours(1)};
// newer() and count() take one block of this size as their smallest slice.
const uint64_t WINDOW = voro_find::BLOCK;
const size_t CHUNK = voro_scrollback::CHUNK_TEXT_MAX;
// Pieces appended in turn take different colours, so a match can run over a change of colour.
const uint32_t COLOURS[] = {0xC0C0C0, 0xFF0000, 0x00FF00, 0x0000FF};

// A store with one pixel per printable byte.
struct store_setup {
    voro_scrollback store;
    int width;

    // With one pixel per printable ASCII byte the layout width is also the number of columns.
    explicit store_setup(int w = 80) : width(w) {
        int widths[256];
        for (int c = 0; c < 256; c++)
            widths[c] = (c >= 32 && c < 127) ? 1 : 0;
        store.set_char_widths(widths);
        store.set_layout(width, 1);
    }
    void add(const std::string& text, int colour = 0) {
        // Passes its own width with each append, whatever layout a test has set on the store
        // since.
        store.append(text.data(), text.size(), COLOURS[colour % 4], width, 1);
    }
    // Long text in pieces, as a flood comes.
    void add_in_pieces(const std::string& text) {
        // 7000 bytes a piece, and at / 7000 gives each piece the next colour.
        for (size_t at = 0; at < text.size(); at += 7000)
            add(text.substr(at, 7000), int(at / 7000));
    }
};

// Turns a pattern byte into the byte the store would show for it. The store spreads a TAB into
// spaces, while a TAB in a pattern stands for one space.
unsigned char shown(unsigned char c) {
    return c == '\t' ? ' ' : static_cast<unsigned char>(voro_scrollback::look_alike(c));
}

// The stored bytes a pattern byte stands for: its look-alike, and ignoring
// case that of its other Latin-1 case too, each in both ASCII cases.
std::string accepted(unsigned char c, int sensitive) {
    // For 0xD0 this is "D". Ignoring case, 0xD0 ^ 0x20 is 0xF0, which looks like "o", so the
    // result is "DdOo" and the pattern byte fits any of the four.
    std::string looks(1, char(shown(c)));
    if (sensitive)
        return looks;
    // Latin-1 capitals and small letters lie 0x20 apart, except that 0xD7 and 0xF7 are the
    // multiplication and division signs. 0xDF and 0xFF have no partner at that distance and are
    // left out too.
    if (((c >= 0xC0 && c <= 0xDE) || (c >= 0xE0 && c <= 0xFE)) && c != 0xD7 && c != 0xF7)
        looks += char(shown(c ^ 0x20));
    std::string out;
    for (char b : looks) {
        out += char(toupper(static_cast<unsigned char>(b)));
        out += char(tolower(static_cast<unsigned char>(b)));
    }
    return out;
}

// Every place of the shown text where the pattern fits, one by one.
positions plain_search(const voro_scrollback& s, const std::string& pattern, int sensitive) {
    // Holds, for each pattern byte, the set of stored bytes that fit it. The reference is slow but
    // simple, and shares with the real search little more than the look-alike table.
    std::vector<std::string> fits;
    for (unsigned char c : pattern.substr(0, voro_find::PATTERN_MAX)) {
        unsigned char look = shown(c);
        // One control byte makes the whole pattern unfindable, as the store keeps such bytes for
        // its own use. The check follows the cut to PATTERN_MAX, so a control byte beyond it does
        // no harm.
        if (look < 0x20 || look == 0x7F)
            return {};
        fits.push_back(accepted(c, sensitive));
    }
    // The copy starts at the oldest text still shown, so begin is added to each index to give an
    // offset in the store.
    const uint64_t begin = s.display_begin();
    std::string text(size_t(s.text_size() - begin), '\0');
    s.copy_out(begin, text.size(), &text[0]);
    positions out;
    // Moves on by one byte even after a match, so overlapping matches count: "aa" is in "aaaa" at
    // 0, 1 and 2. The test for an empty list keeps an empty pattern from fitting everywhere.
    for (size_t i = 0; !fits.empty() && i + fits.size() <= text.size(); i++) {
        size_t k = 0;
        while (k < fits.size() && fits[k].find(text[i + k]) != std::string::npos)
            k++;
        if (k == fits.size())
            out.push_back(begin + i);
    }
    return out;
}

// Every match, oldest first, one newer() after the other.
positions walk_newer(voro_find& f, const voro_scrollback& s, const voro_find_budget& b) {
    positions out;
    uint64_t at = s.display_begin();
    // The cap on calls turns a search that makes no headway into a failed comparison instead of a
    // hang.
    for (int calls = 0; calls < 10000000; calls++) {
        voro_find::result r = f.newer(&at, b);
        EXPECT_LE(at, s.text_size());
        if (r == voro_find::NO_MORE)
            break;
        // newer() finds a match at the given offset or after it, so the walk must step past the
        // one just found or it would get it again.
        if (r == voro_find::FOUND)
            out.push_back(at++);
    }
    return out;
}

// Every match, newest first, one older() after the other; given oldest first.
positions walk_older(voro_find& f, const voro_scrollback& s, const voro_find_budget& b) {
    positions out;
    uint64_t at = s.text_size();
    for (int calls = 0; calls < 10000000; calls++) {
        voro_find::result r = f.older(&at, b);
        EXPECT_LE(at, s.text_size());
        if (r == voro_find::NO_MORE)
            break;
        // older() looks strictly before the given offset, so the place of the match itself serves
        // as the next start.
        if (r == voro_find::FOUND)
            out.push_back(at);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

uint64_t count_all(voro_find& f, uint64_t near, const voro_find_budget& b) {
    // count() returns nonzero while blocks are left, so the loop needs no body.
    for (int calls = 0; f.count(near, b) && calls < 10000000; calls++) {
    }
    EXPECT_TRUE(f.counted());
    return f.total();
}

// Counting slices of one window each; slices < 0: until all is counted.
void count_slices(voro_find& f, int slices) {
    // With a negative number the loop below does not run, so this is the full count alone.
    if (slices < 0)
        count_all(f, 0, WHOLE);
    for (int k = 0; k < slices; k++)
        f.count(0, ONE_WINDOW);
}

positions in_range(voro_find& f, uint64_t from, uint64_t to, size_t cap = SIZE_MAX) {
    // Matches that overlap the range may start up to size() - 1 bytes before it, so that many
    // places are added to the length of the range. The inner min keeps the length at 0 should from
    // lie behind to, where unsigned subtraction would give a huge number.
    positions out(std::min<uint64_t>(cap, to - std::min(from, to) + f.size()));
    // matches_in() returns how many places it filled in; the rest of the buffer is cut off.
    out.resize(f.matches_in(from, to, out.data(), cap));
    return out;
}

struct match_case {
    std::vector<std::string> pieces;  // appended in turn, each in the next colour
    std::string pattern;
    int sensitive;
    positions expected;
};

TEST(Find, MatchesAsStoredTextIsShown) {
    // Offsets are those of the stored text. "a\tb" is kept as a, seven spaces and b, so "\tb" fits
    // at 7, the last space, and "a\tb" fits nowhere. In "abcdefg\tx" the TAB fills one column, so
    // there "g\tx" does fit, at 6.
    const match_case cases[] = {
        {{"hello world"}, "o", 0, {4, 7}},
        {{"Hello HELLO hello"}, "hello", 0, {0, 6, 12}},
        {{"Hello HELLO hello"}, "HELLO", 0, {0, 6, 12}},
        {{"Hello HELLO hello"}, "hello", 1, {12}},
        {{"Hello HELLO hello"}, "HeLLo", 1, {}},
        {{"aaaa"}, "aa", 0, {0, 1, 2}},
        {{"xxabc"}, "abc", 0, {2}},
        {{"abc"}, "abcd", 0, {}},
        {{"[x] @ `y` {z}"}, "{Z}", 0, {10}},
        // Pieces in other colours are one text.
        {{"the gu", "ard lo", "oks"}, "guard looks", 0, {4}},
        {{"a", "b", "c", "abc"}, "bca", 0, {1}},
        // A TAB is stored as spaces to the next stop, a pattern's as one.
        {{"a\tb"}, "\tb", 0, {7}},
        {{"a\tb"}, "a\tb", 0, {}},
        {{"abcdefg\tx"}, "g\tx", 0, {6}},
        {{"a\tb"}, "a       b", 0, {0}},
        // Bytes above 0x7F are stored as look-alikes, a pattern's too.
        {{"caf\xe9 au lait"}, "caf\xe9", 0, {0}},
        {{"caf\xe9"}, "cafe", 0, {0}},
        {{"cafe"}, "CAF\xc9", 0, {0}},
        {{"cafe"}, "CAF\xc9", 1, {}},
        {{"CAF\xc9"}, "CAFE", 1, {0}},
        {{"\x80uro"}, "Euro", 1, {0}},
        // Capital eth looks like D, small eth like o: ignoring case each
        // finds both.
        {{"\xf0"}, "\xd0", 0, {0}},
        {{"\xd0"}, "\xf0", 0, {0}},
        {{"\xf0"}, "\xd0", 1, {}},
        {{"odd"}, "\xd0", 0, {0, 1, 2}},
        // Nothing the store keeps as a control byte can be asked for.
        {{"a\nb"}, "a\nb", 0, {}},
        {{"a\nb"}, "\n", 0, {}},
        {{"a\rb"}, "\r", 0, {}},
        {{"ab"}, "a\0b"s, 0, {}},
        {{"ab"}, "\0"s, 0, {}},
        {{"a\x7f"}, "\x7f", 0, {}},
        {{"abc"}, "", 0, {}},
    };
    for (const match_case& c : cases) {
        SCOPED_TRACE("pattern \"" + c.pattern + "\" in \"" + c.pieces[0] + "...\"");
        store_setup s;
        // The index of the piece picks its colour, so neighbours differ.
        for (size_t i = 0; i < c.pieces.size(); i++)
            s.add(c.pieces[i], int(i));
        voro_find f(s.store);
        f.set_pattern(c.pattern.data(), c.pattern.size(), c.sensitive);
        // All the ways of asking must agree: walking either way, the range over the whole text,
        // and the count.
        EXPECT_EQ(walk_newer(f, s.store, WHOLE), c.expected);
        EXPECT_EQ(walk_older(f, s.store, WHOLE), c.expected);
        EXPECT_EQ(in_range(f, 0, s.store.text_size()), c.expected);
        EXPECT_EQ(count_all(f, 0, WHOLE), c.expected.size());
        // Holds the plain search to the same hand-written answers, since the random sessions
        // further down take its word for what is right.
        EXPECT_EQ(plain_search(s.store, c.pattern, c.sensitive), c.expected);
    }
}

TEST(Find, PatternSizeAfterConversionAndCap) {
    // One control byte brings the size to 0, a TAB counts as one byte, and high bytes count one
    // each. Longer patterns are cut to 1000 bytes.
    const struct {
        std::string pattern;
        size_t size;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\tb", 3},
        {"\xe9\xff", 2},
        {"a\nb", 0},
        {"a\0b"s, 0},
        {"\x1b[0m", 0},
        {"\x7f", 0},
        {std::string(1000, 'x'), 1000},
        {std::string(8000, 'x'), 1000},
        // Only the kept part is looked at.
        {std::string(1000, 'x') + "\n", 1000},
    };
    // The store stays empty, as the size depends on the pattern alone.
    store_setup s;
    voro_find f(s.store);
    for (const auto& c : cases) {
        f.set_pattern(c.pattern.data(), c.pattern.size(), 0);
        EXPECT_EQ(f.size(), c.size) << c.pattern.substr(0, 20);
    }
}

TEST(Find, LatinCapitalsFindTheSmallLettersLookAlikesAndBack) {
    for (int capital = 0xC0; capital <= 0xDE; capital++) {
        // 0xD7 is the multiplication sign, not a letter, and has no small form at 0xF7.
        if (capital == 0xD7)
            continue;
        const struct {
            // Both directions are tried: the small letter stored and the capital asked for, then
            // the reverse.
            int stored, asked;
        } pairs[] = {{capital + 0x20, capital}, {capital, capital + 0x20}};
        for (const auto& p : pairs) {
            store_setup s;
            s.add("x" + std::string(1, char(p.stored)) + "x");
            voro_find f(s.store);
            std::string pattern(1, char(p.asked));
            f.set_pattern(pattern.data(), 1, 0);
            uint64_t at = 0;
            EXPECT_EQ(f.newer(&at, WHOLE), voro_find::FOUND) << std::hex << p.stored;
            // The x on either side must not match, so the place has to be 1.
            EXPECT_EQ(at, 1u);
            f.set_pattern(pattern.data(), 1, 1);
            // The first search moved the offset to 1, so it goes back to 0 before the second one,
            // which must find nothing now that case counts.
            at = 0;
            EXPECT_EQ(f.newer(&at, WHOLE), voro_find::NO_MORE) << std::hex << p.stored;
        }
    }
}

// A long line without newlines, stored in full chunks; needles put so that
// each one runs from one chunk into the next.
TEST(Find, MatchesAcrossChunkBoundaries) {
    // A fixed seed gives the same needle on each run. Random letters keep the long needle from
    // fitting anywhere by chance.
    std::mt19937 random(5);
    std::string long_needle(voro_find::PATTERN_MAX, 'a');
    for (char& c : long_needle)
        c = char('a' + random() % 26);
    // The literals are split after the high bytes because a hex escape would take in the d that
    // follows. In the TAB case the pattern has a TAB and a space for the two stored spaces, so
    // needle and pattern are equally long.
    const struct {
        std::string needle;
        std::string pattern;
        int sensitive;
    } cases[] = {
        {"needle", "needle", 1},
        {"NeEdLe", "needle", 0},
        {"n\xe9\xe9" "dle", "N\xc9\xc9" "DLE", 0},
        {"ne  dle", "ne\t dle", 0},
        {long_needle, long_needle, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.substr(0, 20));
        // Dots without a newline, so that the store fills its chunks and the boundaries fall on
        // multiples of CHUNK.
        std::string text(CHUNK * 12, '.');
        positions expected;
        for (size_t k = 1; k < 8; k++) {
            // Needle k starts k bytes before boundary k, so the part in the earlier chunk grows
            // from one byte on. The min leaves at least one byte for the later chunk: for "needle"
            // the parts are 1, 2, 3, 4, 5 and 5. The seventh needle is cut in the middle.
            uint64_t at = CHUNK * k - std::min(k, c.needle.size() - 1);
            if (k == 7)
                at = CHUNK * k - c.needle.size() / 2;
            text.replace(size_t(at), c.needle.size(), c.needle);
            expected.push_back(at);
        }
        store_setup s;
        s.add_in_pieces(text);
        for (uint64_t at : expected) {
            // span() reports how many bytes lie in one piece from the given offset. Fewer than the
            // pattern's length proves that the needle is split; otherwise the test would pass
            // without testing the boundary.
            size_t got;
            s.store.span(at, c.pattern.size(), &got);
            ASSERT_LT(got, c.pattern.size()) << "needle at " << at << " sits in one chunk";
        }
        voro_find f(s.store);
        f.set_pattern(c.pattern.data(), c.pattern.size(), c.sensitive);
        EXPECT_EQ(walk_newer(f, s.store, ONE_WINDOW), expected);
        EXPECT_EQ(walk_older(f, s.store, ONE_WINDOW), expected);
        EXPECT_EQ(count_all(f, 0, ONE_WINDOW), expected.size());
        // A range of one byte at the start of a match must give that match and no neighbour.
        EXPECT_EQ(in_range(f, expected[2], expected[2] + 1), positions{expected[2]});
    }
}

TEST(Find, OnlyTheFirstThousandBytesOfAPatternAreSought) {
    std::mt19937 random(9);
    std::string body(8000, ' ');
    for (char& c : body)
        c = char('a' + random() % 26);
    store_setup s;
    // The first copy is followed by "!" and not by byte 1001 of the body, so it can match just
    // when the rest of the pattern is ignored. The places are 2, after "xx", and 2 + 1000 + 1 =
    // 1003.
    s.add("xx" + body.substr(0, 1000) + "!" + body);
    voro_find f(s.store);
    f.set_pattern(body.data(), body.size(), 0);
    EXPECT_EQ(f.size(), 1000u);
    EXPECT_EQ(walk_newer(f, s.store, WHOLE), (positions{2, 1003}));
}

// Slices walk a window each (a byte budget of 1, or a time already spent)
// and the next call goes on where the last stopped.
TEST(Find, SlicesGoOnWhereTheLastStopped) {
    std::string text(WINDOW * 5 + 100, '.');
    // Marks at 10, at 2354 and shortly after the start of the fifth block. The gaps between them
    // set how many slices a search needs.
    text.replace(10, 4, "mark");
    text.replace(256 * 9 + 50, 4, "mark");
    text.replace(WINDOW * 4 + 50, 4, "mark");
    store_setup s;
    s.add_in_pieces(text);
    voro_find f(s.store);
    f.set_pattern("mark", 4, 0);
    // A time limit that is spent at once must still let a call walk one window, or the search
    // would not get on.
    const voro_find_budget no_time = {UINT64_MAX, std::chrono::nanoseconds(0)};
    const struct {
        voro_find_budget budget;
        int older;
        uint64_t from;
        uint64_t found;
        // Slices that end without an answer. Going older from 2354, nine windows of 256 bytes
        // reach back to 50, and the tenth finds the mark at 10. Going newer from 2355, the mark
        // lies in the fourth block-sized window, so three come before it.
        int not_yet;
    } cases[] = {
        {ONE_WINDOW, 0, 256 * 9 + 51, WINDOW * 4 + 50, 3},
        {no_time, 0, 256 * 9 + 51, WINDOW * 4 + 50, 3},
        {WHOLE, 0, 256 * 9 + 51, WINDOW * 4 + 50, 0},
        // Older starts each call with a window of 256 bytes.
        {ONE_WINDOW, 1, 256 * 9 + 50, 10, 9},
        {no_time, 1, 256 * 9 + 50, 10, 9},
        {WHOLE, 1, 256 * 9 + 50, 10, 0},
        {WHOLE, 1, WINDOW * 4 + 50, 256 * 9 + 50, 0},
    };
    for (const auto& c : cases) {
        uint64_t at = c.from;
        int not_yet = 0;
        voro_find::result r;
        // The offset is all that the caller carries from one call to the next, and NOT_YET leaves
        // it where the search has to go on.
        while ((r = c.older ? f.older(&at, c.budget) : f.newer(&at, c.budget)) == voro_find::NOT_YET)
            not_yet++;
        EXPECT_EQ(r, voro_find::FOUND);
        EXPECT_EQ(at, c.found);
        EXPECT_EQ(not_yet, c.not_yet) << "older " << c.older;
    }
}

TEST(Find, NoMoreAtTheEndsOfTheText) {
    store_setup s;
    s.add("one mark two mark three");
    voro_find f(s.store);
    f.set_pattern("mark", 4, 0);
    // The text is 23 bytes long with marks at 4 and 13. newer() counts a match at its start
    // offset, older() does not. When newer() runs out it stops at 20, the first place where four
    // bytes no longer fit, and older() stops at 0. An offset past the end is taken as the end.
    const struct {
        int older;
        uint64_t from;
        voro_find::result result;
        uint64_t at;
    } cases[] = {
        {0, 0, voro_find::FOUND, 4},     {0, 4, voro_find::FOUND, 4},
        {0, 5, voro_find::FOUND, 13},    {0, 14, voro_find::NO_MORE, 20},
        {0, 9999, voro_find::NO_MORE, 23}, {1, 23, voro_find::FOUND, 13},
        {1, 13, voro_find::FOUND, 4},    {1, 4, voro_find::NO_MORE, 0},
        {1, 9999, voro_find::FOUND, 13},
    };
    for (const auto& c : cases) {
        uint64_t at = c.from;
        EXPECT_EQ(c.older ? f.older(&at, WHOLE) : f.newer(&at, WHOLE), c.result) << c.from;
        EXPECT_EQ(at, c.at) << "older " << c.older << " from " << c.from;
    }
}

// Six blocks holding 1, 2, ... 6 matches.
std::string counted_blocks() {
    // Each block has a different number of matches, so a partial total tells which blocks have
    // been counted. The whole text has 1 + 2 + ... + 6 = 21.
    std::string text(WINDOW * 6, '.');
    for (size_t block = 0; block < 6; block++) {
        for (size_t k = 0; k <= block; k++)
            text.replace(block * WINDOW + k * 5000, 3, "hit");
    }
    return text;
}

TEST(Find, CountingStartsInTheBlockInViewAndSpreads) {
    // The first slice counts the block that holds the offset, the second the next newer one: from
    // block 3 that is 4, then 4 + 5. In the last block there is nothing newer, so the one before
    // it follows. An offset beyond the text counts as the last block.
    const struct {
        uint64_t near;
        uint64_t first, second;
    } cases[] = {
        {0, 1, 1 + 2},
        {WINDOW * 3 + 7, 4, 4 + 5},
        {WINDOW * 6 - 1, 6, 6 + 5},
        {WINDOW * 100, 6, 6 + 5},
    };
    store_setup s;
    s.add_in_pieces(counted_blocks());
    voro_find f(s.store);
    for (const auto& c : cases) {
        // Setting the pattern again must drop the old count, even though the pattern is the same;
        // otherwise the next row would start at 21.
        f.set_pattern("hit", 3, 0);
        EXPECT_EQ(f.count(c.near, ONE_WINDOW), 1);
        EXPECT_EQ(f.total(), c.first) << c.near;
        f.count(c.near, ONE_WINDOW);
        EXPECT_EQ(f.total(), c.second) << c.near;
        EXPECT_EQ(count_all(f, c.near, ONE_WINDOW), 21u);
    }
}

TEST(Find, PlaceOfAMatchAmongAllOnceCounted) {
    store_setup s;
    s.add_in_pieces(counted_blocks());
    voro_find f(s.store);
    f.set_pattern("hit", 3, 0);
    const positions all = plain_search(s.store, "hit", 0);
    ASSERT_EQ(all.size(), 21u);
    f.count(WINDOW * 2, ONE_WINDOW);
    EXPECT_FALSE(f.counted());
    // Places count from 1, so 0 can mean "not known". While blocks are uncounted even the very
    // first match gives 0.
    EXPECT_EQ(f.index_of(all[0]), 0u);
    count_all(f, WINDOW * 2, ONE_WINDOW);
    for (size_t i = 0; i < all.size(); i++)
        EXPECT_EQ(f.index_of(all[i]), i + 1);
    // An offset inside a match is not the start of one, so it has no place either.
    EXPECT_EQ(f.index_of(all[3] + 1), 0u);
    EXPECT_EQ(f.index_of(s.store.text_size()), 0u);
}

// Text that comes after the pattern is counted once, also a match that
// ran past the end of the text before.
TEST(Find, AppendedTextIsCountedOnce) {
    // The pieces of the third and fourth rows join to "a mark mark". The matches are complete just
    // after several appends, so counting must look again at the last bytes of the old text without
    // counting an earlier match twice. The last row appends while blocks are still uncounted.
    const struct {
        std::vector<std::string> pieces;
        int slices_between;  // counting slices after each piece (-1: all)
        uint64_t total;
    } cases[] = {
        {{"a mark", " and mark"}, -1, 2},
        {{"a ma", "rk"}, -1, 1},
        {{"a m", "a", "r", "k m", "ark"}, -1, 2},
        {{"a m", "a", "r", "k m", "ark"}, 0, 2},
        {{std::string(WINDOW * 3, '.') + "ma", "rk" + std::string(WINDOW, '.') + "mark"}, 1, 2},
    };
    for (const auto& c : cases) {
        store_setup s;
        voro_find f(s.store);
        f.set_pattern("mark", 4, 0);
        for (const std::string& piece : c.pieces) {
            s.add(piece);
            count_slices(f, c.slices_between);
        }
        EXPECT_EQ(count_all(f, 0, ONE_WINDOW), c.total) << c.pieces[0].substr(0, 10);
        EXPECT_EQ(walk_newer(f, s.store, WHOLE).size(), c.total);
    }
}

TEST(Find, NewerGoesOnFromWhereItFoundNoMore) {
    store_setup s;
    s.add("mark ma");
    voro_find f(s.store);
    f.set_pattern("mark", 4, 0);
    uint64_t at = 1;
    // Stops at 4, the first place in these 7 bytes where a match would not fit yet. Had it gone on
    // to the end at 7, the match that the next append completes at 5 would be missed.
    EXPECT_EQ(f.newer(&at, WHOLE), voro_find::NO_MORE);
    s.add("rk");
    EXPECT_EQ(f.newer(&at, WHOLE), voro_find::FOUND);
    EXPECT_EQ(at, 5u);
}

TEST(Find, ClearUnderneathForgetsEverything) {
    const struct {
        // Clears both after a finished count and in the middle of one, as each leaves different
        // things to forget.
        int slices_before;  // counting slices before the clear (-1: all)
        std::string after;  // text after the clear, before the next call
    } cases[] = {
        {-1, ""},
        {2, ""},
        {-1, "mark"},
        {2, std::string(WINDOW * 5, '.') + "mark mark"},
    };
    for (const auto& c : cases) {
        store_setup s;
        s.add_in_pieces(counted_blocks() + "mark mark mark");
        voro_find f(s.store);
        f.set_pattern("mark", 4, 0);
        count_slices(f, c.slices_before);
        s.store.clear();
        // Asked before any search or count has run since the clear, so the question itself has to
        // notice that the text is gone.
        EXPECT_EQ(f.total(), 0u);
        EXPECT_FALSE(f.counted());
        if (!c.after.empty())
            s.add_in_pieces(c.after);
        const positions expected = plain_search(s.store, "mark", 0);
        // An offset from the old text, far past the end of the new one. It must be brought back
        // into the text, not used as it is.
        uint64_t at = WINDOW * 10;
        f.older(&at, WHOLE);
        EXPECT_LE(at, s.store.text_size());
        EXPECT_EQ(count_all(f, WINDOW * 10, ONE_WINDOW), expected.size());
        EXPECT_EQ(walk_newer(f, s.store, ONE_WINDOW), expected);
        // The range too may reach past the end of the text, with just the real matches coming
        // back.
        EXPECT_EQ(in_range(f, 0, WINDOW * 10), expected);
    }
}

TEST(Find, RewrapBetweenSlicesMovesNoMatch) {
    std::string text;
    for (int line = 0; line < 20000; line++)
        text += "line " + std::to_string(line) + (line % 7 ? " of text\n" : " with a Mark\n");
    store_setup s(300);
    s.add_in_pieces(text);
    const positions expected = plain_search(s.store, "mark", 0);
    voro_find f(s.store);
    f.set_pattern("mark", 4, 0);
    // Four widths against wrapping that is off on each third turn, so twelve turns pass before a
    // combination comes again.
    int widths[] = {40, 1000, 7, 300};
    positions found;
    uint64_t at = s.store.display_begin();
    for (int turn = 0;; turn++) {
        s.store.set_layout(widths[turn % 4], turn % 3 != 0);
        s.store.begin_relayout();
        // The step is bounded, so the search may run over a store that is still partly in the old
        // layout. Matches are offsets in the text, not rows, so none of this may move them.
        s.store.relayout_step(20000, s.store.line_of(at));
        voro_find::result r = f.newer(&at, ONE_WINDOW);
        // Counting runs in between as well, so its half-finished state goes through the re-wraps
        // too.
        f.count(at, ONE_WINDOW);
        if (r == voro_find::NO_MORE)
            break;
        if (r == voro_find::FOUND)
            found.push_back(at++);
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(count_all(f, 0, ONE_WINDOW), expected.size());
}

// ---------------------------------------------------------------------------
// Random sessions against the plain search

const char* const ALPHABET = "abcdeABCDE xyz\t\t\n.\xe9\xc9\xf0\xd0\xe0\xc0\xff\x80\r";

std::string random_text(std::mt19937& random, size_t length) {
    // The alphabet is small and rich in TABs, newlines and high bytes, so short patterns hit often
    // and the odd cases come up early. strlen() is enough as it holds no zero byte.
    const size_t letters = strlen(ALPHABET);
    std::string out(length, ' ');
    for (char& c : out)
        c = ALPHABET[random() % letters];
    return out;
}

// Part of the stored text, given back with some letters in the other
// case and some look-alikes as the byte they stand for.
std::string pattern_from(std::mt19937& random, const voro_scrollback& s) {
    uint64_t size = s.text_size() - s.display_begin();
    size_t length = 1 + random() % 12;
    // With less text than the pattern needs, the random start below would have no valid range.
    if (size < length)
        return random_text(random, length);
    std::string out(length, '\0');
    // The + 1 lets the pattern also come from the very last bytes of the text.
    s.copy_out(s.display_begin() + random() % (size - length + 1), length, &out[0]);
    for (char& c : out) {
        // Flips the case of ASCII letters. A case-sensitive search may then find nothing, which is
        // fine, as the plain search decides what is right.
        if (random() % 3 == 0 && isalpha(static_cast<unsigned char>(c)))
            c = char(c ^ 0x20);
        if (random() % 5 == 0 && c == 'e')
            c = '\xe9';
    }
    return out;
}

void add_random_piece(std::mt19937& random, store_setup& s) {
    std::string piece = random_text(random, 1 + random() % 700);
    if (random() % 3 == 0) {
        voro_run_colour colour = voro_run_colour::replay(COLOURS[random() % 4], 0, 0);
        // This way of appending takes no width, so the layout is put back to the session's own,
        // which a re-wrap may have changed.
        s.store.set_layout(s.width, 1);
        s.store.append(piece.data(), piece.size(), colour,
                       voro_scrollback::REPLAYED | voro_scrollback::NEW_NODE);
    } else {
        s.add(piece, int(random() % 4));
    }
}

// The finder must already hold the pattern and the case switch given here; they are passed again
// just for the plain search.
void check_against_plain_search(std::mt19937& random, voro_find& f, const voro_scrollback& s,
                                const std::string& pattern, int sensitive) {
    const positions expected = plain_search(s, pattern, sensitive);
    EXPECT_EQ(walk_newer(f, s, ONE_WINDOW), expected);
    EXPECT_EQ(walk_older(f, s, random() % 2 ? ONE_WINDOW : WHOLE), expected);
    // The count may start anywhere, the end of the text included. The + 1 also avoids dividing by
    // zero when the store is empty.
    EXPECT_EQ(count_all(f, random() % (s.text_size() + 1), ONE_WINDOW), expected.size());
    // Has to come after the full count, as index_of() gives 0 before it. Random strides of 1 to 50
    // keep long lists quick.
    for (size_t i = 0; i < expected.size(); i += 1 + random() % 50)
        EXPECT_EQ(f.index_of(expected[i]), i + 1);
    uint64_t from = random() % (s.text_size() + 1);
    uint64_t to = from + random() % 3000;
    positions overlapping;
    for (uint64_t p : expected) {
        // A match belongs to the range when any of its bytes does. With a pattern of 4 and from at
        // 10, a match at 7 covers byte 10 and counts, one at 6 ends before it and does not.
        if (p < to && p + f.size() > from)
            overlapping.push_back(p);
    }
    EXPECT_EQ(in_range(f, from, to), overlapping);
    // With room for fewer matches than there are, the oldest ones must come back.
    size_t cap = 1 + random() % 4;
    overlapping.resize(std::min(cap, overlapping.size()));
    EXPECT_EQ(in_range(f, from, to, cap), overlapping);
}

TEST(Find, RandomSessionsAgreeWithAPlainSearch) {
    for (unsigned seed = 1; seed <= 30; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        store_setup s(10 + int(random() % 200));
        // This finder gets its pattern before there is any text and lives through all the appends,
        // re-wraps and clears, with its count moved on now and then. What it remembers must still
        // be right at the end.
        voro_find live(s.store);
        std::string live_pattern = random_text(random, 1 + random() % 3);
        live.set_pattern(live_pattern.data(), live_pattern.size(), 0);
        int pieces = 50 + int(random() % 400);
        for (int i = 0; i < pieces; i++) {
            add_random_piece(random, s);
            if (random() % 4 == 0)
                live.count(random() % (s.store.text_size() + 1), ONE_WINDOW);
            if (random() % 50 == 0) {
                s.store.set_layout(1 + int(random() % 300), int(random() % 2));
                s.store.begin_relayout();
                // A random amount of work, so the next appends may arrive while the re-wrap is
                // half done.
                s.store.relayout_step(size_t(1 + random() % 50000), 0);
            }
            if (random() % 300 == 0)
                s.store.clear();
        }
        check_against_plain_search(random, live, s.store, live_pattern, 0);
        // A second finder meets the finished text afresh and changes its pattern six times, so
        // nothing of one pattern may linger into the next.
        voro_find f(s.store);
        for (int k = 0; k < 6; k++) {
            // Two patterns of the six are random; the others are taken from the store, so that
            // longer ones have a good chance to match.
            std::string pattern =
                k % 3 ? pattern_from(random, s.store) : random_text(random, 1 + random() % 4);
            int sensitive = int(random() % 2);
            SCOPED_TRACE("pattern \"" + pattern + "\" sensitive " + std::to_string(sensitive));
            f.set_pattern(pattern.data(), pattern.size(), sensitive);
            check_against_plain_search(random, f, s.store, pattern, sensitive);
        }
    }
}

}  // namespace
