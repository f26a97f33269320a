// String and file helpers, the fixed-capacity Buffer, and the border helpers
// of the pixel canvas.
#ifndef TOVIC_UTIL_H
#define TOVIC_UTIL_H

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Fixed-capacity text buffer. Appends truncate silently at the capacity:
// callers build paths, titles and commands in it without checking lengths.
// Every write is bounded by the constant CAPACITY, never by the `size`
// field, so no stored value can steer a write outside `buf`.
struct Buffer {
    static constexpr int CAPACITY = 8000;

    char buf[CAPACITY];
    int size;  // always CAPACITY
    int len;

    Buffer() : size(CAPACITY), len(0) { buf[0] = 0; }

    void clear() {
        len = 0;
        buf[0] = 0;
    }

    // Copies up to and including the NUL; once len reaches the capacity the
    // copy stops, the last byte becomes NUL and further appends add nothing.
    void append(const char* text) {
        if (!text)
            return;
        while (len < CAPACITY) {
            char c = *text++;
            buf[len] = c;
            if (!c)
                return;
            len++;
        }
        buf[CAPACITY - 1] = 0;
    }

    void append(char c) {
        if (len < CAPACITY - 1) {
            buf[len++] = c;
            buf[len] = 0;
        }
    }

    // Appends at most n characters of text (fewer at a NUL), cut to the
    // room that is left.
    void append(const char* text, int n) {
        if (!text)
            return;
        int room = CAPACITY - 1 - len;
        int take = n < room ? n : room;
        if (take > 0) {
            const void* nul = memchr(text, 0, size_t(take));
            if (nul)
                take = int(static_cast<const char*>(nul) - text);
            memcpy(buf + len, text, size_t(take));
            len += take;
        }
        if (len < CAPACITY)
            buf[len] = 0;
    }

    // Takes the text up to (not including) its first newline.
    void copy_line(const char* text) {
        len = 0;
        if (text) {
            while (len < CAPACITY - 1 && text[len] && text[len] != '\n') {
                buf[len] = text[len];
                len++;
            }
        }
        buf[len] = 0;
    }

    // Lets a reader store its text straight into the buffer: write(buf,
    // CAPACITY) fills it, and the length follows what was written.
    template <class Writer>
    void fill(Writer write) {
        buf[0] = 0;
        write(buf, CAPACITY);
        buf[CAPACITY - 1] = 0;
        len = int(strlen(buf));
    }

    const char* c_str() const { return buf; }
    // Number of characters actually held (len may equal the capacity after
    // a cut).
    int length() const { return len < CAPACITY ? len : CAPACITY - 1; }
    bool empty() const { return buf[0] == 0; }
};

// --- narrowing to int ---
// v limited to the int range: a sum of coordinates that left it stops at
// the nearer end instead of wrapping.
inline int saturate_to_int(long long v) {
    return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : int(v));
}
// A byte count or offset as an int, capped at INT_MAX.
inline int count_to_int(uint64_t v) { return v > uint64_t(INT_MAX) ? INT_MAX : int(v); }

int is_abbrev(const char* str, const char* word, int min_len);
int wordcmp(const char* a, const char* b);
char* next_arg(const char* str);
int safe_strcpy(char* dst, const char* src, int size);
char* copy_string(const char* str);
char* copy_string(const char* src, int len);
const char* replace_string(const char** slot, const char* str);
void free_string(const char** slot);
int is_int(const char* str, int* value);
// The number that ends a tag's name ("b12", "bf3"): decimal digits at text,
// held once past 100000 so no length of digits overflows; -1 when text does
// not start with a digit. *end, when given, is where the digits stop.
int tag_number(const char* text, const char** end = nullptr);
int fget_line(FILE* f, char* buf, int len);

// --- border helpers of the pixel canvas ---
class voro_bitmap;
class voro_color;

// One-pixel frame around the width x height area at (0, 0), corners black.
void draw_thin_border(voro_bitmap& bmp, const voro_color& c, int width, int height);
// Sides (1 top, 2 right, 4 bottom, 8 left) of a frame two columns wide at
// the left and right; c null: white and grey.
void draw_strong_border(voro_bitmap& bmp, int width, int height, int sides, const voro_color* c);
// Direction of (x, y) in whole degrees, 0..360.
int calc_angle(int x, int y);

// --- the client's 8-bit character set ---
// Everything exchanged with the server and stored in files is ISO-8859-1,
// one byte per character; these are the only crossings between such bytes
// and the toolkit's strings.
class wxString;

// The text of length bytes (-1: up to the NUL), each byte one character.
wxString from_latin1(const char* bytes, int length = -1);
// The text's bytes: a character below 256 as its byte, any other as '?'.
// At most size - 1 bytes and a NUL are written; returns the byte count.
int to_latin1(const wxString& text, char* out, int size);
// The same, appended to a Buffer (cut at its capacity).
void append_latin1(Buffer& out, const wxString& text);

// --- clipboard helpers ---
// The output's selection goes to the clipboard and, on X, also to the
// primary selection (as in a terminal, so a middle click pastes it too);
// reading and cleaning work on the clipboard, which is what Ctrl+V pastes.
// Toolkit logging is off while they run: a busy clipboard shows no dialog.

// Puts text on the clipboard as plain text; 0 when it cannot be opened.
int set_clipboard_data(wxString& text);
// Replaces the clipboard's text by a plain copy cut at its first NUL, so a
// paste carries no formatting; a clipboard without text stays unchanged.
int sanitize_clipboard_data();
// Reads plain text; 1 when text was available, else 0 (text unchanged).
int get_clipboard_data(wxString& text);

#endif
