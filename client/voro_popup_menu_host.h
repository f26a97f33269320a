// The "&Windows" menu as the popup windows see it: one item per popup,
// checked while that popup is open. The base keeps no menu (there is no
// window to show one); the main window installs its own.
#ifndef TOVIC_VORO_POPUP_MENU_HOST_H
#define TOVIC_VORO_POPUP_MENU_HOST_H

class voro_popup_button;

class voro_popup_menu_host {
public:
    virtual ~voro_popup_menu_host() {}
    virtual void add_popup_menu_item(voro_popup_button* button);
    virtual void check_popup_menu_item(const char* name, int on);
    virtual void clear_popup_menu();

    // The main window's host while it exists, else the base.
    static voro_popup_menu_host* current();
    // The main window installs its host when it is built; null when it goes.
    static void install(voro_popup_menu_host* host);
};

#endif
