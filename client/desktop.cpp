#include "desktop.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/window.h>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstddef>

#include "app_icon_png.inc"
#include "release.h"

namespace {

struct icon_source {
    const unsigned char* png;
    size_t png_size;
};

const icon_source ICONS[] = {
    {app_icon_16_png, sizeof(app_icon_16_png)}, {app_icon_22_png, sizeof(app_icon_22_png)},
    {app_icon_24_png, sizeof(app_icon_24_png)}, {app_icon_32_png, sizeof(app_icon_32_png)},
    {app_icon_48_png, sizeof(app_icon_48_png)}, {app_icon_64_png, sizeof(app_icon_64_png)},
    {app_icon_128_png, sizeof(app_icon_128_png)},
};

}  // namespace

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

const wxIconBundle& application_icons() {
    static wxIconBundle bundle;
    // Without the handler the toolkit would only log an error.
    if (!bundle.IsEmpty() || !wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        return bundle;
    for (const icon_source& source : ICONS) {
        wxMemoryInputStream in(source.png, source.png_size);
        wxImage image(in, wxBITMAP_TYPE_PNG);
        if (!image.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        bundle.AddIcon(icon);
    }
    return bundle;
}

void name_for_desktop(wxAppConsole& app) {
    g_set_prgname(TOVIC_APP_ID);
    // The toolkit sets the class from this name as it creates each window.
    app.SetAppDisplayName(TOVIC_WINDOW_CLASS);
}

void use_application_icon() {
    // The toolkit's default for every window that sets no icon of its own:
    // the main window, popups, the map, dialogs, file and font choosers.
    const wxIconBundle& icons = application_icons();
    GList* pixbufs = nullptr;
    for (size_t i = 0; i < icons.GetIconCount(); i++) {
        wxBitmap bitmap(icons.GetIconByIndex(i));
        pixbufs = g_list_append(pixbufs, g_object_ref(bitmap.GetPixbuf()));
    }
    gtk_window_set_default_icon_list(pixbufs);
    g_list_free_full(pixbufs, g_object_unref);
}
