/*
 * Keeps an ordered list of highlight rules and finds their matches in a line of text, ignoring
 * case. Each change to the list ends in compile(), which rebuilds the tables that matching reads;
 * these hold indexes into the list, so the two must change together. For one line, match() sets up
 * the state on its stack, scan() finds the bytes that can be some rule's anchor, and try_anchor()
 * has compare_at() test the rules anchored there. add() and replace() clean a rule before storing
 * it, which keeps the texts non-empty printable ASCII, as compile() and the nibble tables need.
 */
#include "voro_highlights.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "voro_scrollback.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVIC_HIGHLIGHT_VECTOR 1
#endif

namespace {

// Lower case for letters, a space for TAB, every other byte itself.
struct fold_table {
    unsigned char to[256];
    fold_table() {
        for (int c = 0; c < 256; c++)
            to[c] = (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : (unsigned char)c;
        to[(unsigned char)'\t'] = ' ';
    }
};
const fold_table FOLD;

// The cast keeps a byte above 0x7F from becoming a negative index where char is signed.
inline unsigned char fold(char c) { return FOLD.to[(unsigned char)c]; }

inline int word_byte(char c) {
    unsigned char u = (unsigned char)c;
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

// How often a folded byte turns up in game text, roughly: the anchor of a
// rule is its rarest byte, so that few positions of a line need a look.
int commonness(unsigned char c) {
    static const char BY_FREQUENCY[] = " etaoinshrdlcumwfgypbvkjxqz";
    // The test for zero is needed because strchr would find the terminator. A space scores 100,
    // 'e' 99 and 'z' 74; digits and punctuation score lower still, so a rule holding one of those
    // is anchored there rather than at a letter.
    const char* at = c ? strchr(BY_FREQUENCY, c) : nullptr;
    if (at)
        return 100 - int(at - BY_FREQUENCY);
    if (c >= '0' && c <= '9')
        return 60;
    return c == '.' || c == ',' || c == '\'' ? 70 : 50;
}

const struct {
    const char* name;
    uint32_t rgb;
} NAMED[] = {
    {"red", 0xFF4040},    {"green", 0x40E040},  {"yellow", 0xFFFF40}, {"blue", 0x6080FF},
    {"magenta", 0xFF50FF}, {"cyan", 0x40FFFF},  {"white", 0xFFFFFF},  {"orange", 0xFFA030},
    {"pink", 0xFF90C0},   {"purple", 0xB070FF}, {"grey", 0xA0A0A0},   {"black", 0x000000},
    {"darkred", 0x800000}, {"darkgreen", 0x006000}, {"darkblue", 0x000080},
    {"brown", 0x805020},
};
const int NAMED_COUNT = int(sizeof NAMED / sizeof NAMED[0]);

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// What one call of match() keeps: the output and, once a candidate came,
// where each rule may match next.
struct voro_highlight_scan {
    voro_highlight_match* out;
    int max;
    int found;
    // Whether next_free has been cleared in this call; until then its contents are undefined.
    int touched;
    // Per rule, the lowest start at which it may match next.
    uint32_t next_free[voro_highlights::RULES_MAX];
};

// Compares exactly: texts that differ in case are unequal here, although find() takes them for the
// same rule.
bool voro_highlight_rule::operator==(const voro_highlight_rule& o) const {
    return text == o.text && foreground == o.foreground && background == o.background &&
           has_background == o.has_background && whole_words == o.whole_words &&
           whole_line == o.whole_line && notify == o.notify && sound == o.sound;
}

// The fixed-size tables have no initialisers, so even an empty list is compiled.
voro_highlights::voro_highlights() { compile(); }

// ---------------------------------------------------------------------------
// The list

int voro_highlights::find(const std::string& text) const {
    // Stored texts were cleaned, so the key must be too: " Orc " finds the rule "orc". A key that
    // is empty after cleaning finds nothing, since no stored text is empty.
    std::string key = clean_text(text.data(), text.size());
    for (size_t i = 0; i < rules.size(); i++) {
        if (rules[i].text.size() != key.size())
            continue;
        size_t k = 0;
        while (k < key.size() && fold(rules[i].text[k]) == fold(key[k]))
            k++;
        if (k == key.size())
            return int(i);
    }
    return -1;
}

namespace {

// Brings a rule into the stored form: flags become 0 or 1 and colours lose any bits above
// 0xRRGGBB, so that operator== does not see a difference where there is none in meaning.
voro_highlight_rule cleaned(const voro_highlight_rule& rule) {
    voro_highlight_rule r = rule;
    r.text = voro_highlights::clean_text(rule.text.data(), rule.text.size());
    r.foreground &= 0xFFFFFF;
    r.background &= 0xFFFFFF;
    r.has_background = rule.has_background != 0;
    r.whole_words = rule.whole_words != 0;
    r.whole_line = rule.whole_line != 0;
    r.notify = rule.notify != 0;
    r.sound = voro_highlights::clean_text(rule.sound.data(), rule.sound.size());
    if (r.sound.size() > voro_highlight_rule::SOUND_MAX)
        r.sound.resize(voro_highlight_rule::SOUND_MAX);
    return r;
}

}  // namespace

int voro_highlights::add(const voro_highlight_rule& rule) {
    voro_highlight_rule r = cleaned(rule);
    if (r.text.empty())
        return -1;
    // The limit applies to new texts alone; a full list still accepts a changed rule for a text it
    // has. RULES_MAX is also the size of next_free, so it must hold here.
    int at = find(r.text);
    if (at < 0) {
        if (count() >= RULES_MAX)
            return -1;
        rules.push_back(r);
        at = count() - 1;
    } else {
        rules[size_t(at)] = r;
    }
    compile();
    return at;
}

int voro_highlights::replace(int i, const voro_highlight_rule& rule) {
    voro_highlight_rule r = cleaned(rule);
    if (i < 0 || i >= count() || r.text.empty())
        return -1;
    // Finding rule i itself is fine: that is an edit which keeps the text or changes its case.
    int other = find(r.text);
    if (other >= 0 && other != i)
        return -1;
    rules[size_t(i)] = r;
    compile();
    return i;
}

int voro_highlights::remove(const std::string& text) {
    int at = find(text);
    if (at < 0)
        return 0;
    remove_at(at);
    return 1;
}

void voro_highlights::remove_at(int i) {
    if (i < 0 || i >= count())
        return;
    // Later rules move down by one, so indexes held by callers or by the compiled tables are stale
    // after this.
    rules.erase(rules.begin() + i);
    compile();
}

void voro_highlights::clear() {
    rules.clear();
    compile();
}

// ---------------------------------------------------------------------------
// Compiling: anchors and the byte classifier

void voro_highlights::compile() {
    folded.assign(rules.size(), std::string());
    anchor_offset.assign(rules.size(), 0);
    std::vector<uint16_t> count_of(257, 0);
    for (size_t i = 0; i < rules.size(); i++) {
        std::string& f = folded[i];
        for (char c : rules[i].text)
            f.push_back(char(fold(c)));
        // Picks the least common byte, the first one on a tie. In "dragon" that is 'g' (83), at
        // offset 3.
        size_t best = 0;
        for (size_t k = 1; k < f.size(); k++) {
            if (commonness((unsigned char)f[k]) < commonness((unsigned char)f[best]))
                best = k;
        }
        anchor_offset[i] = uint16_t(best);
        count_of[(unsigned char)f[best]]++;
    }
    // Running totals turn the counts into ranges: the rules anchored at b lie in anchored from
    // anchored_from[b] up to, not including, anchored_from[b + 1]. For "dragon", "gate" and "orc"
    // the anchors are g, g and c, so c has the range 0 to 1, g has 1 to 3, and anchored becomes
    // {2, 0, 1}.
    anchored_from[0] = 0;
    for (int b = 0; b < 256; b++)
        anchored_from[b + 1] = uint16_t(anchored_from[b] + count_of[size_t(b)]);
    anchored.assign(rules.size(), 0);
    // The next free slot of each byte's range; a copy, because anchored_from must keep the range
    // starts.
    std::vector<uint16_t> fill(anchored_from, anchored_from + 256);
    memset(is_anchor, 0, sizeof is_anchor);
    memset(low_nibbles, 0, sizeof low_nibbles);
    memset(high_nibbles, 0, sizeof high_nibbles);
    // Entries 8 to 15 stay zero, so a byte from 0x80 on can never hit.
    for (int h = 0; h < 8; h++)
        high_nibbles[h] = uint8_t(1u << h);
    for (size_t i = 0; i < rules.size(); i++) {
        unsigned char a = (unsigned char)folded[i][anchor_offset[i]];
        anchored[fill[a]++] = uint16_t(i);
        // Every byte that folds to the anchor: both cases, and TAB for a space.
        for (int c = 0; c < 256; c++) {
            if (FOLD.to[c] != a)
                continue;
            is_anchor[c] = 1;
            // One bit per high nibble: 'G' (0x47) sets bit 4 of entry 7 and 'g' (0x67) bit 6 of
            // the same entry. Below 0x80 the high nibble is at most 7, so eight bits suffice.
            if (c < 0x80)
                low_nibbles[c & 15] = uint8_t(low_nibbles[c & 15] | (1u << (c >> 4)));
        }
    }
}

// ---------------------------------------------------------------------------
// Matching

int voro_highlights::compare_at(const voro_highlight_rule& rule, const char* text, size_t length,
                                size_t start) const {
    // The index comes from the rule's address, so the reference must be to an element of rules,
    // not to a copy.
    const std::string& f = folded[size_t(&rule - rules.data())];
    if (start + f.size() > length)
        return 0;
    for (size_t k = 0; k < f.size(); k++) {
        if (fold(text[start + k]) != (unsigned char)f[k])
            return 0;
    }
    if (!rule.whole_words)
        return 1;
    // An end of the line counts as a word boundary. The underscore is a word byte, so whole-word
    // "orc" does not match in "orc_chief".
    size_t stop = start + f.size();
    return (start == 0 || !word_byte(text[start - 1])) && (stop == length || !word_byte(text[stop]));
}

void voro_highlights::try_anchor(const char* text, size_t length, size_t at,
                                 voro_highlight_scan& state) const {
    unsigned char a = fold(text[at]);
    // Rules sharing an anchor are tried in list order. Matches are therefore reported by anchor
    // position and then by rule, not strictly by start.
    for (int j = anchored_from[a]; j < anchored_from[a + 1] && state.found < state.max; j++) {
        int r = anchored[size_t(j)];
        size_t offset = anchor_offset[size_t(r)];
        // The rule would have to begin before the line does.
        if (at < offset)
            continue;
        size_t start = at - offset;
        // Clearing waits for the first candidate, so a line without one does not pay for it.
        if (!state.touched) {
            memset(state.next_free, 0, sizeof(uint32_t) * rules.size());
            state.touched = 1;
        }
        // Keeps one rule's matches apart: "aa" in "aaaa" matches at 0, is refused at 1 and matches
        // again at 2. Different rules may overlap.
        if (start < state.next_free[r])
            continue;
        const voro_highlight_rule& rule = rules[size_t(r)];
        if (!compare_at(rule, text, length, start))
            continue;
        uint32_t len = uint32_t(rule.text.size());
        state.out[state.found++] = voro_highlight_match{r, uint32_t(start), len};
        // A whole-line rule is done with this line.
        state.next_free[r] = rule.whole_line ? UINT32_MAX : uint32_t(start) + len;
    }
}

#ifdef TOVIC_HIGHLIGHT_VECTOR
namespace {

// Bit k set when byte k of the 16 is an anchor: each byte's low nibble
// picks the high nibbles that anchor with it, its high nibble picks its
// own bit (none from 0x80 on).
__attribute__((target("ssse3"))) unsigned anchors_in16(const char* p, __m128i low_table,
                                                     __m128i high_table) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i lo = _mm_and_si128(v, nibble);
    // The shift works on 16-bit lanes and drags in bits of the neighbouring byte; the mask removes
    // them.
    __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
    __m128i hit = _mm_and_si128(_mm_shuffle_epi8(low_table, lo), _mm_shuffle_epi8(high_table, hi));
    // The comparison marks the bytes that are no anchor, so the mask is inverted and cut to its 16
    // bits.
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(hit, _mm_setzero_si128()))) & 0xFFFFu;
}

const bool HAS_SSSE3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));

}  // namespace
#endif

