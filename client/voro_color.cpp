/*
 * Defines the named colours and four 24-entry palettes, and switches between the palettes by
 * repointing one global. Each table is eight groups of three shades, so entry 3 starts the second
 * group. Switching copies no colours: code that reads through ansi_palette sees the new table on
 * its next read, while a saved copy of the pointer keeps the old one.
 */
#include "voro_color.h"

const voro_color voro_RED(255, 0, 0);
const voro_color voro_YELLOW(255, 255, 0);
const voro_color voro_GREEN(0, 255, 0);
const voro_color voro_CYAN(0, 255, 255);
const voro_color voro_BLUE(0, 0, 255);
const voro_color voro_PURPLE(255, 0, 255);
const voro_color voro_BLACK(0, 0, 0);
const voro_color voro_DARK_GREY(64, 64, 64);
const voro_color voro_GREY(128, 128, 128);
const voro_color voro_LIGHT_GREY(192, 192, 192);
const voro_color voro_WHITE(255, 255, 255);

// clang-format off
const int ansi_color_default[24] = {
    0x606060, 0xa0a0a0, 0xffffff, 0x550000, 0xaa0000, 0xff5555, 0x774000, 0xaa8800,
    0xffff55, 0x005500, 0x00aa00, 0x55ff55, 0x008060, 0x0080aa, 0x40ffff, 0x000088,
    0x0000cc, 0x5050ff, 0x550088, 0xaa00cc, 0xff40ff, 0x606060, 0xa0a0a0, 0xffffff};
const int ansi_color_zmud[24] = {
    0x404040, 0x808080, 0xffffff, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
    0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
    0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0x808080, 0xffffff};
// Differs from ansi_color_zmud only in the grey groups, where the second and third shades are
// swapped: entry 1 is white and entry 2 grey, and likewise 22 and 23.
const int ansi_color_gmud[24] = {
    0x404040, 0xffffff, 0x808080, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
    0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
    0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0xffffff, 0x808080};
const int ansi_color_bright[24] = {
    0x404040, 0xcccccc, 0xffffff, 0x800000, 0xcc0000, 0xff8080, 0x808000, 0xcccc00,
    0xffff80, 0x008000, 0x00cc00, 0x80ff80, 0x008080, 0x00cccc, 0x80ffff, 0x000080,
    0x0000cc, 0x8080ff, 0x800080, 0xcc00cc, 0xff80ff, 0x404040, 0xcccccc, 0xffffff};
// clang-format on

const int* ansi_palette = ansi_color_default;

// Out-of-range values such as -1 or 7 take the default branch, so the pointer is never left null.
void select_ansi_palette(int font_colors) {
    switch (font_colors) {
    case 1: ansi_palette = ansi_color_bright; break;
    case 2: ansi_palette = ansi_color_zmud; break;
    case 3: ansi_palette = ansi_color_gmud; break;
    default: ansi_palette = ansi_color_default; break;
    }
}
