/*
 * Gives popup code a menu host to call at any time: without an installed host, current() returns a
 * base whose methods do nothing.
 */
#include "voro_popup_menu_host.h"

#include "voro_port.h"

void voro_popup_menu_host::add_popup_menu_item(voro_popup_button*) {}
void voro_popup_menu_host::check_popup_menu_item(const char*, int) {}
void voro_popup_menu_host::clear_popup_menu() {}

namespace {

voro_port<voro_popup_menu_host> port;

}  // namespace

voro_popup_menu_host* voro_popup_menu_host::current() { return port.current(); }

void voro_popup_menu_host::install(voro_popup_menu_host* host) { port.install(host); }
