/*
 * Empty bodies let a host override only the calls it needs. current() and install() share one
 * file-local port, so a lookup consults the same object that installation changes.
 */
#include "voro_display_host.h"

#include "voro_port.h"

void voro_display_host::open_url(const char*) {}
void voro_display_host::highlight_matched(voro_ansi_display*, const voro_highlight_rule&,
                                          const char*, size_t) {}
void voro_display_host::scroll_lock_changed() {}
int voro_display_host::logged_in() { return 0; }
void voro_display_host::open_find_in(voro_ansi_display*) {}

namespace {

voro_port<voro_display_host> port;

}  // namespace

voro_display_host* voro_display_host::current() { return port.current(); }

void voro_display_host::install(voro_display_host* host) { port.install(host); }