void voro_highlights::scan(const char* text, size_t length, voro_highlight_scan& state) const {
    size_t i = 0;
#ifdef TOVIC_HIGHLIGHT_VECTOR
    if (HAS_SSSE3 && length >= 16) {
        // The aligned load needs the tables' alignas(16); text has no such alignment and is loaded
        // unaligned.
        __m128i lt = _mm_load_si128(reinterpret_cast<const __m128i*>(low_nibbles));
        __m128i ht = _mm_load_si128(reinterpret_cast<const __m128i*>(high_nibbles));
        for (; i + 16 <= length; i += 16) {
            for (unsigned m = anchors_in16(text + i, lt, ht); m; m &= m - 1)
                try_anchor(text, length, i + size_t(__builtin_ctz(m)), state);
        }
        // With length 20 the loop stops at i = 16; bytes 4 to 19 are loaded and the mask is
        // shifted right by 12, so bit 0 stands for byte 16. Looking at a byte twice could report a
        // match twice. The length of at least 16 keeps the load from starting before text.
        if (i < length) {
            // The last 16 bytes again, without those already looked at.
            unsigned m = anchors_in16(text + length - 16, lt, ht) >> (16 - (length - i));
            for (; m; m &= m - 1)
                try_anchor(text, length, i + size_t(__builtin_ctz(m)), state);
        }
        return;
    }
#endif
    // Short lines, and processors without SSSE3, take the table byte by byte with the same result.
    for (; i < length; i++) {
        if (is_anchor[(unsigned char)text[i]])
            try_anchor(text, length, i, state);
    }
}

