// Glyph fonts, and text drawn from them into canvases (needs the X display).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main.h"
#include "voro_bitmap.h"
#include "voro_font.h"

namespace {

// Checks when a glyph font renders its glyphs again, and that text drawing gives the same pixels
// as placing the glyphs one at a time. Tests that change a font build their own voro_font, while
// the measuring and drawing tests share global_font, which the fixture sets up before each test.
// Expected sizes come from the font's own advances and glyph heights, so they hold for whatever
// face the system supplies.
class FontTest : public ::testing::Test {
protected:
    // Runs before each test, so it relies on create_global_fonts leaving existing fonts in place,
    // which GlobalFontsAreCreatedOnce checks.
    void SetUp() override { create_global_fonts(); }
    voro_font* font() { return global_font; }
};

// Text drawn glyph by glyph with the per-pixel primitives, as the text
// drawing must look.
int glyph_by_glyph(voro_bitmap& bmp, voro_font* f, const std::string& text, int x, int y,
                   const voro_color& fg, const voro_color* bg) {
    // Reading the bytes as unsigned char keeps those from 0x80 up from becoming negative slots
    // where char is signed.
    for (unsigned char ch : text) {
        const voro_bitmap* g = f->glyph(ch);
        // A byte without a glyph takes no space: x stays where it is.
        if (!g)
            continue;
        // A null bg selects the transparent primitive.
        if (bg)
            bmp.DrawTextGlyph(*g, x, y, fg, *bg);
        else
            bmp.DrawTextGlyphTransparent(*g, x, y, fg);
        x += g->GetWidth();
    }
    return x;
}

// A background that no glyph colour matches by accident.
void stripes(voro_bitmap& bmp) {
    // The colour depends on the row alone, so text placed a row too high or low shows up. Row 10,
    // for example, is (70, 90, 225).
    for (int y = 0; y < bmp.GetHeight(); y++)
        bmp.DrawLine(0, y, bmp.GetWidth() - 1, y, voro_color(y * 7 % 256, 90, 255 - y * 3 % 256));
}

// The size is taken from a, so b must be at least as large; the callers pass canvases of equal
// size.
bool same_pixels(const voro_bitmap& a, const voro_bitmap& b) {
    for (int y = 0; y < a.GetHeight(); y++) {
        // Compares whole 32-bit pixels, alpha included, and goes row by row so that nothing is
        // assumed about how rows follow each other in memory.
        if (memcmp(a.row(y), b.row(y), sizeof(uint32_t) * a.GetWidth()) != 0)
            return false;
    }
    return true;
}

// The value must carry the alpha byte too, since the full pixel is compared.
bool all_equal(const voro_bitmap& bmp, uint32_t value) {
    for (int y = 0; y < bmp.GetHeight(); y++) {
        for (int x = 0; x < bmp.GetWidth(); x++) {
            if (bmp.row(y)[x] != value)
                return false;
        }
    }
    return true;
}

}  // namespace

TEST_F(FontTest, GlobalFontsAreCreatedOnce) {
    voro_font* text = global_font;
    voro_font* small = global_button_small_font;
    voro_font* large = global_button_large_font;
    ASSERT_TRUE(text && small && large);
    int rebuilds = text->rebuild_count();
    create_global_fonts();
    EXPECT_EQ(global_font, text);
    EXPECT_EQ(global_button_small_font, small);
    EXPECT_EQ(global_button_large_font, large);
    EXPECT_EQ(text->rebuild_count(), rebuilds);

    // Other tests may have changed the shared fonts: check fresh ones.
    global_font = global_button_small_font = global_button_large_font = nullptr;
    // The shared size and the three pointers are put back at the end. The checks in between are
    // EXPECTs, because an ASSERT would return early and leave later tests with the replaced
    // globals.
    int size = global_font_size;
    global_font_size = 12;
    create_global_fonts();
    EXPECT_EQ(global_font->GetPointSize(), 12);
    EXPECT_TRUE(global_font->IsFixedWidth());
    EXPECT_EQ(global_button_small_font->GetPointSize(), 7);
    EXPECT_EQ(global_button_large_font->GetPointSize(), 10);
    // The test owns these fresh fonts, and deletes them before the globals point at the old ones
    // again.
    for (voro_font* f : {global_font, global_button_small_font, global_button_large_font}) {
        EXPECT_EQ(f->GetStyle(), wxFONTSTYLE_NORMAL);
        EXPECT_EQ(f->GetWeight(), wxFONTWEIGHT_NORMAL);
        EXPECT_FALSE(f->GetUnderlined());
        delete f;
    }
    global_font_size = size;
    global_font = text;
    global_button_small_font = small;
    global_button_large_font = large;
}

