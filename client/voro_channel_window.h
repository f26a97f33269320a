// The tabbed window that server text diverted to chat channels goes to.
#ifndef TOVIC_VORO_CHANNEL_WINDOW_H
#define TOVIC_VORO_CHANNEL_WINDOW_H

#include "voro_transparent_window.h"

// FIXME: the channel records, tabs and displays come with the channels and
// popups issue; until then no window is created; the layout keeps
// its room.
class voro_channel_window : public voro_transparent_window {
public:
    using voro_transparent_window::voro_transparent_window;
};

#endif
