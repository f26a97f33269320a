/*
 * Renders the characters 32 to 126 once per font change and keeps a canvas, a width and a coverage
 * table for each. Measuring then adds up stored glyph sizes without asking the toolkit.
 * SetPointSize() and bulk_change_font() both end in rebuild_font_glyphs(), which replaces every
 * glyph and gives the set a new generation number. Pointers to glyphs taken earlier are dead after
 * that. The three shared fonts are created at the end of the code.
 */
#include "voro_font.h"

#include <algorithm>
#include <climits>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>


namespace {

// The constructor and all size changes pass through here, so a stored size of 0 becomes 1 and 1000
// becomes 256.
int bounded_point_size(int size) {
    return std::min(std::max(size, 1), voro_font::MAX_POINT_SIZE);
}

// The character in white on black, w x h, as the toolkit renders it.
voro_bitmap* render_glyph(const wxFont& font, const wxString& text, int w, int h) {
    wxBitmap bitmap(w, h, 24);
    {
        // The inner block ends the device context, and with it the selection of the bitmap, before
        // the pixels are read back.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        dc.SetTextBackground(*wxBLACK);
        dc.SetBackgroundMode(wxTRANSPARENT);
        dc.DrawText(text, 0, 0);
    }
    // Colour only: the glyph's alpha stays 0 like that of any new canvas.
    wxImage image = bitmap.ConvertToImage();
    voro_bitmap* glyph = new voro_bitmap(w, h);
    // On failure the caller still gets a canvas, never null, because rebuild_font_glyphs() uses
    // the result unchecked.
    if (!glyph->IsOk() || !image.IsOk() || image.GetWidth() != w || image.GetHeight() != h)
        return glyph;
    const unsigned char* rgb = image.GetData();
    for (int y = 0; y < h; y++) {
        uint32_t* out = glyph->row(y);
        // Packs three bytes into one pixel with red highest: 255, 128, 0 becomes 0xFF8000.
        for (int x = 0; x < w; x++, rgb += 3)
            out[x] = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
    }
    return glyph;
}

}  // namespace

void voro_glyph_cover::take(const voro_bitmap& glyph) {
    width = glyph.GetWidth();
    height = glyph.GetHeight();
    coverage.assign(size_t(width) * height, 0);
    // The box starts inside out, so the first inked pixel sets all four sides. An unusable canvas
    // returns with it like that, which has_ink() reads as empty.
    ink_left = width;
    ink_top = height;
    ink_right = 0;
    ink_bottom = 0;
    if (!glyph.IsOk())
        return;
    for (int y = 0; y < height; y++) {
        const uint32_t* row = glyph.row(y);
        for (int x = 0; x < width; x++) {
            uint8_t k = uint8_t(voro_bitmap::green_of(row[x]));
            coverage[size_t(y) * width + x] = k;
            if (!k)
                continue;
            ink_left = std::min(ink_left, x);
            // Right and bottom are one past the ink: pixels in columns 2 to 5 give 2 and 6.
            ink_right = std::max(ink_right, x + 1);
            ink_top = std::min(ink_top, y);
            ink_bottom = std::max(ink_bottom, y + 1);
        }
    }
    // A glyph without ink, such as the space, never moved the sides; zeros give it a plain empty
    // box.
    if (ink_left >= ink_right) {
        ink_left = ink_top = ink_right = ink_bottom = 0;
    }
}

voro_font::voro_font(int pointSize, wxFontFamily family, int style, wxFontWeight weight,
                     bool underlined, const wxString& face, wxFontEncoding encoding)
    : wxFont(bounded_point_size(pointSize), family, wxFontStyle(style), weight, underlined, face,
             encoding) {
    // The slots must be null before the first rebuild, which deletes whatever each one held. Those
    // outside 32 to 126 stay null for good.
    for (int i = 0; i < GLYPH_SLOTS; i++) {
        glyphs[i] = nullptr;
        widths[i] = 0;
    }
    rebuild_font_glyphs();
}

voro_font::~voro_font() {
    for (voro_bitmap*& g : glyphs) {
        delete g;
        g = nullptr;
    }
}

