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
