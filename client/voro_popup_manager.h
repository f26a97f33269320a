// The bar of toggle buttons for the server-defined popup windows, and the
// windows themselves.
#ifndef TOVIC_VORO_POPUP_MANAGER_H
#define TOVIC_VORO_POPUP_MANAGER_H

#include "voro_transparent_window.h"

// FIXME: the popup windows, their bar and menu come with the channels and
// popups issue; until then no manager is created; the layout keeps
// its room.
class voro_popup_manager : public voro_transparent_window {
public:
    using voro_transparent_window::voro_transparent_window;
};

#endif
