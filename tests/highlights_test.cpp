// Highlight rules and their matcher: tables of rules over lines (case, word
// edges, TAB, overlapping and whole-line rules, lines of every length
// around the vector width), the list's cleaning and caps, colours from
// text, and random lines against a plain search.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "voro_highlights.h"

namespace {

voro_highlight_rule rule(const std::string& text, int whole_words = 0, int whole_line = 0) {
    voro_highlight_rule r;
    r.text = text;
    r.whole_words = whole_words;
    r.whole_line = whole_line;
    return r;
}

// "rule@start" for every match, in the order reported.
std::string matches(const voro_highlights& h, const std::string& line) {
    voro_highlight_match m[voro_highlights::LINE_MATCHES_MAX];
    int n = h.match(line.data(), line.size(), m, voro_highlights::LINE_MATCHES_MAX);
    std::string out;
    for (int i = 0; i < n; i++) {
        if (!out.empty())
            out += " ";
        out += h.rule(m[i].rule).text + "@" + std::to_string(m[i].start);
        EXPECT_EQ(m[i].length, h.rule(m[i].rule).text.size());
    }
    return out;
}

TEST(Highlights, MatchesRulesInALine) {
    struct row {
        std::vector<voro_highlight_rule> rules;
        std::string line;
        std::string expected;
    } rows[] = {
        {{rule("Gandalf")}, "Gandalf tells you: hi", "Gandalf@0"},
        {{rule("gandalf")}, "GANDALF shouts", "gandalf@0"},
        {{rule("Gandalf")}, "gandal f", ""},
        {{rule("tells you")}, "Bob tellsyou", ""},
        {{rule("tells you")}, "Bob tells\tyou x", "tells you@4"},
        // Word edges: letters, digits and '_' join a word, punctuation does not.
        {{rule("bob", 1)}, "bobby bob, bob_ (bob)", "bob@6 bob@17"},
        {{rule("bob", 1)}, "bob", "bob@0"},
        {{rule("bob", 1)}, "2bob bob2", ""},
        // One rule's matches do not overlap; different rules may.
        {{rule("aa")}, "aaaaa", "aa@0 aa@2"},
        {{rule("abc"), rule("bcd")}, "abcd", "abc@0 bcd@1"},
        // A whole-line rule reports its first match only.
        {{rule("orc", 0, 1)}, "orc orc orc", "orc@0"},
        {{rule("x")}, "", ""},
        {{rule("end")}, "the end", "end@4"},
        {{rule("the")}, "the end", "the@0"},
        {{rule("!!")}, "hey!!!", "!!@3"},
    };
    for (const row& r : rows) {
        voro_highlights h;
        for (const voro_highlight_rule& x : r.rules)
            ASSERT_GE(h.add(x), 0) << x.text;
        EXPECT_EQ(matches(h, r.line), r.expected) << "line: " << r.line;
    }
}

// The vector classifier looks at 16 bytes at a time and at the last 16
// again: a match must be found at every place in lines of every length.
TEST(Highlights, FindsAMatchAtEveryPlaceOfEveryLength) {
    voro_highlights h;
    h.add(rule("Qz"));
    for (size_t length = 2; length <= 70; length++) {
        for (size_t at = 0; at + 2 <= length; at++) {
            std::string line(length, 'e');
            line[at] = 'q';
            line[at + 1] = 'Z';
            ASSERT_EQ(matches(h, line), "Qz@" + std::to_string(at)) << length << " " << at;
        }
    }
}

// Random rules and lines against a plain search that folds case.
TEST(Highlights, AgreesWithAPlainSearch) {
    std::mt19937 rng(7);
    const std::string letters = "abAB \t.-eE";
    auto random_text = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; i++)
            s.push_back(letters[rng() % letters.size()]);
        return s;
    };
    auto fold = [](char c) {
        if (c == '\t')
            return ' ';
        return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    };
    for (int round = 0; round < 300; round++) {
        voro_highlights h;
        int rules = 1 + int(rng() % 4);
        for (int i = 0; i < rules; i++)
            h.add(rule(random_text(1 + rng() % 3)));
        std::string line = random_text(rng() % 60);
        std::vector<std::vector<int>> expected(size_t(h.count()));
        for (int r = 0; r < h.count(); r++) {
            const std::string& t = h.rule(r).text;
            for (size_t s = 0; s + t.size() <= line.size();) {
                size_t k = 0;
                while (k < t.size() && fold(line[s + k]) == fold(t[k]))
                    k++;
                if (k == t.size()) {
                    expected[size_t(r)].push_back(int(s));
                    s += t.size();
                } else {
                    s++;
                }
            }
        }
        voro_highlight_match m[voro_highlights::LINE_MATCHES_MAX];
        int n = h.match(line.data(), line.size(), m, voro_highlights::LINE_MATCHES_MAX);
        std::vector<std::vector<int>> got(size_t(h.count()));
        for (int i = 0; i < n; i++)
            got[size_t(m[i].rule)].push_back(int(m[i].start));
        for (auto& g : got)
            std::sort(g.begin(), g.end());
        if (n < voro_highlights::LINE_MATCHES_MAX) {
            ASSERT_EQ(got, expected) << "line '" << line << "'";
        }
    }
}

