// A realistic server stream for the benchmarks: 80-column coloured lines
// with three or four colour changes each, prompts, and now and then a tag.
#ifndef TOVIC_BENCH_STREAM_SAMPLE_H
#define TOVIC_BENCH_STREAM_SAMPLE_H

#include <cstring>
#include <string>

// The fixed seed makes the stream the same on every call, so runs compare; a shorter stream is the
// beginning of a longer one.
inline std::string make_server_stream(int lines) {
    static const char* const words[] = {"the", "guard", "looks", "at", "you", "and",
                                        "nods;", "a", "cold", "wind", "blows", "from",
                                        "north", "gate", "market", "square"};
    static const char* const colours[] = {"\x1b[0m", "\x1b[1m\x1b[31m", "\x1b[32m",
                                          "\x1b[1m\x1b[33m", "\x1b[36m", "\x1b[2m\x1b[37m"};
    std::string out;
    out.reserve(static_cast<size_t>(lines) * 110);
    unsigned seed = 7;
    for (int i = 0; i < lines; i++) {
        int column = 0;
        // Colours change at the first word starting at or past columns 20, 40 and 60; the loop
        // ends before 80 is used.
        int change_at = 20;
        while (column < 80) {
            if (column >= change_at) {
                seed = seed * 1103515245u + 12345u;
                // The high bits choose, since the low bits of such a generator repeat quickly.
                out += colours[(seed >> 16) % 6];
                change_at += 20;
            }
            seed = seed * 1103515245u + 12345u;
            const char* w = words[(seed >> 16) % 16];
            std::string word(w);
            if (word.back() == ';')
                word += ";";  // a literal ';' is sent doubled
            out += word;
            out += ' ';
            // Counts the word as displayed: "nods;" adds 6 with its space, though its semicolon is
            // sent twice.
            column += static_cast<int>(strlen(w)) + 1;
        }
        out += "\x1b[0m\n";
        // The prompt has no newline, so the next line continues its row.
        if (i % 20 == 19)
            out += "\x1b[1m\x1b[32m<100hp 80m 90mv>\x1b[0m ";
        if (i % 50 == 49)
            out += ";shp;100 100 80 80 90 90;ehp;";
    }
    return out;
}

#endif
