#include "voro_popup_menu_host.h"

void voro_popup_menu_host::add_popup_menu_item(voro_popup_button*) {}
void voro_popup_menu_host::check_popup_menu_item(const char*, int) {}
void voro_popup_menu_host::clear_popup_menu() {}

namespace {

voro_popup_menu_host no_window_host;
voro_popup_menu_host* installed_host = nullptr;

}  // namespace

voro_popup_menu_host* voro_popup_menu_host::current() {
    return installed_host ? installed_host : &no_window_host;
}

void voro_popup_menu_host::install(voro_popup_menu_host* host) { installed_host = host; }