TEST_F(FontTest, PrintableSlotsHoldWhiteOnBlackGlyphs) {
    voro_font f(12, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                wxFONTENCODING_DEFAULT);
    for (int c = 0; c < 128; c++) {
        // Slots 32 to 126 are the 95 printable characters; the others must have neither a glyph
        // nor an advance.
        bool printable = c >= 32 && c <= 126;
        EXPECT_EQ(f.glyph(c) != nullptr, printable) << "slot " << c;
        EXPECT_EQ(f.advance(c) > 0, printable) << "slot " << c;
    }
    const voro_bitmap* m = f.glyph('M');
    int peak = 0;
    for (int y = 0; y < m->GetHeight(); y++) {
        for (int x = 0; x < m->GetWidth(); x++) {
            uint32_t p = m->row(y)[x];
            // Equal red, green and blue mean the glyph is pure grey, from black paper to white
            // ink.
            int g = int(voro_bitmap::green_of(p));
            EXPECT_EQ(int(voro_bitmap::red_of(p)), g);
            EXPECT_EQ(int(voro_bitmap::blue_of(p)), g);
            // Smoothed edges give middle greys, so only the brightest pixel tells the ink colour.
            peak = std::max(peak, g);
        }
    }
    EXPECT_GT(peak, 200) << "the ink is white";
    EXPECT_FALSE(f.cover(' ').has_ink());
    EXPECT_TRUE(f.cover('M').has_ink());
    // A space has no ink but still owns a cell as wide as its advance.
    EXPECT_EQ(f.advance(' '), f.glyph(' ')->GetWidth());
    // 'M' is 0x4D, and with the top bit set 0xCD; advance drops that bit and finds the same slot.
    EXPECT_EQ(f.advance('M' | 0x80), f.advance('M'));
}

TEST_F(FontTest, SetPointSizeRebuildsEveryGlyph) {
    voro_font f(8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                wxFONTENCODING_DEFAULT);
    int before = f.rebuild_count();
    int small_height = f.glyph('A')->GetHeight();
    f.SetPointSize(20);
    EXPECT_EQ(f.rebuild_count(), before + 1);
    EXPECT_EQ(f.GetPointSize(), 20);
    EXPECT_GT(f.glyph('A')->GetHeight(), small_height);
    for (int c = 0; c < 128; c++)
        EXPECT_EQ(f.glyph(c) != nullptr, c >= 32 && c <= 126) << "slot " << c;
    // One height for all glyphs is what lets the other tests take the line height from 'A'.
    for (int c = 32; c <= 126; c++)
        EXPECT_EQ(f.glyph(c)->GetHeight(), f.glyph('A')->GetHeight()) << "slot " << c;
    // Sizes no font can have are bounded instead of failing.
    f.SetPointSize(0);
    EXPECT_EQ(f.GetPointSize(), 1);
    f.SetPointSize(100000);
    EXPECT_EQ(f.GetPointSize(), voro_font::MAX_POINT_SIZE);
}

