#include "url_extractor.h"

#include <cstring>

namespace {

int is_allowed_url_char(char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    // The terminating null falls below 0x21, which is what stops find_end at the end of the text.
    if (c < 0x21 || c > 0x7E)
        return 0;
    return strchr("\"'`!()*<>", c) ? 0 : 1;
}

int is_url_header(const char* s) {
    return strncmp(s, "http://", 7) == 0 || strncmp(s, "https://", 8) == 0 ||
           strncmp(s, "ftp://", 6) == 0;
}

// Punctuation that ends a sentence rather than an address.
inline bool is_trim_char(char c) { return c == '.' || c == ',' || c == '?'; }
inline bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Moves left over allowed characters, but never past the start of a header.
int find_start(const char* text, int position) {
    int s = position;
    while (!is_url_header(text + s) && s > 0 && is_allowed_url_char(text[s - 1]))
        s--;
    return s;
}

int find_end(const char* text, int position) {
    int e = position;
    while (is_allowed_url_char(text[e + 1]))
        e++;
    return e;
}

int has_at_sign(const char* text, int from, int to) {
    for (int i = from; i < to; i++) {
        if (text[i] == '@')
            return 1;
    }
    return 0;
}

// Every ':' must start a port number.
int colons_are_ports(const char* url) {
    for (const char* p = strchr(url, ':'); p; p = strchr(p + 1, ':')) {
        if (p[1] < '0' || p[1] > '9')
            return 0;
    }
    return 1;
}

// Some '.' followed by a 2 to 4 letter lower-case ending, then the end or '/'.
int has_top_level_domain(const char* url) {
    for (const char* p = strchr(url, '.'); p; p = strchr(p + 1, '.')) {
        int n = 0;
        while (is_lower(p[1 + n]))
            n++;
        // In example.com/x the three letters of com are followed by '/', which passes.
        if (n >= 2 && n <= 4 && (p[1 + n] == 0 || p[1 + n] == '/'))
            return 1;
    }
    return 0;
}

}  // namespace

int extract_url(Buffer& url, const char* text, int position, int* first, int* last) {
    // Refuses a position at or past the terminator; strnlen looks no further than that position.
    if (!text || position < 0 || strnlen(text, size_t(position) + 1) <= size_t(position))
        return 0;
    if (!is_allowed_url_char(text[position]))
        return 0;

    int s = find_start(text, position);
    int e = find_end(text, position);

    while (s < e && is_trim_char(text[s]))
        s++;
    // If the candidate is punctuation throughout, s has already met e and there is nothing to trim
    // from the right.
    if (!is_trim_char(text[s])) {
        while (s < e && is_trim_char(text[e]))
            e--;
    }

    bool header = is_url_header(text + s);
    // A bare name@host is a mail address; after a header the '@' is accepted.
    if (!header && s < e && has_at_sign(text, s, e))
        return 0;
    if (e < s)
        return 0;

    int dots = 0;
    for (int i = s; i <= e; i++) {
        if (url.length() + 1 >= url.size)
            break;
        url.append(text[i]);
        if (text[i] == '.')
            dots++;
    }
    if (dots == 0)
        return 0;

    const char* u = url.c_str();
    if (!is_url_header(u) && strncmp(u, "www.", 4) != 0) {
        if (!u[0] || !colons_are_ports(u) || !has_top_level_domain(u))
            return 0;
    }
    if (first)
        *first = s;
    if (last)
        *last = e;
    return 1;
}
