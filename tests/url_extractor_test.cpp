#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "url_extractor.h"

namespace {

struct Extracted {
    int result;
    std::string url;
    int first;
    int last;
};

// The text lives in a heap block of exactly its size, so that the sanitizer
// catches any read past its terminator.
Extracted extract(const std::string& text, int position) {
    std::vector<char> exact(text.c_str(), text.c_str() + text.size() + 1);
    Buffer url;
    Extracted out{0, "", -7, -7};
    out.result = extract_url(url, exact.data(), position, &out.first, &out.last);
    out.url = url.c_str();
    return out;
}

struct UrlCase {
    const char* text;
    const char* click;  // the click lands on the first character of this
    const char* url;    // null: no address
};

const UrlCase URL_CASES[] = {
    // Schemes, and trimming of sentence punctuation.
    {"See http://example.com/page.", "http", "http://example.com/page"},
    {"See http://example.com/page.", "page", "http://example.com/page"},
    {"See http://example.com/page.", "com", "http://example.com/page"},
    {"See http://example.com/page.", "/page", "http://example.com/page"},
    {"See http://example.com/page.", ".", "http://example.com/page"},
    {"See http://example.com/page.", "//", "http://example.com/page"},
    {"secure https://example.net/a?b=1&c=2, ok", "net", "https://example.net/a?b=1&c=2"},
    {"get ftp://files.example.org/x.zip?", "files", "ftp://files.example.org/x.zip"},
    {"odd http://example.com/?", "com", "http://example.com/"},
    {"See http://example.com/page.", "See", nullptr},
    // A header ends the leftward search; upper case is no header.
    {"xhttp://example.com", "example", "http://example.com"},
    {"...http://example.com...", "example", "http://example.com"},
    {"HTTP://example.com", "example", nullptr},
    // www. needs no ending test and keeps no scheme.
    {"Visit www.example.org, then", "example", "www.example.org"},
    {"Visit www.example.org, then", "www", "www.example.org"},
    {"...www.x", ".", "www.x"},
    // Bare host names need a 2-4 letter lower-case ending, then end or '/'.
    {"go to example.com/x now", "example", "example.com/x"},
    {"go to example.com/x now", "x", "example.com/x"},
    {"example.co", "co", "example.co"},
    {"example.info", "info", "example.info"},
    {"a.comb/", "a", "a.comb/"},
    {"mud.example.co.uk/", "mud", "mud.example.co.uk/"},
    {"example.COM/x", "example", nullptr},
    {"example.Com", "example", nullptr},
    {"example.museum", "example", nullptr},
    {"example.c", "example", nullptr},
    {"example.com5", "example", nullptr},
    {"1.2.3.4", "1", nullptr},
    {"example.com.", "example", "example.com"},
    // Colons must start a number.
    {"example.org/page:8", "example", "example.org/page:8"},
    {"example.org/page:x", "example", nullptr},
    {"example.org/page:", "example", nullptr},
    {"http://example.org:8/x:y", "example", "http://example.org:8/x:y"},
    // '@' only in addresses with a scheme.
    {"mail user@example.com now", "user", nullptr},
    {"mail user@example.com now", "example", nullptr},
    {"mail http://user@example.com now", "user", "http://user@example.com"},
    // Quotes, parentheses, angle brackets and blanks are never part of it.
    {"say \"http://a.com/\" now", "\"", nullptr},
    {"say \"http://a.com/\" now", "a.com", "http://a.com/"},
    {"(see http://a.org/x)", "a.org", "http://a.org/x"},
    {"(see http://a.org/x)", "(", nullptr},
    {"(see http://a.org/x)", ")", nullptr},
    {"<http://a.org>", "a.org", "http://a.org"},
    {"'www.a.org'", "a.org", "www.a.org"},
    {"a.com b.com", " ", nullptr},
    {"a.com\tb.com", "b", "b.com"},
    {"star*a.com", "a.com", "a.com"},
    {"wow!a.com", "a.com", "a.com"},
    // No dot, no address.
    {"http://localhost/", "local", nullptr},
    {"www", "www", nullptr},
    {"hello", "ell", nullptr},
    // Only punctuation left after trimming.
    {"...", ".", nullptr},
    {"?.,", ",", nullptr},
    // Bytes outside printable ASCII end the run.
    {"caf\xc3\xa9.com", "com", nullptr},
    {"caf\xc3\xa9.com", "\xa9", nullptr},
    {"x\x01www.a.com", "www", "www.a.com"},
};

}  // namespace

TEST(ExtractUrl, Table) {
    for (const UrlCase& c : URL_CASES) {
        std::string text = c.text;
        int position = int(text.find(c.click));
        SCOPED_TRACE(::testing::Message() << "'" << c.text << "' at " << position);
        ASSERT_NE(size_t(position), std::string::npos);

        Extracted got = extract(text, position);
        if (!c.url) {
            EXPECT_EQ(got.result, 0);
            EXPECT_EQ(got.first, -7);
            EXPECT_EQ(got.last, -7);
            continue;
        }
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.url, c.url);
        int first = int(text.find(c.url));
        EXPECT_EQ(got.first, first);
        EXPECT_EQ(got.last, first + int(strlen(c.url)) - 1);
    }
}

TEST(ExtractUrl, PositionOutOfRange) {
    const std::string text = "http://example.com";
    for (int position : {-1, -100, INT_MIN, int(text.size()), int(text.size()) + 5, INT_MAX}) {
        SCOPED_TRACE(position);
        Extracted got = extract(text, position);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.url, "");
        EXPECT_EQ(got.first, -7);
    }
    EXPECT_EQ(extract("", 0).result, 0);
}

TEST(ExtractUrl, NullTextAndNullIndices) {
    Buffer url;
    int first = -7, last = -7;
    EXPECT_EQ(extract_url(url, nullptr, 0, &first, &last), 0);
    EXPECT_EQ(first, -7);
    EXPECT_EQ(extract_url(url, "www.a.com", 2, nullptr, nullptr), 1);
    EXPECT_STREQ(url.c_str(), "www.a.com");
}

TEST(ExtractUrl, FullRowOfAllowedCharacters) {
    // Every allowed character, repeated to the longest row a display joins.
    std::string allowed;
    for (int c = 0x21; c <= 0x7E; c++) {
        if (!strchr("\"'`!()*<>", c))
            allowed += char(c);
    }
    std::string text = "http://";
    while (text.size() < 7999)
        text += allowed;
    text.resize(7999);

    for (int position : {0, 3999, 7998}) {
        SCOPED_TRACE(position);
        Extracted got = extract(text, position);
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.url.size(), 7999u);
        EXPECT_EQ(got.first, 0);
        EXPECT_EQ(got.last, 7998);
    }
}

TEST(ExtractUrl, LongerRunIsCutByTheBuffer) {
    std::string text = "www." + std::string(8996, 'a');
    Extracted got = extract(text, 5000);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.url, text.substr(0, 7999));
    EXPECT_EQ(got.first, 0);
    EXPECT_EQ(got.last, 8999);

    // The dot beyond the cut is not part of what was taken.
    std::string no_dot_kept = std::string(8996, 'a') + ".com";
    EXPECT_EQ(extract(no_dot_kept, 10).result, 0);
}
