// The automap display (title line and map view) and the small frame it
// floats in when it is not docked.
#ifndef TOVIC_VORO_AUTOMAP_H
#define TOVIC_VORO_AUTOMAP_H

#include "main.h"
#include "voro_embedded_window.h"

// FIXME: the renderer, title line, combat mark and flash come with the
// automap issue; until then no display is created and the layout leaves it
// out.
class voro_automap_display : public voro_embedded_window {
public:
    using voro_embedded_window::voro_embedded_window;

    int get_x_size() const { return GetSize().GetWidth(); }
    int get_y_size() const { return GetSize().GetHeight(); }
};

// FIXME: the frame's style and its close handler come with the automap issue.
class voro_automap_frame : public voro_frame {
public:
    using voro_frame::voro_frame;
};

#endif
