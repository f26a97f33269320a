/*
 * Checks the string buffer, the narrowing conversions, the Latin-1 conversions and the C-string
 * helpers against fixed inputs and results. Many tests loop over a local table and name the
 * current row in the failure message, so that a failing row can be told from its neighbours. The
 * rows carry the contract: a size counts the terminating NUL, and text that does not fit is cut
 * rather than refused. The line-reading tables go through a temporary file and a helper that
 * collects results until the end of file. No test depends on state left by another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "util.h"

// ---- Buffer ----

TEST(Buffer, StartsEmptyWithFullCapacity) {
    Buffer b;
    // The capacity counts the terminating NUL, so 8000 bytes hold at most 7999 characters of text.
    EXPECT_EQ(b.size, 8000);
    EXPECT_EQ(b.len, 0);
    EXPECT_STREQ(b.c_str(), "");
    EXPECT_TRUE(b.empty());
}

TEST(Buffer, AppendsStringsAndCharacters) {
    Buffer b;
    b.append("ab");
    b.append('c');
    b.append("");
    // The cast gives the null a C-string type. A null string adds nothing, just like the empty
    // string before it, so "de" lands right behind "abc" and len ends at 5.
    b.append(static_cast<const char*>(nullptr));
    b.append("de");
    EXPECT_STREQ(b.c_str(), "abcde");
    EXPECT_EQ(b.len, 5);
    b.clear();
    EXPECT_STREQ(b.c_str(), "");
    EXPECT_EQ(b.len, 0);
    // After clear() the next append has to start at the first byte again, not behind the old text.
    b.append("x");
    EXPECT_STREQ(b.c_str(), "x");
}

TEST(Buffer, AppendTruncatesAtCapacity) {
    struct Case {
        int first;   // characters appended as one string
        int second;  // then as a second string
        // `kept` is the number of characters really stored, while `len` below is the raw field,
        // which ends one higher once a string has been cut.
        size_t kept;
        int len;
    };
    const Case cases[] = {
        {9000, 0, 7999, 8000},    // a cut leaves len at the capacity
        {7999, 0, 7999, 7999},    // exactly full: no cut yet
        {7999, 1, 7999, 8000},    // the next string hits the end and is lost
        {7990, 20, 7999, 8000},   // the second string is cut after 9
        {4000, 4000, 7999, 8000},
        {100, 200, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " + " << c.second);
        Buffer b;
        // Row 7990 + 20: the 'a's leave room for nine more characters before the terminator at
        // index 7999, so nine 'b's are stored and len moves to 8000.
        b.append(std::string(c.first, 'a').c_str());
        b.append(std::string(c.second, 'b').c_str());
        EXPECT_EQ(strlen(b.c_str()), c.kept);
        EXPECT_EQ(b.len, c.len);
        // length() gives 7999 even where len stands at 8000, so code that needs the number of
        // characters must ask length() and not read the field.
        EXPECT_EQ(size_t(b.length()), c.kept);
        std::string expected = std::string(c.first, 'a') + std::string(c.second, 'b');
        EXPECT_EQ(std::string(b.c_str()), expected.substr(0, c.kept));
    }
}

TEST(Buffer, AppendAfterFullAddsNothing) {
    Buffer b;
    b.append(std::string(9000, 'x').c_str());
    std::string before = b.c_str();
    // len is already 8000 here. Neither kind of append may move it or touch the text, because a
    // byte written at index 8000 would lie outside the buffer.
    b.append('y');
    b.append("yz");
    b.append('y');
    EXPECT_EQ(std::string(b.c_str()), before);
    EXPECT_EQ(b.len, b.size);

    // Characters alone stop one short of the capacity as well.
    Buffer c;
    // The first 7999 characters are stored and the other 1001 ignored. len stays at 7999, whereas
    // a string that was cut moves it to 8000.
    for (int k = 0; k < 9000; k++)
        c.append('z');
    EXPECT_EQ(strlen(c.c_str()), 7999u);
    EXPECT_EQ(c.len, 7999);
    c.append("more");
    EXPECT_EQ(strlen(c.c_str()), 7999u);
    // Index 7998 holds the last character of a full buffer. Finding 'z' there shows that the
    // string append did not overwrite the tail.
    EXPECT_EQ(c.c_str()[7998], 'z');
}

TEST(Buffer, CopyLineStopsAtNewlineOrCapacity) {
    // Each pair is the source and the line expected from it. Only '\n' ends a line, so a '\r' in
    // front of it stays in the text.
    const std::pair<std::string, std::string> cases[] = {
        {"first\nsecond", "first"},
        {"no newline", "no newline"},
        {"\nafter", ""},
        {"", ""},
        {"cr\r\nlf", "cr\r"},
        {std::string(9000, 'q'), std::string(7999, 'q')},
    };
    for (const auto& c : cases) {
        Buffer b;
        // The old text shows that copy_line replaces the contents instead of adding to them.
        b.append("old text");
        b.copy_line(c.first.c_str());
        EXPECT_EQ(std::string(b.c_str()), c.second);
        // A line cut by copy_line leaves len at the true text length: 9000 characters give 7999,
        // where a plain string append would give 8000.
        EXPECT_EQ(b.len, int(c.second.size()));
    }
    Buffer b;
    b.append("old");
    // A null source empties the buffer; the old text must not survive.
    b.copy_line(nullptr);
    EXPECT_STREQ(b.c_str(), "");
}

TEST(Buffer, LengthFollowsTextFilledByAReader) {
    // A reader writes straight into the buffer (as the XML reader does);
    // the length must describe what it wrote, not what was there before.
    struct Case {
        std::string written;
        int len;
    };
    const Case cases[] = {
        {"Alda", 4},
        {"", 0},
        {std::string(7999, 'r'), 7999},
        {std::string(8000, 'r'), 7999},  // a writer that filled every byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.size());
        Buffer b;
        b.append("stale text that was here before");
        // fill() lends the raw storage and its capacity to the callback, and len has to be worked
        // out afterwards from what the callback left there.
        b.fill([&](char* buf, int capacity) {
            EXPECT_EQ(capacity, Buffer::CAPACITY);
            // The + 1 copies the terminating NUL as well. For 8000 characters that would be 8001
            // bytes, so min() stops at 8000 and no NUL gets written; fill() must then end the text
            // itself, which is why that row expects 7999.
            memcpy(buf, c.written.c_str(), std::min<size_t>(c.written.size() + 1, capacity));
        });
        EXPECT_EQ(b.len, c.len);
        EXPECT_EQ(b.length(), c.len);
        EXPECT_EQ(std::string(b.c_str()), c.written.substr(0, size_t(c.len)));
        // Shows that len is again a valid write position: "Alda" grows from 4 to 5, while a text
        // of 7999 has no room left.
        b.append('!');
        EXPECT_EQ(b.length(), c.len < 7999 ? c.len + 1 : 7999) << "appends continue at the end";
    }
}

TEST(Buffer, AppendOfCountedText) {
    struct Case {
        int held;
        const char* text;
        // An upper limit, not a promise about the text: with 2 characters held, "abcdef" and a
        // limit of 10 give 2 + 6 = 8.
        int n;
        int len;
    };
    const Case cases[] = {
        {0, "abcdef", 3, 3},
        {2, "abcdef", 10, 8},   // stops at the text's end
        {0, "ab\0cd", 5, 2},    // and at a NUL
        {7990, "abcdefghijklmn", 14, 7999},
        {7999, "x", 1, 7999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.held << " + " << c.text);
        Buffer b;
        b.append(std::string(size_t(c.held), 'h').c_str());
        b.append(c.text, c.n);
        // For 7990 + 14 only nine characters fit and len ends at 7999, not at the 8000 that a cut
        // plain string leaves.
        EXPECT_EQ(b.len, c.len);
        EXPECT_EQ(strlen(b.c_str()), size_t(c.len));
    }
    // Here len already stands at 8000 from the cut, a starting point the counted append has to
    // cope with too.
    Buffer full;
    full.append(std::string(9000, 'f').c_str());
    full.append("more", 4);
    EXPECT_EQ(full.length(), 7999);
}

// ---- narrowing ----

TEST(Narrowing, SaturateAndCountStopAtTheIntRange) {
    // The casts come before the + 1 and - 1: in plain int the sum would overflow before the
    // function saw it.
    const std::pair<long long, int> saturated[] = {
        {0, 0}, {-5, -5}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
        {(long long)INT_MAX + 1, INT_MAX}, {(long long)INT_MIN - 1, INT_MIN},
        {LLONG_MAX, INT_MAX}, {LLONG_MIN, INT_MIN},
    };
    for (const auto& c : saturated)
        EXPECT_EQ(saturate_to_int(c.first), c.second) << c.first;
    // These inputs are unsigned, so only the upper end needs a limit: INT_MAX + 1 and UINT64_MAX
    // both come back as INT_MAX.
    const std::pair<uint64_t, int> counts[] = {
        {0, 0}, {7, 7}, {uint64_t(INT_MAX), INT_MAX}, {uint64_t(INT_MAX) + 1, INT_MAX},
        {UINT64_MAX, INT_MAX},
    };
    for (const auto& c : counts)
        EXPECT_EQ(count_to_int(c.first), c.second) << c.first;
}

// ---- ISO-8859-1 ----

TEST(Latin1, BytesAndStringsRoundTrip) {
    // Every byte is one character and comes back unchanged.
    std::string all;
    // Starts at 1 because a NUL would end the C string handed to from_latin1. Byte b therefore
    // sits at index b - 1.
    for (int b = 1; b < 256; b++)
        all.push_back(char(b));
    wxString text = from_latin1(all.c_str());
    ASSERT_EQ(text.length(), 255u);
    // The character code must equal the byte value: index 232 holds byte 0xE9 and has to give 233.
    for (int b = 1; b < 256; b++)
        EXPECT_EQ(int(text[size_t(b - 1)].GetValue()), b);
    // Has room for the 255 characters and the NUL; the returned count leaves the NUL out.
    char out[300];
    EXPECT_EQ(to_latin1(text, out, sizeof out), 255);
    EXPECT_EQ(std::string(out), all);
    EXPECT_EQ(from_latin1("Caf\xe9"), wxString::FromUTF8("Caf\xC3\xA9"));
    EXPECT_EQ(from_latin1("ab\0cd", 5).length(), 5u) << "a given length holds NULs";
    EXPECT_TRUE(from_latin1(nullptr).empty());
}

TEST(Latin1, CharactersOutsideTheSetBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        // The size told to to_latin1, terminator included: a size of 4 keeps "abc" of "abcdef",
        // and a size of 1 leaves only the NUL.
        int size;
        const char* bytes;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", 100, "Caf\xE9"},
        {"\xE2\x82\xAC 5", 100, "? 5"},                  // the euro sign
        {"\xE6\x97\xA5\xE6\x9C\xAC", 100, "??"},        // one '?' per character
        {"\xF0\x9F\x98\x80!", 100, "?!"},                // beyond the 16-bit plane
        {"\xC3\xBF\xC4\x80", 100, "\xFF?"},              // 255 stays, 256 does not
        {"abcdef", 4, "abc"},                              // cut to size - 1
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        char out[100];
        // With no NUL in the array beforehand, the one that ends the result must come from the
        // conversion.
        memset(out, 'x', sizeof out);
        int n = to_latin1(wxString::FromUTF8(c.utf8), out, c.size);
        EXPECT_EQ(std::string(out), c.bytes);
        EXPECT_EQ(n, int(strlen(c.bytes)));
        Buffer b;
        b.append("> ");
        append_latin1(b, wxString::FromUTF8(c.utf8));
        // append_latin1 takes no size, so the rows whose expected bytes were cut to a small size
        // do not apply to it.
        if (c.size == 100) {
            EXPECT_EQ(std::string(b.c_str()), std::string("> ") + c.bytes);
        }
    }
    Buffer full;
    // Each of these characters is one byte in Latin-1, so the buffer takes 7999 of them. The limit
    // applies to the converted bytes, not to a UTF-8 form with two bytes per character.
    append_latin1(full, wxString(wxUniChar(0xE9), 9000));
    EXPECT_EQ(full.length(), 7999);
    EXPECT_EQ(full.c_str()[7998], '\xE9');
}

// ---- words ----

TEST(StringHelpers, IsAbbrev) {
    // The two lengths lie on either side of the longest word is_abbrev accepts: 399 characters
    // match themselves, 400 give 0 although both arguments are the same.
    const std::string long399(399, 'k');
    const std::string long400(400, 'k');
    struct Case {
        const char* str;
        const char* word;
        int min_len;
        // The number of characters matched, not just a flag: "sc all the rest" against "score"
        // gives 2, since the first word ends at the space. An empty word gives 0 even when min_len
        // is 0.
        int expected;
    };
    const Case cases[] = {
        {"sco", "score", 1, 3},
        {"sco", "score", 3, 3},
        {"sco", "score", 4, 0},
        {"scores", "score", 1, 0},
        {"SCo", "sCoRe", 1, 3},
        {"score", "score", 5, 5},
        {"sc all the rest", "score", 2, 2},
        {"sc\tx", "score", 1, 2},
        {"sc\nx", "score", 1, 2},
        {"sx", "score", 1, 0},
        {"", "score", 0, 0},
        {" sco", "score", 0, 0},
        {nullptr, "score", 0, 0},
        {"sco", nullptr, 0, 0},
        {"[", "{", 1, 0},  // only A-Z fold
        {long399.c_str(), long399.c_str(), 1, 399},
        {long400.c_str(), long400.c_str(), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.str ? c.str : "(null)") << " / "
                                          << (c.word ? c.word : "(null)") << " min "
                                          << c.min_len);
        EXPECT_EQ(is_abbrev(c.str, c.word, c.min_len), c.expected);
    }
}

TEST(StringHelpers, Wordcmp) {
    const std::string long399(399, 'w');
    const std::string long401(401, 'w');
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Only the first words are compared, up to a space, tab or newline, and both must end
    // together: "look at me" equals "look", "looking" does not. Leading blanks are not skipped, so
    // " look" begins with an empty word.
    const Case cases[] = {
        {"look", "LOOK", 1},
        {"look at me", "look", 1},
        {"look\tat", "Look\nthere", 1},
        {"look", "looking", 0},
        {"looking", "look", 0},
        {"", "", 1},
        {" look", "look", 0},
        {"", "look", 0},
        {"look", "lock", 0},
        {"@", "`", 0},  // only A-Z fold
        {nullptr, "look", 0},
        {"look", nullptr, 0},
        {long399.c_str(), long399.c_str(), 1},
        {long401.c_str(), long401.c_str(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.a ? c.a : "(null)") << " / "
                                          << (c.b ? c.b : "(null)"));
        EXPECT_EQ(wordcmp(c.a, c.b), c.expected);
    }
}

TEST(StringHelpers, WordcmpOf400CharacterWordsIsEqual) {
    // The comparison covers 400 characters: words of exactly that length
    // still match, one more does not.
    const std::string word400(400, 'w');
    // Differs from word400 in the 400th character alone, so a comparison that stopped at 399 would
    // call them equal.
    const std::string other400 = std::string(399, 'w') + "x";
    const std::string word401(401, 'w');
    EXPECT_EQ(wordcmp(word400.c_str(), word400.c_str()), 1);
    // The word's end is still recognised when a space, not a NUL, follows the 400th character.
    EXPECT_EQ(wordcmp(word400.c_str(), (std::string(400, 'W') + " rest").c_str()), 1);
    EXPECT_EQ(wordcmp(word400.c_str(), other400.c_str()), 0);
    EXPECT_EQ(wordcmp(word400.c_str(), word401.c_str()), 0);
    EXPECT_EQ(wordcmp(word401.c_str(), word400.c_str()), 0);
}

TEST(StringHelpers, NextArg) {
    struct Case {
        const char* str;
        int offset;  // -1: null
    };
    const Case cases[] = {
        {"  say   hello world", 8},
        {"\tsay\n\nhi there", 6},
        {"say hello", 4},
        {"say", -1},
        {"say   ", -1},
        {"   ", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str);
        // The result points into the argument, not to a copy, and so lives only as long as that
        // string. In "  say   hello world" it passes 2 blanks, 3 letters and 3 blanks to reach
        // offset 8.
        char* next = next_arg(c.str);
        // Without a second word the result is null, even when blanks follow the first; it is not a
        // pointer to the empty end.
        if (c.offset < 0)
            EXPECT_EQ(next, nullptr);
        else
            EXPECT_EQ(next, c.str + c.offset);
    }
    EXPECT_EQ(next_arg(nullptr), nullptr);
}

// ---- copies ----

TEST(StringHelpers, SafeStrcpy) {
    struct Case {
        const char* src;
        int size;
        const char* expected;
        // Characters copied, without the NUL. A cut cannot be told from an exact fit by it: with
        // size 4, "abcdef" and "abc" both give 3.
        int result;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc", 3},
        {"abc", 4, "abc", 3},
        {"abc", 10, "abc", 3},
        {"", 10, "", 0},
        {nullptr, 10, "", 0},
        {"abc", 2, "a", 1},
        {"abc", 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.src ? c.src : "(null)") << " size " << c.size);
        char dst[16];
        memset(dst, '#', sizeof dst);
        EXPECT_EQ(safe_strcpy(dst, c.src, c.size), c.result);
        EXPECT_STREQ(dst, c.expected);
        // dst is larger than any size in the table, so each row leaves bytes behind the limit to
        // watch.
        for (size_t k = size_t(c.size); k < sizeof dst; k++)
            EXPECT_EQ(dst[k], '#') << "wrote past size at " << k;
    }
    // A size of 0 has no room even for the terminator, so nothing at all may be written.
    char untouched[4] = {'#', '#', '#', 0};
    EXPECT_EQ(safe_strcpy(untouched, "abc", 0), 0);
    EXPECT_STREQ(untouched, "###");
}

TEST(StringHelpers, CopyStringWhole) {
    const char* original = "some text";
    char* copy = copy_string(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_STREQ(copy, original);
    // The caller owns the copy and releases it with free(), so the helper has to allocate with
    // malloc or one of its relatives, not with new.
    free(copy);

    // An empty source still yields a block of its own that must be freed.
    char* empty = copy_string("");
    EXPECT_STREQ(empty, "");
    free(empty);
}

TEST(StringHelpers, CopyStringOfLength) {
    struct Case {
        const char* src;
        int len;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"abcdef", 6, "abcdef"},
        {"ab", 5, "ab"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {nullptr, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.src ? c.src : "(null)") << " len " << c.len);
        // len sets the size of the copy, not the source: "ab" with 5 is checked for NULs at bytes
        // 2 to 5. A null source or a negative length gives an allocated empty string, not null.
        char* copy = copy_string(c.src, c.len);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, c.expected);
        // Shorter sources are padded with NULs up to len, then terminated.
        for (int k = int(strlen(c.expected)); k <= c.len; k++)
            EXPECT_EQ(copy[k], 0) << "byte " << k;
        free(copy);
    }
}

TEST(StringHelpers, ReplaceAndFreeString) {
    // A slot must be null or hold a copy made by these helpers, because replace_string frees what
    // it finds there.
    const char* slot = nullptr;
    const char* first = replace_string(&slot, "first");
    EXPECT_EQ(first, slot);
    EXPECT_STREQ(slot, "first");

    // The old copy is freed: the leak checker would catch it otherwise.
    const char* second = replace_string(&slot, "second");
    EXPECT_EQ(second, slot);
    EXPECT_STREQ(slot, "second");

    // Replacing with its own text must not read freed memory.
    std::string kept = slot;
    replace_string(&slot, kept.c_str());
    EXPECT_STREQ(slot, "second");

    free_string(&slot);
    EXPECT_EQ(slot, nullptr);
    // The first call left the slot null, so a second one has nothing to free twice. A null address
    // for the slot is accepted as well.
    free_string(&slot);
    EXPECT_EQ(slot, nullptr);
    free_string(nullptr);
}

// ---- numbers ----

TEST(StringHelpers, IsInt) {
    struct Case {
        const char* str;
        int result;
        int value;  // only when result is 1
    };
    // Reading stops at the first character that is no digit, and what came before counts: "-5abc"
    // gives -5. A lone "+" passes as 0 while a lone "-" is refused, and leading blanks are not
    // skipped.
    const Case cases[] = {
        {"42", 1, 42},
        {"-5abc", 1, -5},
        {"+7", 1, 7},
        {"+", 1, 0},
        {"007", 1, 7},
        {"12 34", 1, 12},
        {"-x", 0, 0},
        {"-", 0, 0},
        {" 5", 0, 0},
        {"x1", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str ? c.str : "(null)");
        // No row expects 12345, so finding it afterwards proves that a refused string leaves the
        // target alone.
        int value = 12345;
        EXPECT_EQ(is_int(c.str, &value), c.result);
        EXPECT_EQ(value, c.result ? c.value : 12345);
    }
    // A null target is allowed for callers that only want the yes or no.
    EXPECT_EQ(is_int("9", nullptr), 1);
}

// ---- fget_line ----

namespace {

// The outcome of one fget_line call: its return value and the text it left in the buffer.
struct Line {
    int result;
    std::string text;
};

// Reads lines until the end of file result 0; stops after 20 calls so that a
// fault cannot hang the suite.
std::vector<Line> read_lines(const std::string& content, int len) {
    FILE* f = tmpfile();
    // ASSERT_NE would not compile here, as it returns without a value; hence EXPECT_NE and a
    // separate check.
    EXPECT_NE(f, nullptr);
    if (!f)
        return {};
    // Written with an explicit size so that a NUL inside the content reaches the file.
    fwrite(content.data(), 1, content.size(), f);
    rewind(f);
    std::vector<Line> lines;
    // Filled with '#' so that the text has an end only where fget_line put one.
    std::vector<char> buf(size_t(len > 0 ? len : 1) + 1, '#');
    for (int calls = 0; calls < 20; calls++) {
        int result = fget_line(f, buf.data(), len);
        if (result == 0)
            break;
        lines.push_back({result, std::string(buf.data())});
    }
    fclose(f);
    return lines;
}

// EXPECT_EQ on vectors of Line needs this comparison.
bool operator==(const Line& a, const Line& b) {
    return a.result == b.result && a.text == b.text;
}

// GoogleTest uses this to print the lines of a failed comparison in readable form.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "(" << l.result << ", \"" << l.text << "\")";
}

}  // namespace

TEST(StringHelpers, FgetLine) {
    using L = std::vector<Line>;
    struct Case {
        std::string content;
        int len;
        L expected;
    };
    // The result is the number of characters stored plus one, which keeps a blank line (1) apart
    // from the end of file (0): "first\r" has six characters and gives 7. A newline or a NUL ends
    // a line and is not stored.
    const Case cases[] = {
        {"first\r\nsecond", 100, L{{7, "first\r"}, {7, "second"}}},
        {"a\n\nb\n", 100, L{{2, "a"}, {1, ""}, {2, "b"}}},
        {"", 100, L{}},
        {"\n", 100, L{{1, ""}}},
        {"last", 100, L{{5, "last"}}},
        {std::string("ab\0cd\n", 6), 100, L{{3, "ab"}, {3, "cd"}}},
        // Too long: len - 1 kept, the next character dropped, the rest follows.
        {"abcdefgh\nxy", 4, L{{4, "abc"}, {4, "efg"}, {1, ""}, {3, "xy"}}},
        {"abc\nd", 4, L{{4, "abc"}, {2, "d"}}},
        {"abcd", 4, L{{4, "abc"}}},
        {"x", 1, L{{1, ""}}},
        {"\n", 1, L{{1, ""}}},
        // The dropped character was the last: only the newline is left.
        {"ab\ncd\n", 2, L{{2, "a"}, {1, ""}, {2, "c"}, {1, ""}}},
    };
    // With len 4 the character dropped from "abc\nd" is the newline itself, so "d" follows at
    // once. In "abcdefgh\nxy" it is 'd' and then 'h', and the newline left over reads as a blank
    // line.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << c.content << "' len " << c.len);
        EXPECT_EQ(read_lines(c.content, c.len), c.expected);
    }
}

TEST(StringHelpers, FgetLineLongLine) {
    // The first call stores 7999 characters and drops one, which leaves 10000 - 8000 = 2000 for
    // the second call and its result of 2001.
    std::string content = std::string(10000, 'L') + "\nnext\n";
    std::vector<Line> lines = read_lines(content, 8000);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].result, 8000);
    EXPECT_EQ(lines[0].text, std::string(7999, 'L'));
    EXPECT_EQ(lines[1].result, 2001);
    EXPECT_EQ(lines[1].text, std::string(2000, 'L'));
    EXPECT_EQ(lines[2].text, "next");
}

TEST(StringHelpers, FgetLineWithoutRoomWritesNothing) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fputs("abc\n", f);
    rewind(f);
    char buf[2] = {'#', '#'};
    // The result is 1 and not 0, which would mean the end of the file.
    EXPECT_EQ(fget_line(f, buf, 0), 1);
    EXPECT_EQ(buf[0], '#');
    fclose(f);
}

TEST(Util, TagNumberTable) {
    struct Case {
        const char* text;
        int value;
        int digits;
    } cases[] = {{"12", 12, 2},      {"3t4", 3, 1},   {"", -1, 0},        {"-1", -1, 0},
                 {"x5", -1, 0},      {"0", 0, 1},     {"99999", 99999, 5},
                 {"99999999999999999999", 999999, 20}};
    for (const Case& c : cases) {
        // Text that does not start with a digit, a sign included, gives -1 and leaves `end` at its
        // start. The 20-digit row is capped at 999999, yet `end` passes all the digits, so a
        // caller goes on behind the number and not in its middle.
        const char* end = nullptr;
        EXPECT_EQ(tag_number(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.digits) << c.text;
    }
}
