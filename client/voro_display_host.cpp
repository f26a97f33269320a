#include "voro_display_host.h"

void voro_display_host::open_url(const char*) {}
void voro_display_host::scroll_lock_changed() {}
int voro_display_host::logged_in() { return 0; }

namespace {

voro_display_host no_window_host;
voro_display_host* installed_host = nullptr;

}  // namespace

voro_display_host* voro_display_host::current() {
    return installed_host ? installed_host : &no_window_host;
}

void voro_display_host::install(voro_display_host* host) { installed_host = host; }
