/*
 * Turns a definition sent by the server into a frame plus a toggle button, and keeps the buttons
 * in two linked lists, one for the bar and one for popups reached only through the menu. A button
 * owns its window: deleting the button destroys the frame, while closing only hides it. Each holds
 * a pointer to the other, which whichever goes first must clear. Opening and closing send commands
 * that may destroy the button, so its methods test a weak reference before touching members again.
 * Frame positions and sizes pass through TvConfig records keyed by name.
 */
#include "voro_popup_manager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include "screen.h"
#include "tvconfig.h"
#include "util.h"
#include "voro_popup_menu_host.h"
#include "voro_popup_window.h"

// ---------------------------------------------------------------------------
// The definition tag

namespace {

// atoi without its undefined overflow: the value is held at the int range.
int clamped_number(const char* text) {
    // Null reads as 0, so the result of next_arg can be passed straight in when a line has no
    // second number.
    if (!text)
        return 0;
    errno = 0;
    long long v = strtoll(text, nullptr, 10);
    return saturate_to_int(v);
}

// One line of text at p, cut at DEFINITION_LINE_MAX; *next is past its '\n', or null
// when the text ends without one.
std::string read_line(const char* p, const char** next) {
    const char* end = strchr(p, '\n');
    size_t n = end ? size_t(end - p) : strlen(p);
    *next = end ? end + 1 : nullptr;
    // Only the copy is cut: *next was taken from the real line end, so an overlong line does not
    // spill into the following field.
    return std::string(p, std::min(n, size_t(popup_definition::DEFINITION_LINE_MAX)));
}

}  // namespace

int parse_popup_definition(const char* payload, popup_definition& out) {
    out = popup_definition();
    if (!payload)
        return 0;
    std::string lines[5];
    const char* p = payload;
    for (int i = 0; i < 5; i++) {
        lines[i] = read_line(p, &p);
        // Four newlines are required, though the fifth line may be empty. With "a\nb\n80 25\n" the
        // fourth read finds an empty text without a newline, p becomes null and the definition is
        // refused, with out still at its defaults.
        if (!p && i < 4)
            return 0;
        if (!p)
            break;
    }
    // The name is the button's caption, the menu item's label and the key
    // every lookup compares: a window without one could not be named.
    out.name = lines[0].substr(0, voro_button::CAPTION_MAX);
    if (out.name.empty())
        return 0;
    out.title = lines[1];
    out.cols = clamped_number(lines[2].c_str());
    out.rows = clamped_number(next_arg(lines[2].c_str()));
    out.refresh_command = lines[3];
    const char* word = lines[4].c_str();
    while (*word == ' ' || *word == '\t')
        word++;
    for (; word && *word; word = next_arg(word)) {
        if (wordcmp(word, "noscroll"))
            out.noscroll = 1;
        else if (wordcmp(word, "nowrap"))
            out.nowrap = 1;
        else if (wordcmp(word, "menuonly"))
            out.menuonly = 1;
    }
    return 1;
}

// A name as a menu label that shows it as it is: '&' would start a
// mnemonic and a tab an accelerator.
wxString popup_menu_label(const char* name) {
    wxString label = from_latin1(name);
    label.Replace("&", "&&");
    label.Replace("\t", " ");
    return label;
}

// Undoes the escaping the way the toolkit does: "A&B" becomes the label "A&&B" and reads back as
// "A&B", while a tab stays a space. Lookups by label must compare with this text, not with the raw
// name.
wxString popup_menu_text(const char* name) { return wxMenuItem::GetLabelText(popup_menu_label(name)); }

void popup_screen_size(int* width, int* height) {
    int w = global_display_xsize, h = global_display_ysize;
    // One unknown dimension discards both, so width and height come from the same source. The last
    // fallback of 640 by 480 keeps both results positive, which callers that clamp to a range
    // starting at 1 depend on.
    if (w <= 0 || h <= 0) {
        wxRect area = wxDisplay(0u).GetClientArea();
        w = area.GetWidth();
        h = area.GetHeight();
    }
    *width = w > 0 ? w : 640;
    *height = h > 0 ? h : 480;
}

// ---------------------------------------------------------------------------
// The button

voro_popup_button::voro_popup_button(wxWindow* parent, const char* window_name)
    : voro_button(parent, wxID_ANY) {
    toggle = 1;
    Bind(wxEVT_BUTTON, &voro_popup_button::clicked_handler, this);
    set_name(window_name);
}

