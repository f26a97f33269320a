// The built-in pictures, stored in the program as PNG data (drawn by
// tools/images/draw_images.py) and decoded once at start-up.
#ifndef TOVIC_IMAGES_H
#define TOVIC_IMAGES_H

class voro_bitmap;

const int LOGO_WIDTH = 192;
const int LOGO_HEIGHT = 43;
const int LOCK_SIZE = 21;
const int ICON_SIZE = 17;

// The status icons, in the order of the "icons" tag.
enum voro_icon {
    ICON_NOT_WIELDING,
    ICON_ASLEEP,
    ICON_BURNING_HANDS,
    ICON_SHOCKING_GRASP,
    ICON_SICKENING_TOUCH,
    ICON_COUNT
};

// The game's name in white lettering on a transparent ground.
extern voro_bitmap* morvane_logo_bitmap;
// Grey padlock: the output's scrolling is locked.
extern voro_bitmap* lock_bitmap;
extern voro_bitmap* icon_bitmaps[ICON_COUNT];

// Decodes the seven pictures with the toolkit's PNG handler, which must be
// registered first. A picture that cannot be decoded becomes a transparent
// one of its size. A second call changes nothing.
void construct_all_images();

#endif
