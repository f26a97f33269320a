// The automap's map text parser, and the picture drawn from whatever grid
// it yields: any bytes, as the decoder would hand them over.
#include <string>

#include "main.h"
#include "voro_automap_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size < size_t(TAG_DATA_MAX) ? size : size_t(TAG_DATA_MAX));
    static automap_grid grid;
    automap_message message;
    parse_map_text(text.c_str(), grid, message);
    // The smallest unit keeps each run quick; every value still reaches
    // every drawing step.
    static voro_bitmap picture(23 * MAP_UNIT_MIN + 1, 23 * MAP_UNIT_MIN + 1);
    draw_automap_picture(grid, MAP_UNIT_MIN, picture);
    return 0;
}