int voro_highlights::match(const char* text, size_t length, voro_highlight_match* out,
                           int max) const {
    if (rules.empty() || !text || !out || max <= 0)
        return 0;
    voro_highlight_scan state;
    state.out = out;
    state.max = max;
    state.found = 0;
    state.touched = 0;
    scan(text, length, state);
    return state.found;
}

// ---------------------------------------------------------------------------
// Text and colours from outside

std::string voro_highlights::clean_text(const char* text, size_t length) {
    std::string out;
    if (!text)
        return out;
    // The limit counts the bytes kept, before the ends are trimmed, so the result may be shorter
    // than TEXT_MAX.
    for (size_t i = 0; i < length && out.size() < voro_highlight_rule::TEXT_MAX; i++) {
        unsigned char c = (unsigned char)voro_scrollback::look_alike((unsigned char)text[i]);
        if (c == '\t')
            c = ' ';
        if (c >= 32 && c < 127)
            out.push_back(char(c));
    }
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

int voro_highlights::parse_colour(const char* text, uint32_t* rgb) {
    if (!text || !rgb)
        return 0;
    const char* hex = text[0] == '#' ? text + 1 : text;
    // Six characters may still be a name: "yellow" fails at its first letter and goes on to the
    // names. *rgb is written on success alone.
    if (strlen(hex) == 6) {
        uint32_t v = 0;
        int ok = 1;
        for (int k = 0; k < 6 && ok; k++) {
            int d = hex_digit(hex[k]);
            ok = d >= 0;
            v = (v << 4) | uint32_t(d < 0 ? 0 : d);
        }
        if (ok) {
            *rgb = v;
            return 1;
        }
    }
    for (const auto& n : NAMED) {
        if (strcasecmp(n.name, text) == 0 || (strcasecmp(text, "gray") == 0 && !strcmp(n.name, "grey"))) {
            *rgb = n.rgb;
            return 1;
        }
    }
    return 0;
}

std::string voro_highlights::colour_name(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    for (const auto& n : NAMED) {
        if (n.rgb == rgb)
            return n.name;
    }
    // Room for '#', six digits and the terminator; the mask above guarantees that six digits are
    // enough.
    char buf[8];
    snprintf(buf, sizeof buf, "#%06x", unsigned(rgb));
    return buf;
}

int voro_highlights::named_colour_count() { return NAMED_COUNT; }

const char* voro_highlights::named_colour(int i, uint32_t* rgb) {
    // Callers may pass an index past the end, such as a "custom" entry, and test for null.
    if (i < 0 || i >= NAMED_COUNT)
        return nullptr;
    if (rgb)
        *rgb = NAMED[i].rgb;
    return NAMED[i].name;
}