void voro_font::rebuild_font_glyphs() {
    wxBitmap scratch(16, 16, 24);
    wxMemoryDC measure(scratch);
    measure.SetFont(*this);
    for (int c = 32; c <= 126; c++) {
        wxString text(wxUniChar(c), 1);
        wxCoord w = 0, h = 0;
        measure.GetTextExtent(text, &w, &h);
        // At least one pixel each way, since a bitmap cannot have a zero side.
        voro_bitmap* glyph = render_glyph(*this, text, std::max(w, 1), std::max(h, 1));
        voro_bitmap* old = glyphs[c];
        glyphs[c] = glyph;
        delete old;
        widths[c] = glyph->GetWidth();
        covers[c].take(*glyph);
    }
    measure.SelectObject(wxNullBitmap);
    rebuilds++;
    // Shared by all fonts and counted up before use, so 0 never names a rendered set; `rebuilds`
    // counts this font alone.
    static unsigned long generations = 0;
    generation = ++generations;
}

void voro_font::SetPointSize(int size) {
    wxFont::SetPointSize(bounded_point_size(size));
    rebuild_font_glyphs();
}

void voro_font::change_point_size(int size) {
    // Compares with the bounded size: asking a font at 256 for 300 changes nothing.
    if (GetPointSize() != bounded_point_size(size))
        SetPointSize(size);
}

void voro_font::bulk_change_font(const wxFont& f) {
    if (!f.IsOk())
        return;
    // Composed on a copy first: a font that would come out the same keeps
    // its glyphs (every login applies the character's fonts again).
    wxFont next(*this);
    // The toolkit drops the whole font when it does not know a face name
    // (e.g. a stored font missing on this system): keep the current face.
    // Looking a face up asks the system's font list: only for a new face.
    if (f.GetFaceName() != next.GetFaceName()) {
        wxFont before(next);
        if (!next.SetFaceName(f.GetFaceName()))
            next = before;
    }
    next.SetStyle(f.GetStyle());
    next.SetUnderlined(f.GetUnderlined());
    next.SetWeight(f.GetWeight());
    next.SetPointSize(bounded_point_size(f.GetPointSize()));
    if (next.GetNativeFontInfoDesc() == GetNativeFontInfoDesc())
        return;
    // Assigns the toolkit part only. The glyphs still show the old font until the size is set
    // below.
    static_cast<wxFont&>(*this) = next;
    // Only the last step rebuilds the glyphs.
    SetPointSize(next.GetPointSize());
}

int voro_font::GetCharacterSize(int code, int* width, int* height) {
    int w = 0, h = 0;
    // A code without a glyph measures 0 by 0.
    if (code >= 32 && code <= 126 && glyphs[code]) {
        w = glyphs[code]->GetWidth();
        h = glyphs[code]->GetHeight();
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return h;
}

// Null text leaves both results untouched, while empty text gives 0 and 0. Bytes are cut to seven
// bits, so 0xE1 measures as 'a', and characters without a glyph, line breaks among them, add
// nothing.
void voro_font::GetTextSize(const char* text, int* width, int* height) {
    if (!text)
        return;
    long long w = 0;
    int h = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        const voro_bitmap* g = glyphs[*p & 0x7F];
        if (!g)
            continue;
        w += g->GetWidth();
        h = g->GetHeight();
    }
    // The sum is kept in 64 bits and capped, so a huge text cannot wrap to a negative width.
    if (width)
        *width = w > INT_MAX ? INT_MAX : int(w);
    if (height)
        *height = h;
}

int global_font_size = 10;
voro_font* global_font = nullptr;
voro_font* global_button_small_font = nullptr;
voro_font* global_button_large_font = nullptr;

// Each font is made only while its pointer is null, so a repeated call keeps the existing ones. A
// change to global_font_size counts only before the first call.
void create_global_fonts() {
    if (!global_font)
        global_font = new voro_font(global_font_size, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                                    wxFONTWEIGHT_NORMAL, false, wxEmptyString,
                                    wxFONTENCODING_DEFAULT);
    if (!global_button_small_font)
        global_button_small_font =
            new voro_font(7, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                          wxEmptyString, wxFONTENCODING_DEFAULT);
    if (!global_button_large_font)
        global_button_large_font =
            new voro_font(10, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                          false, wxEmptyString, wxFONTENCODING_DEFAULT);
}
