// String and file helpers, the fixed-capacity Buffer, and the border helpers
// of the pixel canvas.
#ifndef TOVIC_UTIL_H
#define TOVIC_UTIL_H

#include <cstdio>

// Fixed-capacity text buffer. Appends truncate silently at the capacity:
// callers build paths, titles and commands in it without checking lengths.
struct Buffer {
    static const int CAPACITY = 8000;

    char buf[CAPACITY];
    int size;
    int len;

    Buffer() : size(CAPACITY), len(0) { buf[0] = 0; }

    void clear() {
        len = 0;
        buf[0] = 0;
    }

    // Copies up to and including the NUL; once len reaches size the copy
    // stops, the last byte becomes NUL and further appends add nothing.
    void append(const char* text) {
        if (!text)
            return;
        while (len < size) {
            char c = *text++;
            buf[len] = c;
            if (!c)
                return;
            len++;
        }
        buf[size - 1] = 0;
    }

    void append(char c) {
        if (len < size - 1) {
            buf[len++] = c;
            buf[len] = 0;
        }
    }

    // Takes the text up to (not including) its first newline.
    void copy_line(const char* text) {
        len = 0;
        if (text) {
            while (len < size - 1 && text[len] && text[len] != '\n') {
                buf[len] = text[len];
                len++;
            }
        }
        buf[len] = 0;
    }

    const char* c_str() const { return buf; }
    // Number of characters actually held (len may equal size after a cut).
    int length() const { return len < size ? len : size - 1; }
    bool empty() const { return buf[0] == 0; }
};

int is_abbrev(const char* str, const char* word, int min_len);
int wordcmp(const char* a, const char* b);
char* next_arg(const char* str);
int safe_strcpy(char* dst, const char* src, int size);
char* copy_string(const char* str);
char* copy_string(const char* src, int len);
const char* replace_string(const char** slot, const char* str);
void free_string(const char** slot);
int is_int(const char* str, int* value);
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

// --- clipboard helpers ---
// The output's selection goes to the clipboard and, on X, also to the
// primary selection (as in a terminal, so a middle click pastes it too);
// reading and cleaning work on the clipboard, which is what Ctrl+V pastes.
// Toolkit logging is off while they run: a busy clipboard shows no dialog.
class wxString;

// Puts text on the clipboard as plain text; 0 when it cannot be opened.
int set_clipboard_data(wxString& text);
// Replaces the clipboard's text by a plain copy cut at its first NUL, so a
// paste carries no formatting; a clipboard without text stays unchanged.
int sanitize_clipboard_data();
// Reads plain text; 1 when text was available, else 0 (text unchanged).
int get_clipboard_data(wxString& text);

#endif
