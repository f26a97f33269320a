// The client as the desktop sees it: the icon bundle, and the icon and the
// class that every top-level window carries.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <string>
#include <utility>
#include <vector>

#include "desktop.h"
#include "dialogs.h"
#include "release.h"
#include "voro_automap.h"
#include "voro_popup_manager.h"
#include "voro_popup_window.h"
#include "window_fixture.h"

namespace {

typedef std::vector<std::pair<int, int>> sizes;

// Both the bundle and each window's property are compared with this list as whole vectors, so the
// order counts as well as the sizes.
const sizes WINDOW_ICON_SIZES = {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};

// Null when the window has no GTK widget yet or the widget is not realized; callers must check
// before asking for an X id.
GdkWindow* x_window_of(wxWindow* w) {
    GtkWidget* widget = static_cast<GtkWidget*>(w->GetHandle());
    return widget ? gtk_widget_get_window(widget) : nullptr;
}

// The sizes of the pictures in the window's _NET_WM_ICON, in their order.
sizes icon_sizes(wxWindow* w) {
    GdkWindow* window = x_window_of(w);
    // Without an X11 window the result is empty, which fails the comparison with the expected
    // sizes instead of skipping it.
    if (!window || !GDK_IS_X11_WINDOW(window))
        return {};
    Display* display = GDK_WINDOW_XDISPLAY(window);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    sizes found;
    // The length limit counts 32-bit units, not bytes. The seven expected pictures need 25124
    // pixels plus 14 header values, 25138 in all, well under 1 << 20.
    if (XGetWindowProperty(display, GDK_WINDOW_XID(window), XInternAtom(display, "_NET_WM_ICON", False), 0,
                           1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return found;
    // Format 32 arrives as longs: width, height, then width x height pixels.
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    // A missing property still returns Success, but with format 0 and no items, so the loop does
    // not run. Each step passes one header and its pixels: a 16x16 picture moves i by 2 + 256 =
    // 258.
    for (unsigned long i = 0; data && format == 32 && i + 2 <= count;) {
        const unsigned long width = values[i], height = values[i + 1];
        found.push_back({int(width), int(height)});
        i += 2 + width * height;
    }
    if (data)
        XFree(data);
    return found;
}

// The instance name comes first and the class second, the order expect_icon_and_class relies on.
// Both are copied into strings before Xlib's buffers are freed.
std::pair<std::string, std::string> window_class(wxWindow* w) {
    GdkWindow* window = x_window_of(w);
    if (!window || !GDK_IS_X11_WINDOW(window))
        return {};
    XClassHint hint = {nullptr, nullptr};
    if (!XGetClassHint(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &hint))
        return {};
    std::pair<std::string, std::string> names(hint.res_name ? hint.res_name : "",
                                              hint.res_class ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

// Show() only queues work in GTK; the yield lets pending events run, so the X window and its
// properties can be read afterwards.
void show(wxWindow* w) {
    w->Show();
    wxYield();
}

}  // namespace

class DesktopWindows : public MainWindowFixture {
protected:
    void SetUp() override {
        // The handler list is shared by the whole process and SetUp runs for each test, so the
        // handler is added only once; wxImage then owns it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // As the client starts: named before its first window.
        name_for_desktop(*wxTheApp);
        // Set before the base SetUp, so that windows made from there on can pick the icon up.
        use_application_icon();
        MainWindowFixture::SetUp();
    }
    void expect_icon_and_class(wxWindow* w, const char* what) {
        EXPECT_EQ(icon_sizes(w), WINDOW_ICON_SIZES) << what;
        EXPECT_EQ(window_class(w), std::make_pair(std::string(TOVIC_APP_ID), std::string(TOVIC_WINDOW_CLASS)))
            << what;
    }
};

// A plain TEST without the fixture, so it has to register the PNG handler itself.
TEST(ApplicationIcons, HoldEverySizeTheWindowsCarry) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxIconBundle& icons = application_icons();
    sizes found;
    for (size_t i = 0; i < icons.GetIconCount(); i++) {
        const wxIcon icon = icons.GetIconByIndex(i);
        EXPECT_TRUE(icon.IsOk());
        found.push_back({icon.GetWidth(), icon.GetHeight()});
    }
    EXPECT_EQ(found, WINDOW_ICON_SIZES);
    // The toolkit picks the nearest size for a request between two.
    EXPECT_EQ(icons.GetIcon(wxSize(16, 16)).GetWidth(), 16);
    EXPECT_EQ(icons.GetIcon(wxSize(128, 128)).GetWidth(), 128);
}

TEST_F(DesktopWindows, MainWindowCarriesTheIconAndTheClass) {
    expect_icon_and_class(mw, "main window");
}

TEST_F(DesktopWindows, MapFrameDialogsAndPopupsCarryThemToo) {
    ASSERT_NE(global_automap_frame, nullptr);
    show(global_automap_frame);
    expect_icon_and_class(global_automap_frame, "map frame");

    show(mw->quit_warning);
    expect_icon_and_class(mw->quit_warning, "quit warning");
    mw->quit_warning->Hide();
    show(mw->disconnect_warning);
    expect_icon_and_class(mw->disconnect_warning, "disconnect warning");
    mw->disconnect_warning->Hide();

    // The first line, "inv", is the name find_window looks up below. The payload goes straight to
    // the tag handler, with no decoder or socket involved.
    const std::string payload = "inv\nInventory\n40 20\ninventory\nnoscroll nowrap";
    mw->process_tagged_data("window_create", payload.c_str(), int(payload.size()));
    voro_popup_window* popup = mw->popup_manager->find_window("inv");
    ASSERT_NE(popup, nullptr);
    show(popup);
    expect_icon_and_class(popup, "popup window");
}
