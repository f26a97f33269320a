/*
 * Small helpers for C strings, line input, pixel borders, ISO-8859-1 conversion and the clipboard.
 * The word functions share one idea of where a word ends, so commands can be matched and split
 * without copying them. The string functions hand out malloc memory held in slots, which are
 * replaced or freed through a pointer to the slot. The clipboard functions work on the toolkit's
 * one global clipboard object, so each chooses the selection before opening it, and closes it
 * again after a successful open.
 */
#include "util.h"

#include <cstdlib>
#include <cstring>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>

namespace {

// Words end at space, tab, newline or the end of the string.
inline bool ends_word(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n'; }
// Unlike ends_word this excludes the NUL, so loops that skip blanks stop at the end of the string.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Folds ASCII letters only; accented ISO-8859-1 letters must match exactly.
inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

const int WORD_COMPARE_MAX = 400;

}  // namespace

// Compares the first word of str with the start of word, ignoring case, and returns the number of
// characters matched. With min_len 2, "nor x" against "north" gives 3, while "n" gives 0.
int is_abbrev(const char* str, const char* word, int min_len) {
    if (!str || !word)
        return 0;
    int n = 0;
    while (!ends_word(str[n])) {
        if (n >= WORD_COMPARE_MAX - 1)
            return 0;
        if (fold(str[n]) != fold(word[n]) || word[n] == 0)
            return 0;
        n++;
    }
    // An empty word never matches, even when min_len is 0.
    if (n == 0 || n < min_len)
        return 0;
    return n;
}

// Returns 1 for equal words and 0 otherwise, the reverse of strcmp. Text after the first word is
// ignored, and two empty words are equal.
int wordcmp(const char* a, const char* b) {
    if (!a || !b)
        return 0;
    // Up to WORD_COMPARE_MAX characters are compared; the word must then
    // end at the same place in both (a longer word gives 0).
    for (int i = 0; i <= WORD_COMPARE_MAX; i++) {
        bool end_a = ends_word(a[i]);
        bool end_b = ends_word(b[i]);
        if (end_a || end_b)
            return end_a && end_b;
        if (i == WORD_COMPARE_MAX || fold(a[i]) != fold(b[i]))
            return 0;
    }
    return 0;
}

// Skips leading blanks, one word and the blanks after it: "  say hello" gives "hello". The result
// points into str, so it lives only as long as str does; null means no further word.
char* next_arg(const char* str) {
    if (!str)
        return nullptr;
    while (is_blank(*str))
        str++;
    while (*str && !is_blank(*str))
        str++;
    while (is_blank(*str))
        str++;
    return *str ? const_cast<char*>(str) : nullptr;
}

// size counts the terminating NUL, so at most size - 1 characters are copied. Returns the number
// copied.
int safe_strcpy(char* dst, const char* src, int size) {
    if (!dst || size < 1)
        return 0;
    if (!src || size < 2) {
        dst[0] = 0;
        return 0;
    }
    int n = 0;
    while (n < size - 1 && src[n]) {
        dst[n] = src[n];
        n++;
    }
    dst[n] = 0;
    return n;
}

char* copy_string(const char* str) {
    size_t n = strlen(str);
    char* copy = static_cast<char*>(malloc(n + 1));
    memcpy(copy, str, n + 1);
    return copy;
}

// Always allocates len + 1 bytes, even for a shorter or null src; calloc's zeros supply the
// terminator.
char* copy_string(const char* src, int len) {
    if (len < 0)
        len = 0;
    char* copy = static_cast<char*>(calloc(size_t(len) + 1, 1));
    if (src) {
        for (int i = 0; i < len && src[i]; i++)
            copy[i] = src[i];
    }
    return copy;
}

// The old string is freed before the copy is made, so str must not point into it. A null str
// stores an empty string, not null.
const char* replace_string(const char** slot, const char* str) {
    free_string(slot);
    *slot = copy_string(str ? str : "");
    return *slot;
}

// The slot must hold memory from malloc or calloc. Setting it to null makes a second call
// harmless.
void free_string(const char** slot) {
    if (slot && *slot) {
        free(const_cast<char*>(*slot));
        *slot = nullptr;
    }
}

int tag_number(const char* text, const char** end) {
    int value = -1;
    if (*text >= '0' && *text <= '9') {
        value = 0;
        // Digits past the limit are still consumed, so end lands after the whole number: "1234567"
        // yields 123456.
        for (; *text >= '0' && *text <= '9'; text++)
            value = value > 100000 ? value : value * 10 + (*text - '0');
    }
    if (end)
        *end = text;
    return value;
}

int is_int(const char* str, int* value) {
    if (!str)
        return 0;
    bool number = (str[0] >= '0' && str[0] <= '9') || str[0] == '+' ||
                  (str[0] == '-' && str[1] >= '0' && str[1] <= '9');
    if (!number)
        return 0;
    if (value)
        *value = atoi(str);
    return 1;
}

// Returns the line's length plus one, so an empty line (1) differs from the end of the file (0). A
// NUL ends a line just as a newline does, and a last line without a newline is still delivered.
int fget_line(FILE* f, char* buf, int len) {
    int c = fgetc(f);
    if (c == EOF)
        return 0;
    int n = 0;
    while (c != EOF && c != '\n' && c != 0) {
        if (n >= len - 1) {
            // The character read after a full buffer is dropped.
            if (len >= 1)
                buf[len > 0 ? len - 1 : 0] = 0;
            return len < 2 ? 1 : len;
        }
        buf[n++] = char(c);
        c = fgetc(f);
    }
    if (len >= 1)
        buf[n] = 0;
    return n + 1;
}

// --- border helpers of the pixel canvas ---

#include <cmath>

#include "voro_bitmap.h"

void draw_thin_border(voro_bitmap& bmp, const voro_color& c, int width, int height) {
    bmp.DrawLine(0, 1, 0, height - 1, c);
    bmp.DrawLine(1, 0, width - 1, 0, c);
    bmp.DrawLine(width - 1, 1, width - 1, height - 1, c);
    bmp.DrawLine(1, height - 1, width - 1, height - 1, c);
    // Corners come last because the lines above have end points on some of them.
    bmp.DrawPixel(0, 0, voro_BLACK);
    bmp.DrawPixel(width - 1, 0, voro_BLACK);
    bmp.DrawPixel(0, height - 1, voro_BLACK);
    bmp.DrawPixel(width - 1, height - 1, voro_BLACK);
}

void draw_strong_border(voro_bitmap& bmp, int width, int height, int sides, const voro_color* c) {
    const voro_color bright = c ? *c : voro_WHITE;
    const voro_color dark = c ? *c : voro_GREY;
    // sides is a bit mask: 9 draws left and top.
    if (sides & 8) {
        bmp.DrawLine(0, 0, 0, height, bright);
        bmp.DrawLine(1, 0, 1, height, dark);
    }
    if (sides & 2) {
        bmp.DrawLine(width - 1, 0, width - 1, height, bright);
        bmp.DrawLine(width - 2, 0, width - 2, height, bright);
    }
    if (sides & 1)
        bmp.DrawLine(0, 0, width, 0, bright);
    if (sides & 4)
        bmp.DrawLine(0, height - 1, width, height - 1, bright);
}

int calc_angle(int x, int y) {
    if (x == 0 && y == 0)
        return 0;
    // The 0.001 keeps the divisor from being zero when x is 0. The absolute value gives an angle
    // within one quadrant, and the signs then place it: (-1, -1) gives 45, then -135, and finally
    // 225.
    double t = atan(fabs(double(y) / (double(x) + 0.001)));
    int a = int(t * 360.0 / 6.2832);
    if (x >= 0 && y < 0)
        a = -a;
    else if (x < 0 && y < 0)
        a = a - 180;
    else if (x < 0 && y >= 0)
        a = 180 - a;
    while (a < 0)
        a += 360;
    while (a > 360)
        a -= 360;
    return a;
}

// ---------------------------------------------------------------------------
// ISO-8859-1

namespace {

// What the server gets for a character the character set does not have.
const char UNREPRESENTABLE = '?';

inline char latin1_byte(wxUniChar c) {
    return c.GetValue() < 256 ? char(c.GetValue()) : UNREPRESENTABLE;
}

}  // namespace

wxString from_latin1(const char* bytes, int length) {
    if (!bytes)
        return wxString();
    size_t n = length < 0 ? strlen(bytes) : size_t(length);
    // ISO-8859-1 maps byte b to the character b: no byte is ever refused.
    return wxString(bytes, wxConvISO8859_1, n);
}

int to_latin1(const wxString& text, char* out, int size) {
    if (!out || size < 1)
        return 0;
    int n = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end() && n < size - 1; ++it)
        out[n++] = latin1_byte(*it);
    out[n] = 0;
    return n;
}