voro_popup_button::~voro_popup_button() {
    if (window) {
        // Destroy() on a frame is deferred by wxWidgets, so the window's destructor can run after
        // this button is gone. Clearing its back pointer first keeps that destructor from calling
        // unlink_window on a dead button.
        window->button = nullptr;
        window->Hide();
        window->Destroy();
        window = nullptr;
    }
}

void voro_popup_button::clicked_handler(wxCommandEvent&) { toggle_state(); }

namespace {

void check_menu(const char* name, int on) {
    voro_popup_menu_host::current()->check_popup_menu_item(name, on);
}

void send_window_line(const char* verb, const char* name) {
    Buffer line;  // cut at the line capacity like any command
    line.append(verb);
    line.append(name);
    button_actions().run_command(line.c_str(), 0);
}

}  // namespace

void voro_popup_button::toggle_state() {
    if (!window)
        return;
    // The commands come from the server and may be client commands that
    // disconnect, which destroys this button and its window.
    wxWeakRef<voro_popup_button> alive(this);
    if (window->IsShown()) {
        check_menu(name, 0);
        set_button_state(BUTTON_NORMAL);
        close_window();
    } else {
        check_menu(name, 1);
        set_button_state(BUTTON_PRESSED);
        send_window_line("tvlwindow open ", name);
        // The refresh is a command too, so both the button and the window are tested again after
        // it, before the frame is shown.
        if (alive && window)
            window->cmd_refresh();
        if (alive && window) {
            // Show comes before the move because the window manager may place the frame anew when
            // it appears.
            window->Show(true);
            window->move_onto_screen();
        }
    }
    if (alive)
        transfer_focus_main(this);
}

// Also called by the frame's own close handler, so it resets the menu check and the button itself
// instead of relying on toggle_state. The frame is only hidden and can be opened again with its
// text.
void voro_popup_button::close_window() {
    wxWeakRef<voro_popup_button> alive(this);
    send_window_line("tvlwindow close ", name);
    if (!alive)
        return;
    check_menu(name, 0);
    set_button_state(BUTTON_NORMAL);
    if (window)
        window->Hide();
}

// Called from the window's destructor; it only forgets the pointer, and only if it is still this
// button's window.
void voro_popup_button::unlink_window(voro_popup_window* w) {
    if (window == w)
        window = nullptr;
}

// ---------------------------------------------------------------------------
// The manager

voro_popup_manager::voro_popup_manager(wxWindow* parent_window)
    : voro_transparent_window(parent_window) {}

voro_popup_manager::~voro_popup_manager() {
    destroy_list(&buttons);
    destroy_list(&menu_only_buttons);
}

void voro_popup_manager::destroy_list(voro_popup_button** list) {
    while (*list) {
        // The head moves on before the delete, so the list never starts at a button that is being
        // destroyed.
        voro_popup_button* b = *list;
        *list = b->next;
        delete b;
    }
}

void voro_popup_manager::create_window(const char* payload) {
    popup_definition d;
    // A name already in use is ignored, not redefined: the existing window keeps its size, command
    // and options.
    if (!parse_popup_definition(payload, d) || find_window(d.name.c_str()) || count() >= POPUPS_MAX)
        return;
    voro_popup_window* w = new voro_popup_window(parent, from_latin1(d.title.c_str()));
    popup_data record = TvConfig::GetPopupData(d.name.c_str());
    // A saved width of 0 means no frame size is stored, so the server's columns and rows decide.
    // Otherwise the user's last pixel size wins.
    if (record.width != 0)
        w->set_frame_size(record.width, record.height);
    else
        w->set_text_size(d.cols, d.rows);
    w->set_refresh_command(d.refresh_command.c_str());
    w->display.scroll_locked = 1;
    w->display.bordered = 0;
    w->resize();
    w->display.textctrl.top_anchored = 1;
    w->Move(record.x, record.y);
    // The server's text size is stored even when a saved frame size was used, because
    // reset_positions needs it to get back to the defined size.
    record.text_width = d.cols;
    record.text_height = d.rows;
    TvConfig::SavePopupData(record);
    if (d.noscroll)
        w->display.set_scrollbar_enable(0);
    if (d.nowrap)
        w->display.set_line_wrap_enable(0);

    voro_popup_button* b = new voro_popup_button(parent, d.name.c_str());
    b->window = w;
    w->button = b;
    voro_popup_menu_host::current()->add_popup_menu_item(b);
    if (d.menuonly) {
        b->next = menu_only_buttons;
        menu_only_buttons = b;
        b->Hide();
        return;
    }
    b->next = buttons;
    buttons = b;
    b->Show(shown != 0);
    // The new button goes to the front of the list and takes the first place, so the others must
    // all shift by one.
    resize();
}