TEST(Highlights, ReportsNoMoreMatchesThanAsked) {
    voro_highlights h;
    h.add(rule("a"));
    std::string line(1000, 'a');
    voro_highlight_match m[3];
    EXPECT_EQ(h.match(line.data(), line.size(), m, 3), 3);
    EXPECT_EQ(h.match(line.data(), line.size(), m, 0), 0);
    EXPECT_EQ(h.match(nullptr, 5, m, 3), 0);
}

TEST(Highlights, CleansTextsAndKeepsOneRulePerText) {
    struct row {
        std::string in, out;
    } rows[] = {
        {"  Bob  ", "Bob"},
        {"a\x01\x1b[1mb", "a[1mb"},
        {"tab\there", "tab here"},
        {"\t \r\n", ""},
        {"", ""},
        {std::string(8000, 'x'), std::string(voro_highlight_rule::TEXT_MAX, 'x')},
    };
    for (const row& r : rows)
        EXPECT_EQ(voro_highlights::clean_text(r.in.data(), r.in.size()), r.out) << r.in;

    voro_highlights h;
    EXPECT_EQ(h.add(rule("  ")), -1);
    EXPECT_EQ(h.add(rule("Bob")), 0);
    voro_highlight_rule red = rule("BOB");
    red.foreground = 0xFF0000;
    EXPECT_EQ(h.add(red), 0);  // the same text: replaced in place
    EXPECT_EQ(h.count(), 1);
    EXPECT_EQ(h.rule(0).foreground, 0xFF0000u);
    EXPECT_EQ(h.add(rule("Ann")), 1);
    EXPECT_EQ(h.replace(1, rule("bob")), -1);  // another rule has that text
    EXPECT_EQ(h.replace(1, rule("Anna")), 1);
    EXPECT_EQ(h.remove("ANNA"), 1);
    EXPECT_EQ(h.remove("ANNA"), 0);
    EXPECT_EQ(matches(h, "bob and anna"), "BOB@0");
}

TEST(Highlights, KeepsTheListWithinItsCap) {
    voro_highlights h;
    for (int i = 0; i < voro_highlights::RULES_MAX + 50; i++)
        h.add(rule("rule" + std::to_string(i), 1));
    EXPECT_EQ(h.count(), voro_highlights::RULES_MAX);
    // Every kept rule still matches, the last as well as the first.
    EXPECT_EQ(matches(h, "rule0."), "rule0@0");
    std::string last = "rule" + std::to_string(voro_highlights::RULES_MAX - 1);
    EXPECT_EQ(matches(h, "x " + last), last + "@2");
}

TEST(Highlights, ReadsColours) {
    struct row {
        const char* text;
        int ok;
        uint32_t rgb;
    } rows[] = {
        {"#ff8000", 1, 0xFF8000}, {"00FF7f", 1, 0x00FF7F}, {"red", 1, 0xFF4040},
        {"Yellow", 1, 0xFFFF40},  {"gray", 1, 0xA0A0A0},   {"#ff80", 0, 0},
        {"#gg0000", 0, 0},        {"", 0, 0},             {"reddish", 0, 0},
    };
    for (const row& r : rows) {
        uint32_t rgb = 0;
        EXPECT_EQ(voro_highlights::parse_colour(r.text, &rgb), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(rgb, r.rgb) << r.text;
        }
    }
    EXPECT_EQ(voro_highlights::colour_name(0xFF4040), "red");
    EXPECT_EQ(voro_highlights::colour_name(0x123456), "#123456");
}

}  // namespace