void append_latin1(Buffer& out, const wxString& text) {
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        // Stops early, since the full Buffer would ignore every further character.
        if (out.length() >= Buffer::CAPACITY - 1)
            break;
        out.append(latin1_byte(*it));
    }
}

// ---------------------------------------------------------------------------
// Clipboard

namespace {

// Where the platform has a primary selection, a copy goes there as well.
#if defined(__WXGTK__) || defined(__WXX11__)
const int CLIPBOARD_TARGETS = 2;
#else
const int CLIPBOARD_TARGETS = 1;
#endif

}  // namespace

int set_clipboard_data(wxString& text) {
    wxLogNull no_log;
    int done = 0;
    for (int target = 0; target < CLIPBOARD_TARGETS; target++) {
        // The first pass writes the clipboard, the second the primary selection. A target that
        // cannot be opened is skipped, and one success is enough for a result of 1.
        wxTheClipboard->UsePrimarySelection(target == 1);
        if (!wxTheClipboard->Open())
            continue;
        // The clipboard takes ownership of the data object, so each target needs a new one.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
        done = 1;
    }
    // The selection choice persists in the shared object, so it is set back to the clipboard.
    wxTheClipboard->UsePrimarySelection(false);
    return done;
}

int sanitize_clipboard_data() {
    wxString text;
    // This call opens and closes the clipboard itself, so it must finish before the Open below.
    if (!get_clipboard_data(text))
        return 0;
    // The buffer may point into the string's own cache: keep the string alive.
    wxScopedCharBuffer bytes = text.utf8_str();
    // strlen: the copy ends at the first NUL.
    wxString plain = wxString::FromUTF8(bytes.data(), strlen(bytes.data()));
    wxLogNull no_log;
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return 0;
    wxTheClipboard->SetData(new wxTextDataObject(plain));
    wxTheClipboard->Close();
    return 1;
}

int get_clipboard_data(wxString& text) {
    wxLogNull no_log;
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return 0;
    int done = 0;
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_TEXT) && wxTheClipboard->GetData(data)) {
        text = data.GetText();
        done = 1;
    }
    wxTheClipboard->Close();
    return done;
}
