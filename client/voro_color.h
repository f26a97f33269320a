// Colour value type, the named colour constants and the ANSI palettes.
#ifndef TOVIC_VORO_COLOR_H
#define TOVIC_VORO_COLOR_H

#include <cstdint>

class voro_color {
public:
    int red;
    int green;
    int blue;

    // constexpr so that the named constants are initialised before any
    // other file's static objects use them.
    constexpr voro_color() : red(0), green(0), blue(0) {}
    constexpr voro_color(int r, int g, int b) : red(r), green(g), blue(b) {}

    bool operator==(const voro_color& o) const {
        return red == o.red && green == o.green && blue == o.blue;
    }
    bool operator!=(const voro_color& o) const { return !(*this == o); }

    // Only the low 8 bits of each component reach a pixel.
    uint32_t pixel_rgb() const {
        return (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) |
               uint32_t(blue & 0xFF);
    }
    static voro_color from_rgb(int rgb) {
        return voro_color((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
};

extern const voro_color voro_RED;
extern const voro_color voro_YELLOW;
extern const voro_color voro_GREEN;
extern const voro_color voro_CYAN;
extern const voro_color voro_BLUE;
extern const voro_color voro_PURPLE;
extern const voro_color voro_BLACK;
extern const voro_color voro_DARK_GREY;
extern const voro_color voro_GREY;
extern const voro_color voro_LIGHT_GREY;
extern const voro_color voro_WHITE;

// Four palettes of 24 colours (0xRRGGBB); entries 21..23 repeat 0..2 for
// colour code 0. ansi_palette points at the one in use.
extern const int ansi_color_default[24];
extern const int ansi_color_zmud[24];
extern const int ansi_color_gmud[24];
extern const int ansi_color_bright[24];
extern const int* ansi_palette;

// Points ansi_palette at the table a font-colour preference names (0 default,
// 1 bright, 2 zMUD-style, 3 gMUD-style; anything else the default).
void select_ansi_palette(int font_colors);

#endif