TEST_F(FontTest, BulkChangeTakesTheAttributesAndRebuildsOnce) {
    voro_font f(9, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                wxFONTENCODING_DEFAULT);
    wxFont chosen(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, true);
    int before = f.rebuild_count();
    f.bulk_change_font(chosen);
    // Size, family, style, weight and underline change together, yet cost one rebuild and not one
    // each.
    EXPECT_EQ(f.rebuild_count(), before + 1);
    EXPECT_EQ(f.GetPointSize(), 14);
    EXPECT_EQ(f.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(f.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_TRUE(f.GetUnderlined());
    EXPECT_EQ(f.GetFaceName(), chosen.GetFaceName());
    EXPECT_TRUE(f.IsOk());

    // An invalid font is ignored as a whole: no rebuild, and the size stays 14 from the change
    // before.
    f.bulk_change_font(wxNullFont);
    EXPECT_EQ(f.rebuild_count(), before + 1);
    EXPECT_EQ(f.GetPointSize(), 14);
}

// Every login applies the character's fonts again: the same face and size
// must not render the 95 glyphs anew (it froze the client under repeated
// login tags).
TEST_F(FontTest, UnchangedFontIsNotRebuiltOnEveryLogin) {
    voro_font f(9, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                wxFONTENCODING_DEFAULT);
    const voro_bitmap* glyph = f.glyph('A');
    int before = f.rebuild_count();
    // A copy of the font's own attributes, so applying it changes nothing; 9 is likewise the size
    // it already has.
    wxFont same(f);
    f.bulk_change_font(same);
    f.change_point_size(9);
    EXPECT_EQ(f.rebuild_count(), before);
    // Compares pointers: the same canvas must survive, not merely an equal picture.
    EXPECT_EQ(f.glyph('A'), glyph) << "the glyph canvases stay";

    // Only the face differs from the current font here. As it can't be found, nothing is left to
    // change, the first time or the second.
    wxFont missing(wxFontInfo(9).FaceName("No Such Face Anywhere"));
    f.bulk_change_font(missing);
    f.bulk_change_font(missing);
    EXPECT_EQ(f.rebuild_count(), before) << "an unknown face keeps the font as it is";

    f.change_point_size(11);
    EXPECT_EQ(f.rebuild_count(), before + 1);
    EXPECT_EQ(f.GetPointSize(), 11);
    // Copied after the change to 11 points, so weight is the only difference and accounts for the
    // second rebuild.
    wxFont bold(f);
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    f.bulk_change_font(bold);
    EXPECT_EQ(f.rebuild_count(), before + 2);
    EXPECT_EQ(f.GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST_F(FontTest, BulkChangeToAFaceThisSystemLacksKeepsTheFontUsable) {
    voro_font f(9, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                wxFONTENCODING_DEFAULT);
    wxFont missing(wxFontInfo(12).FaceName("No Such Face Anywhere").Bold());
    // These two checks make sure the wxFont is valid and still carries the unknown name, so that
    // the fallback is really exercised.
    ASSERT_TRUE(missing.IsOk());
    ASSERT_EQ(missing.GetFaceName(), "No Such Face Anywhere");
    wxString face = f.GetFaceName();
    f.bulk_change_font(missing);
    ASSERT_TRUE(f.IsOk());
    EXPECT_EQ(f.GetFaceName(), face);
    // Only the face is refused; the size and weight of the request are still taken.
    EXPECT_EQ(f.GetPointSize(), 12);
    EXPECT_EQ(f.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(f.glyph('A') != nullptr);
}

TEST_F(FontTest, GetTextSizeTable) {
    int aw = font()->advance('A'), bw = font()->advance('b'), h = font()->glyph('A')->GetHeight();
    // Bytes without a glyph add no width, and a text made only of them has no height either. High
    // bytes lose their top bit: 0xC1 becomes 0x41 'A', 0xE2 becomes 0x62 'b'.
    struct Case {
        const char* text;
        int width, height;
    } cases[] = {
        {"", 0, 0},
        {"A", aw, h},
        {"Ab", aw + bw, h},
        {"A\tb", aw + bw, h},
        {"\n\t\x7f", 0, 0},
        {"\xc1", aw, h},
        {"A\xe2", aw + bw, h},
    };
    for (const Case& c : cases) {
        // Starting at -1 exposes an output that was never written, which 0 would hide.
        int w = -1, hh = -1;
        font()->GetTextSize(c.text, &w, &hh);
        EXPECT_EQ(w, c.width) << "text of " << strlen(c.text) << " bytes";
        EXPECT_EQ(hh, c.height) << "text of " << strlen(c.text) << " bytes";
        voro_bitmap bmp(4, 4);
        int w2 = -1, h2 = -1;
        bmp.GetTextSize(font(), c.text, &w2, &h2);
        EXPECT_EQ(w2, c.width);
        EXPECT_EQ(h2, c.height);
    }
    // Null text leaves both outputs untouched, unlike empty text, which sets them to 0.
    int w = 123, hh = 456;
    font()->GetTextSize(nullptr, &w, &hh);
    EXPECT_EQ(w, 123);
    EXPECT_EQ(hh, 456);
}

TEST_F(FontTest, GetCharacterSizeDoesNotMask) {
    int w = -1, h = -1;
    EXPECT_EQ(font()->GetCharacterSize('A', &w, &h), font()->glyph('A')->GetHeight());
    EXPECT_EQ(w, font()->advance('A'));
    // 0xC1 counts as 'A' inside a text, but here a code outside 32 to 126 is not folded and gives
    // size 0.
    for (int code : {0xC1, 9, 31, 127, 128, -1, 1000}) {
        w = h = -1;
        EXPECT_EQ(font()->GetCharacterSize(code, &w, &h), 0) << code;
        EXPECT_EQ(w, 0) << code;
        EXPECT_EQ(h, 0) << code;
    }
    // Either output may be null; the height is still returned.
    EXPECT_GT(font()->GetCharacterSize('x', nullptr, nullptr), 0);
}

// ---- text drawing ----

TEST_F(FontTest, RenderTextMatchesGlyphByGlyphDrawing) {
    const int h = font()->glyph('A')->GetHeight();
    const std::string text = "Mw| gj_~ @Q";
    // The cases cover text cut at the left and top, text cut at the bottom, colour parts outside 0
    // to 255, and a start far off the left. Both ways of drawing must treat them alike.
    struct Case {
        int x, y;
        voro_color fg, bg;
    } cases[] = {
        {0, 0, voro_WHITE, voro_BLACK},
        {3, 2, voro_color(250, 180, 0), voro_color(0, 0, 128)},
        {-13, -5, voro_color(0, 255, 64), voro_color(64, 64, 64)},
        {50, h - 3, voro_color(300, -40, 1000), voro_color(-7, 260, 5)},
        {-1000, 0, voro_WHITE, voro_BLACK},
    };
    for (const Case& c : cases) {
        for (int transparent = 0; transparent < 2; transparent++) {
            // Four rows more than a glyph's height, so pixels painted below the text are compared
            // as well.
            voro_bitmap fast(80, h + 4), slow(80, h + 4);
            stripes(fast);
            stripes(slow);
            const voro_color* bg = transparent ? nullptr : &c.bg;
            if (transparent)
                fast.RenderTextTransparent(font(), text.c_str(), c.x, c.y, c.fg);
            else
                fast.RenderText(font(), text.c_str(), c.x, c.y, c.fg, c.bg);
            glyph_by_glyph(slow, font(), text, c.x, c.y, c.fg, bg);
            EXPECT_TRUE(same_pixels(fast, slow))
                << "at " << c.x << "," << c.y << (transparent ? " transparent" : "");
        }
    }
}

TEST_F(FontTest, RenderTextWithLengthStopsAtLengthOrNulAndReturnsTheEnd) {
    const int h = font()->glyph('A')->GetHeight();
    const char text[] = {'a', 'b', '\t', 'c', 'd', 'e'};  // no terminating NUL
    // The tab counts towards the length but draws nothing: length 4 covers a, b, tab and c, and
    // looks like "abc".
    struct Case {
        int length;
        std::string same_as;
    } cases[] = {{0, ""}, {2, "ab"}, {4, "abc"}, {6, "abcde"}};
    for (const Case& c : cases) {
        voro_bitmap with_length(80, h), reference(80, h);
        int end = with_length.RenderText(font(), text, c.length, 2, 0, voro_WHITE, voro_BLACK);
        reference.RenderText(font(), c.same_as.c_str(), 2, 0, voro_WHITE, voro_BLACK);
        int width = 0, height = 0;
        font()->GetTextSize(c.same_as.c_str(), &width, &height);
        // The return value is the x after the last glyph, so it includes the start of 2.
        EXPECT_EQ(end, 2 + width) << c.same_as;
        EXPECT_TRUE(same_pixels(with_length, reference)) << c.same_as;
        voro_bitmap over(80, h);
        EXPECT_EQ(over.RenderTextTransparent(font(), text, c.length, 2, 0, voro_WHITE), 2 + width);
    }
    voro_bitmap bmp(80, h);
    // The NUL at index 2 ends the text although the length is 5.
    EXPECT_EQ(bmp.RenderText(font(), "ab\0cd", 5, 0, 0, voro_WHITE, voro_BLACK),
              font()->advance('a') + font()->advance('b'));
    // With no text or no font, the start x of 7 comes back unchanged.
    EXPECT_EQ(bmp.RenderText(font(), nullptr, 5, 7, 0, voro_WHITE, voro_BLACK), 7);
    EXPECT_EQ(bmp.RenderTextTransparent(nullptr, "ab", 2, 7, 0, voro_WHITE), 7);
}

TEST_F(FontTest, RenderTextSkipsControlBytesAndFoldsHighBytes) {
    const int h = font()->glyph('A')->GetHeight();
    // A hex escape swallows every hex digit after it, so the letters behind \x01 and \x7f must not
    // be a to f. 0xE9 without its top bit is 0x69 'i'.
    struct Case {
        const char* text;
        const char* same_as;
    } cases[] = {
        {"a\tb", "ab"}, {"a\nb", "ab"}, {"\x01x\x1f\x7fy", "xy"}, {"\xe9", "i"}, {"\xc1\xe2", "Ab"},
    };
    for (const Case& c : cases) {
        voro_bitmap got(60, h), want(60, h);
        got.RenderText(font(), c.text, 1, 0, voro_WHITE, voro_color(0, 0, 99));
        want.RenderText(font(), c.same_as, 1, 0, voro_WHITE, voro_color(0, 0, 99));
        EXPECT_TRUE(same_pixels(got, want)) << c.same_as;
    }
}

TEST_F(FontTest, TextStartingAtOrBeyondTheEdgesDrawsNothing) {
    const int h = font()->glyph('A')->GetHeight();
    const int w = 40;
    struct Case {
        // The text starts at or past the right and bottom edges, or ends at or before the top and
        // left ones. The -200 case needs three 'W' to be at most 200 pixels wide.
        int x, y;
    } cases[] = {{w, 0}, {w + 1, 0}, {0, h}, {0, h + 1}, {-200, 0}, {0, -h}, {0, -100000}};
    const int text_width = font()->advance('W') * 3;
    for (const Case& c : cases) {
        voro_bitmap bmp(w, h);
        bmp.Clear(voro_DARK_GREY);
        bmp.RenderText(font(), "WWW", c.x, c.y, voro_WHITE, voro_RED);
        // The end is still reported in full when nothing is visible, so callers can go on from it.
        EXPECT_EQ(bmp.RenderText(font(), "WWW", 3, c.x, c.y, voro_WHITE, voro_RED),
                  c.x + text_width);
        bmp.RenderTextTransparent(font(), "WWW", c.x, c.y, voro_WHITE);
        EXPECT_TRUE(all_equal(bmp, 0xFF000000u | voro_DARK_GREY.pixel_rgb()))
            << c.x << "," << c.y;
    }
}

TEST_F(FontTest, OpaqueTextPaintsTheWholeCellAndKeepsAlpha) {
    const int h = font()->glyph('A')->GetHeight();
    voro_bitmap bmp(40, h);
    bmp.Clear(voro_WHITE);
    // Spaces have no ink, so whatever changes is background: columns before end turn blue and the
    // rest stay white.
    int end = bmp.RenderText(font(), "  ", 2, 0, 0, voro_WHITE, voro_BLUE);
    EXPECT_EQ(end, 2 * font()->advance(' '));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < 40; x++) {
            uint32_t want = 0xFF000000u | (x < end ? voro_BLUE : voro_WHITE).pixel_rgb();
            // ASSERT stops at the first wrong pixel instead of reporting each one of the canvas.
            ASSERT_EQ(bmp.row(y)[x], want) << x << "," << y;
        }
    }
}
