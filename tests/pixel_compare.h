// Comparing canvases in tests.
#ifndef TOVIC_PIXEL_COMPARE_H
#define TOVIC_PIXEL_COMPARE_H

#include "voro_bitmap.h"

// Two canvases of the same size with the same pixels, alpha included.
inline bool same_pixels(const voro_bitmap& a, const voro_bitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); y++) {
        for (int x = 0; x < a.GetWidth(); x++) {
            if (a.row(y)[x] != b.row(y)[x])
                return false;
        }
    }
    return true;
}

#endif
