// The highlight matcher over any rules and any line: the input's first
// part is rule texts (one per line, a leading flag byte choosing whole
// words and whole line), the rest after a NUL is the line. Every reported
// match must be the rule's text there, within the line, and no rule's
// matches may overlap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "voro_highlights.h"

namespace {

char fold(char c) {
    if (c == '\t')
        return ' ';
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* nul = static_cast<const char*>(memchr(text, 0, size));
    size_t rules_size = nul ? size_t(nul - text) : size;
    voro_highlights rules;
    for (size_t at = 0; at < rules_size;) {
        const char* end = static_cast<const char*>(memchr(text + at, '\n', rules_size - at));
        size_t stop = end ? size_t(end - text) : rules_size;
        if (stop > at) {
            voro_highlight_rule r;
            unsigned flags = (unsigned char)text[at];
            r.whole_words = flags & 1;
            r.whole_line = (flags >> 1) & 1;
            r.text.assign(text + at + 1, stop - at - 1);
            rules.add(r);
        }
        at = stop + 1;
    }
    if (rules.count() > voro_highlights::RULES_MAX)
        abort();
    const char* line = nul ? nul + 1 : text + size;
    size_t length = nul ? size - rules_size - 1 : 0;
    // The line in a buffer of its own size, so that a read past it is seen.
    std::vector<char> copy(line, line + length);
    voro_highlight_match found[voro_highlights::LINE_MATCHES_MAX];
    int n = rules.match(copy.data(), copy.size(), found, voro_highlights::LINE_MATCHES_MAX);
    if (n < 0 || n > voro_highlights::LINE_MATCHES_MAX)
        abort();
    std::vector<uint64_t> next_free(size_t(rules.count()), 0);
    std::vector<int> per_rule(size_t(rules.count()), 0);
    for (int i = 0; i < n; i++) {
        const voro_highlight_match& m = found[i];
        if (m.rule < 0 || m.rule >= rules.count())
            abort();
        const voro_highlight_rule& r = rules.rule(m.rule);
        if (m.length != r.text.size() || uint64_t(m.start) + m.length > length)
            abort();
        for (size_t k = 0; k < m.length; k++) {
            if (fold(copy[m.start + k]) != fold(r.text[k]))
                abort();
        }
        if (m.start < next_free[size_t(m.rule)])
            abort();
        next_free[size_t(m.rule)] = uint64_t(m.start) + m.length;
        if (r.whole_line && ++per_rule[size_t(m.rule)] > 1)
            abort();
    }
    return 0;
}
