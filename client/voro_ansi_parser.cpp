#include "voro_ansi_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "voro_color.h"

namespace {

const int ESC = 27;

// First palette index of a colour code's three shades, or -1 for a code
// that selects no colour.
int palette_base(int code) {
    // Codes 0x30..0x37, then code 0.
    static const int8_t bases[9] = {-1, 3, 9, 6, 15, 18, 12, 0, 21};
    unsigned k = code == 0 ? 8u : unsigned(code) - 0x30u;
    return k < 9u ? bases[k] : -1;
}

// What an 'm' value does to the attributes and the colour code (-1: leaves
// it alone). Attributes replace each other; a colour code keeps them.
struct sgr_effect {
    int8_t attributes;
    int8_t code;
};

constexpr sgr_effect sgr_effect_of(int value) {
    switch (value) {
    case 0:
    case 0x22: return {voro_ansi_parser::ATTR_NONE, 0};
    case 0x01: return {voro_ansi_parser::ATTR_BOLD, -1};
    case 0x02: return {voro_ansi_parser::ATTR_DIM, -1};
    case 0x05: return {voro_ansi_parser::ATTR_BLINK, -1};
    case 0x07: return {voro_ansi_parser::ATTR_REVERSE, -1};
    default:
        return value >= 0x31 && value <= 0x37 ? sgr_effect{-1, int8_t(value)} : sgr_effect{-1, -1};
    }
}

// Every value that does something is below this.
const int SGR_VALUES = 0x40;

struct sgr_table_t {
    sgr_effect effect[SGR_VALUES];
    constexpr sgr_table_t() : effect() {
        for (int v = 0; v < SGR_VALUES; v++)
            effect[v] = sgr_effect_of(v);
    }
};

constexpr sgr_table_t SGR_TABLE;

// Length of the run of bytes 32..126 at p, at most n: sixteen at a time
// where the processor allows.
int printable_run(const unsigned char* p, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Signed: bytes from 0x80 on count as below the space too.
        __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
        int mask = _mm_movemask_epi8(outside);
        if (mask)
            return i + __builtin_ctz(unsigned(mask));
    }
#endif
    while (i < n && unsigned(p[i]) - 32u < 95u)
        i++;
    return i;
}

// Hexadecimal accumulation of a parameter: the digits "31" give 0x31.
inline int csi_digit(int value, unsigned char digit) {
    return value < voro_ansi_parser::CSI_VALUE_MAX / 16 ? value * 16 + (digit - '0')
                                                        : voro_ansi_parser::CSI_VALUE_MAX;
}

int shade_offset(int attributes) {
    if (attributes == voro_ansi_parser::ATTR_BOLD)
        return 2;
    if (attributes == voro_ansi_parser::ATTR_DIM)
        return 0;
    return 1;
}

}  // namespace

voro_ansi_parser::voro_ansi_parser()
    : parse_state(STATE_TEXT),
      in_csi(0),
      csi_value(0),
      attributes(ATTR_NONE),
      applied_attributes(-1),
      color_code(0),
      applied_color_code(-1) {}

void voro_ansi_parser::flush_piece(char* piece, int* count) {
    if (*count == 0)
        return;
    ansi_text(piece, size_t(*count), 0);
    *count = 0;
}

void voro_ansi_parser::parse(const char* data, int length) {
    if (!data || length <= 0)
        return;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    char piece[PIECE_MAX];
    int count = 0;
    int i = 0;
    while (i < length) {
        if (parse_state != STATE_TEXT) {
            i = escape_bytes(bytes, i, length);
            continue;
        }
        // The common case: a run of printable bytes, shown as they are.
        int n = printable_run(bytes + i, std::min(PIECE_MAX - count, length - i));
        if (count == 0 && write_run_in_place(data, length, &i, n))
            continue;
        memcpy(piece + count, data + i, size_t(n));
        count += n;
        i += n;
        if (count == PIECE_MAX)
            flush_piece(piece, &count);
        else if (i < length)
            text_state_byte(bytes[i++], piece, &count);
    }
    flush_piece(piece, &count);
}

