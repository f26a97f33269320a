// The one-line bar below the command input: status icons, the sky, the time
// of day, the ping time and the scroll-lock padlock.
#ifndef TOVIC_VORO_STATUS_BAR_H
#define TOVIC_VORO_STATUS_BAR_H

#include "voro_status_display.h"

// FIXME: the icons, sky bar, ping ring, padlock and tooltips come with the
// status displays issue; until then no bar is created and the layout only
// reserves its row.
class voro_status_bar : public voro_status_display_base {
public:
    using voro_status_display_base::voro_status_display_base;
};

#endif
