// A toolkit font that keeps one pre-rendered glyph canvas per printable
// ASCII character; panels draw and measure text from the glyphs only.
#ifndef TOVIC_VORO_FONT_H
#define TOVIC_VORO_FONT_H

#include <cstdint>
#include <vector>

#include <wx/font.h>

#include "voro_bitmap.h"

// What text drawing needs of one glyph, taken from its canvas at rebuild:
// the coverage (the canvas's green channel) as bytes, and the box that holds
// every non-zero coverage value so that blank rows, columns and glyphs are
// skipped.
struct voro_glyph_cover {
    int width = 0;
    int height = 0;
    int ink_left = 0;  // ink box, half-open; empty when ink_left >= ink_right
    int ink_top = 0;
    int ink_right = 0;
    int ink_bottom = 0;
    std::vector<uint8_t> coverage;  // width * height, row by row

    bool has_ink() const { return ink_left < ink_right; }
    void take(const voro_bitmap& glyph);
};

class voro_font : public wxFont {
public:
    static constexpr int GLYPH_SLOTS = 128;
    // Glyphs are rendered at most at this size: larger sizes would need
    // hundreds of megabytes of glyph canvases.
    static constexpr int MAX_POINT_SIZE = 256;

    voro_font(int pointSize, wxFontFamily family, int style, wxFontWeight weight,
              bool underlined, const wxString& face, wxFontEncoding encoding);
    ~voro_font() override;
    voro_font(const voro_font&) = delete;
    voro_font& operator=(const voro_font&) = delete;

    void rebuild_font_glyphs();
    void SetPointSize(int size) override;
    // SetPointSize, unless the font already has that size.
    void change_point_size(int size);
    int GetPointSize() const override { return wxFont::GetPointSize(); }
    // Takes over f's face, style, underline, weight and size; rebuilds the
    // glyphs once, and not at all when the font would stay the same.
    void bulk_change_font(const wxFont& f);

    int GetCharacterSize(int code, int* width, int* height);
    void GetTextSize(const char* text, int* width, int* height);

    // The glyph of slot (code & 0x7F), or null for an empty slot.
    const voro_bitmap* glyph(unsigned char code) const { return glyphs[code & 0x7F]; }
    // Advance width of (code & 0x7F); 0 for an empty slot.
    int advance(unsigned char code) const { return widths[code & 0x7F]; }
    // Coverage and ink box of (code & 0x7F); width 0 for an empty slot.
    const voro_glyph_cover& cover(unsigned char code) const { return covers[code & 0x7F]; }
    // How many times the glyphs were rendered (font changes re-measure by it).
    int rebuild_count() const { return rebuilds; }
    // Names the current glyphs: no two rebuilds of any fonts share one.
    unsigned long glyph_generation() const { return generation; }

private:
    voro_bitmap* glyphs[GLYPH_SLOTS];
    int widths[GLYPH_SLOTS];
    voro_glyph_cover covers[GLYPH_SLOTS];
    int rebuilds = 0;
    unsigned long generation = 0;
};

// The three fonts of the whole run: the text font at global_font_size
// points and the small and large button fonts.
extern int global_font_size;
extern voro_font* global_font;
extern voro_font* global_button_small_font;
extern voro_font* global_button_large_font;

// Creates the three fonts (start-up step 3).
void create_global_fonts();

#endif
