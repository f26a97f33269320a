// A character's highlight rules and the matcher that finds them in a line
// of server text, apart from any window. Matching runs for every completed
// line, so the common line (no rule in it) costs one pass of a byte
// classifier over its text; only bytes that anchor a rule are looked at
// further.
#ifndef TOVIC_VORO_HIGHLIGHTS_H
#define TOVIC_VORO_HIGHLIGHTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct voro_highlight_rule {
    // Bytes of a rule's text kept; a longer text is cut.
    static constexpr size_t TEXT_MAX = 200;
    // Bytes of a sound name kept.
    static constexpr size_t SOUND_MAX = 100;

    std::string text;         // printable ASCII, never empty in a list
    uint32_t foreground = 0xFFFF40;  // the named yellow
    uint32_t background = 0;  // used when has_background
    int has_background = 0;
    int whole_words = 0;      // the text must not touch a letter or digit
    int whole_line = 0;       // colour the line, not only the match
    int notify = 0;           // a desktop notification when in the background
    std::string sound;        // a client sound or a sound-pack name; empty: none

    bool operator==(const voro_highlight_rule& o) const;
};

struct voro_highlight_scan;

// A match in a line: the rule (its index in the list) and the bytes.
struct voro_highlight_match {
    int rule;
    uint32_t start;
    uint32_t length;
};

class voro_highlights {
public:
    // Rules kept in one list; the rest of a longer list is dropped.
    static constexpr int RULES_MAX = 200;
    // Matches reported for one line; later ones are not coloured.
    static constexpr int LINE_MATCHES_MAX = 64;

    voro_highlights();

    // --- the list ---
    int count() const { return int(rules.size()); }
    int empty() const { return rules.empty(); }
    const voro_highlight_rule& rule(int i) const { return rules[size_t(i)]; }
    // The rule's text is cleaned first (see clean_text). A rule with the
    // same text (ignoring case) is replaced in its place; else the rule is
    // added at the end. Returns its index, or -1 when its text is empty
    // after cleaning or the list is full.
    int add(const voro_highlight_rule& rule);
    // Replaces rule i (same cleaning); -1 when the text is empty, or i
    // does not exist, or another rule has that text.
    int replace(int i, const voro_highlight_rule& rule);
    // 1 when a rule with this text (ignoring case) was removed.
    int remove(const std::string& text);
    void remove_at(int i);
    void clear();
    // Index of the rule with this text (ignoring case), else -1.
    int find(const std::string& text) const;
    bool operator==(const voro_highlights& o) const { return rules == o.rules; }

    // --- matching ---
    // The matches in text, at most max, each rule's matches not
    // overlapping each other; a whole-line rule reports its first match
    // only. Case is ignored and TAB matches a space.
    int match(const char* text, size_t length, voro_highlight_match* out, int max) const;

    // --- text and colours from outside ---
    // Printable ASCII only: a byte above 0x7F becomes its look-alike, TAB
    // a space, other control bytes go; spaces at either end go; cut at
    // TEXT_MAX.
    static std::string clean_text(const char* text, size_t length);
    // "#rrggbb", "rrggbb" or a colour name (red, green, ...); 0 when it is
    // none of them.
    static int parse_colour(const char* text, uint32_t* rgb);
    // The name of a named colour, else "#rrggbb".
    static std::string colour_name(uint32_t rgb);
    // The named colours, for a dialog's choices: name and value.
    static int named_colour_count();
    static const char* named_colour(int i, uint32_t* rgb);

private:
    void compile();
    int compare_at(const voro_highlight_rule& rule, const char* text, size_t length,
                   size_t start) const;
    void scan(const char* text, size_t length, struct voro_highlight_scan& state) const;
    void try_anchor(const char* text, size_t length, size_t at, struct voro_highlight_scan& state) const;

    std::vector<voro_highlight_rule> rules;
    // Compiled: each rule's text folded to lower case and the offset of its
    // rarest byte (its anchor); the rules anchored at each folded byte, as
    // ranges of `anchored`.
    std::vector<std::string> folded;
    std::vector<uint16_t> anchor_offset;
    std::vector<uint16_t> anchored;
    uint16_t anchored_from[257];
    // The anchor bytes in both cases, as a 256-entry table and as the two
    // nibble tables of the vector classifier.
    uint8_t is_anchor[256];
    alignas(16) uint8_t low_nibbles[16];
    alignas(16) uint8_t high_nibbles[16];
};

#endif