voro_popup_window* voro_popup_manager::find_window(const char* name) {
    if (!name)
        return nullptr;
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b; b = b->next) {
            // The match is exact and case-sensitive. A button whose window is gone is passed over,
            // so its name can be defined again.
            if (b->window && strcmp(b->name, name) == 0)
                return b->window;
        }
    }
    return nullptr;
}

voro_ansi_display* voro_popup_manager::find_display(const char* name) {
    voro_popup_window* w = find_window(name);
    return w ? &w->display : nullptr;
}

// With three bar buttons and two menu-only ones, 4 gives the first menu-only button, while 0 and 6
// give null. Lists are newest first, so a new bar popup becomes number 1 and moves the others up.
voro_popup_button* voro_popup_manager::nth_button(int n) {
    if (n <= 0)
        return nullptr;
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b; b = b->next) {
            if (--n == 0)
                return b;
        }
    }
    return nullptr;
}

int voro_popup_manager::count() const {
    int n = 0;
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b; b = b->next)
            n++;
    }
    return n;
}

void voro_popup_manager::toggle_window(int n) {
    if (voro_popup_button* b = nth_button(n))
        b->toggle_state();
}

voro_popup_button* voro_popup_manager::find_button_by_label(const wxString& label) {
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b; b = b->next) {
            // Names that differ only by a tab against a space show the same text; the first one
            // found is returned.
            if (popup_menu_text(b->name) == label)
                return b;
        }
    }
    return nullptr;
}

// Menu-only buttons are left out, so showing the bar does not reveal them.
void voro_popup_manager::show_handler(int on) {
    for (voro_popup_button* b = buttons; b; b = b->next)
        b->Show(on != 0);
}

void voro_popup_manager::resize() {
    // A height of 30 gives squares of 23 pixels, and the third button (i = 2) starts at xpos + 4 +
    // 2 * 27 = xpos + 58. The side never drops below 1, and x is computed wide so that it cannot
    // overflow.
    int s = ysize - 7 < 1 ? 1 : ysize - 7;
    int i = 0;
    for (voro_popup_button* b = buttons; b; b = b->next, i++) {
        long long x = xpos + 4 + static_cast<long long>(i) * (s + 4);
        b->SetSize(saturate_to_int(x), ypos + 4, s, s);
    }
}

void voro_popup_manager::change_theme() {
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b; b = b->next)
            b->redraw_bitmaps();
    }
}

void voro_popup_manager::change_button_font() { change_theme(); }

void voro_popup_manager::change_font(voro_font* font) {
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b; b = b->next) {
            if (b->window)
                b->window->change_font(font);
        }
    }
}

void voro_popup_manager::start_newbie_demo_mode_flashing() {
    for (voro_popup_button* b = buttons; b; b = b->next)
        b->start_newbie_demo_mode_flashing();
}

void voro_popup_manager::save_positions() {
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b; b = b->next) {
            if (!b->window)
                continue;
            // The record is read before it is changed so that the stored text size survives the
            // save.
            popup_data record = TvConfig::GetPopupData(b->name);
            wxPoint p = b->window->GetPosition();
            wxSize s = b->window->GetSize();
            record.x = p.x;
            record.y = p.y;
            record.width = s.x;
            record.height = s.y;
            TvConfig::SavePopupData(record);
        }
    }
}

void voro_popup_manager::reset_positions() {
    for (voro_popup_button* list : {buttons, menu_only_buttons}) {
        for (voro_popup_button* b = list; b && b->window; b = b->next) {
            popup_data record = TvConfig::GetPopupData(b->name);
            b->window->Move(0, 0);
            b->window->set_text_size(record.text_width, record.text_height);
            // Zero width makes create_window use the server's size the next time this popup is
            // defined.
            record.x = record.y = record.width = record.height = 0;
            TvConfig::SavePopupData(record);
        }
    }
}

void voro_popup_manager::clear() {
    // Must come first: positions are read from the live frames, which the next two calls destroy.
    save_positions();
    destroy_list(&buttons);
    destroy_list(&menu_only_buttons);
    voro_popup_menu_host::current()->clear_popup_menu();
}
