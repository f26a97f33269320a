/*
 * Turns the PNG data built into the program into the bitmaps that other code draws. A table pairs
 * each global pointer with its bytes and its expected size, and construct_all_images walks it,
 * filling the pointers that are still null. The PNG handler has to be registered before that call,
 * or the pictures come out blank.
 */
#include "images.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <cstddef>

#include "voro_bitmap.h"

#include "images_png.inc"

voro_bitmap* morvane_logo_bitmap = nullptr;
voro_bitmap* lock_bitmap = nullptr;
voro_bitmap* icon_bitmaps[ICON_COUNT] = {nullptr};

namespace {

// The target is the address of a global pointer, so one loop can fill the single bitmaps and the
// slots of the icon array.
struct picture_source {
    voro_bitmap** target;
    const unsigned char* png;
    size_t png_size;
    int width, height;
};

const picture_source PICTURES[] = {
    {&morvane_logo_bitmap, morvane_text_transparent_white_png, sizeof(morvane_text_transparent_white_png),
     LOGO_WIDTH, LOGO_HEIGHT},
    {&lock_bitmap, lock_png, sizeof(lock_png), LOCK_SIZE, LOCK_SIZE},
    {&icon_bitmaps[ICON_NOT_WIELDING], icon_no_weapon_png, sizeof(icon_no_weapon_png), ICON_SIZE, ICON_SIZE},
    {&icon_bitmaps[ICON_ASLEEP], icon_asleep_png, sizeof(icon_asleep_png), ICON_SIZE, ICON_SIZE},
    {&icon_bitmaps[ICON_BURNING_HANDS], icon_burning_hands_png, sizeof(icon_burning_hands_png), ICON_SIZE,
     ICON_SIZE},
    {&icon_bitmaps[ICON_SHOCKING_GRASP], icon_shocking_grasp_png, sizeof(icon_shocking_grasp_png), ICON_SIZE,
     ICON_SIZE},
    {&icon_bitmaps[ICON_SICKENING_TOUCH], icon_sickening_touch_png, sizeof(icon_sickening_touch_png),
     ICON_SIZE, ICON_SIZE},
};

voro_bitmap* decode_picture(const picture_source& source) {
    // Without the handler the toolkit would only log an error.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        // The stream reads straight from the built-in array. A picture that decodes to another
        // size than the table's is treated as a failure.
        wxMemoryInputStream in(source.png, source.png_size);
        wxImage image;
        if (image.LoadFile(in, wxBITMAP_TYPE_PNG) && image.GetWidth() == source.width &&
            image.GetHeight() == source.height)
            return new voro_bitmap(image);
    }
    // Callers lay out by the picture's size: keep it, show nothing.
    return new voro_bitmap(source.width, source.height);
}

}  // namespace

void construct_all_images() {
    for (const picture_source& source : PICTURES) {
        if (!*source.target)
            *source.target = decode_picture(source);
    }
}