// A run of n plain bytes at *i with nothing collected before it: when the
// piece would end right after it anyway (full, at a newline, an ESC or the
// end of the data) it is written straight from the data, without a copy,
// and the newline or ESC after it is taken too.
int voro_ansi_parser::write_run_in_place(const char* data, int length, int* i, int n) {
    int end = *i + n;
    if (n == PIECE_MAX || end == length) {
        ansi_text(data + *i, size_t(n), PRINTABLE);
        *i = end;
        return 1;
    }
    if (data[end] == '\n') {
        ansi_text(data + *i, size_t(n) + 1, PRINTABLE);
        *i = end + 1;
        process_ansi_color();
        return 1;
    }
    if (data[end] == ESC) {
        if (n)
            ansi_text(data + *i, size_t(n), PRINTABLE);
        start_escape();
        *i = escape_bytes(reinterpret_cast<const unsigned char*>(data), end + 1, length);
        return 1;
    }
    return 0;
}

void voro_ansi_parser::start_escape() {
    parse_state = STATE_ESCAPE;
    in_csi = 0;
    csi_value = 0;
}

// The bytes of escape sequences from i, as far as the data goes: the digits
// of a parameter in one go, and an ESC right after a sequence (nothing is
// collected then) starts the next. Returns where the text resumes.
int voro_ansi_parser::escape_bytes(const unsigned char* bytes, int i, int length) {
    while (i < length) {
        if (parse_state == STATE_TEXT) {
            if (bytes[i] != ESC)
                break;
            start_escape();
            i++;
            continue;
        }
        if (in_csi) {
            int value = csi_value;
            while (i < length && unsigned(bytes[i]) - '0' < 10u)
                value = csi_digit(value, bytes[i++]);
            csi_value = value;
            if (i == length)
                break;
        }
        escape_state_byte(bytes[i++]);
    }
    return i;
}

// A byte in the text state other than 32..126.
void voro_ansi_parser::text_state_byte(unsigned char c, char* piece, int* count) {
    if (c == ESC) {
        flush_piece(piece, count);
        start_escape();
    } else if (c == '\n') {
        piece[(*count)++] = '\n';
        flush_piece(piece, count);
        process_ansi_color();
    } else if (c == '\t' || c >= 128 || (c >= 28 && c < 32)) {
        piece[(*count)++] = c >= 128 ? '.' : char(c);
        if (*count == PIECE_MAX)
            flush_piece(piece, count);
    }
    // 0-8, 11-26 (CR among them) and 127 are dropped.
}

void voro_ansi_parser::escape_state_byte(unsigned char c) {
    if (!in_csi) {
        if (c == '[') {
            in_csi = 1;
        } else {
            parse_state = STATE_TEXT;
            process_ansi_code(char(c));
        }
    } else if (c >= '0' && c <= '9') {
        csi_value = csi_digit(csi_value, c);
    } else {
        parse_state = STATE_TEXT;
        process_ansi_code(csi_value, char(c));
    }
}

void voro_ansi_parser::process_ansi_code(int value, char final_byte) {
    if (final_byte != 'm')
        return;
    // A table instead of a switch: servers mix these at random, and a
    // jump that cannot be predicted costs more than the look-up.
    const sgr_effect e = unsigned(value) < SGR_VALUES ? SGR_TABLE.effect[value] : sgr_effect{-1, -1};
    if (e.attributes >= 0)
        attributes = e.attributes;
    if (e.code >= 0)
        color_code = e.code;
    process_ansi_color();
}

void voro_ansi_parser::process_ansi_code(char c) {
    if (c != 'c')
        return;
    reset_colors();
    ansi_reset();
}

void voro_ansi_parser::process_ansi_color() {
    // Only a valid code is ever applied, so an unchanged one needs no check.
    if (attributes == applied_attributes && color_code == applied_color_code)
        return;
    int base = palette_base(color_code);
    if (base < 0)
        return;
    ansi_color(ansi_palette[base + shade_offset(attributes)], color_code, attributes);
    applied_attributes = attributes;
    applied_color_code = color_code;
}

void voro_ansi_parser::set_color(int a, int b) {
    process_ansi_code(a, 'm');
    process_ansi_code(b, 'm');
}

void voro_ansi_parser::reset_colors() {
    attributes = ATTR_NONE;
    color_code = 0x33;
    process_ansi_color();
    // White is applied even when it was the current colour.
    color_code = 0x37;
    process_ansi_color();
}

void voro_ansi_parser::resync_colors() {
    applied_attributes = -1;
    process_ansi_color();
}
