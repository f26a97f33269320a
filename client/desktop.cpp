#include "desktop.h"

#include <wx/window.h>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

int give_keyboard_to(wxWindow* toplevel) {
    GtkWidget* widget = toplevel ? static_cast<GtkWidget*>(toplevel->GetHandle()) : nullptr;
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
#ifdef GDK_WINDOWING_X11
    if (window && GDK_IS_X11_WINDOW(window)) {
        GdkDisplay* display = gdk_window_get_display(window);
        // The window may be unmapped by now: an error is no reason to stop.
        gdk_x11_display_error_trap_push(display);
        XSetInputFocus(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
        gdk_x11_display_error_trap_pop_ignored(display);
        return 1;
    }
#endif
    (void)window;
    return 0;
}
