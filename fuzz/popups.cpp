// Popup window definitions and the text that fills them, through a real
// main window and its menu bar: definitions with lines missing, sizes
// of any int, names of any bytes, more popups than the menu holds; appends
// and diverts to names that exist or not; opening, closing, the Control
// keys, the menu, positions saved and reset, disconnects, fonts and themes.
// No popup may be larger than the screen; the menu never holds more than
// its sixteen popup items.
#include <string>

#include <wx/wx.h>

#include "fuzz_support.h"
#include "main.h"
#include "tvconfig.h"
#include "voro_main_window.h"
#include "voro_popup_manager.h"
#include "voro_popup_window.h"

namespace {

const int SCREEN_WIDTH = 1280, SCREEN_HEIGHT = 1024;

const char* const NAMES[] = {"inv", "score", "who", "legend", "Inv", "", "a&b", "tab\there"};
const int NAME_COUNT = int(sizeof NAMES / sizeof NAMES[0]);
const char* const OPTIONS[] = {"", "noscroll", "nowrap", "menuonly", "NOSCROLL nowrap menuonly",
                               "menuonlyx", "  nowrap  "};
const int OPTION_COUNT = int(sizeof OPTIONS / sizeof OPTIONS[0]);
// Refresh commands stay away from the client's slow and exiting commands.
const char* const REFRESH[] = {"inventory", "", "//disconnect", "//echo refreshed", "who"};
const int REFRESH_COUNT = int(sizeof REFRESH / sizeof REFRESH[0]);

voro_mw& the_window() {
    static voro_mw* mw = [] {
        fuzz_start_toolkit();
        fuzz_start_preferences();
        global_display_xsize = SCREEN_WIDTH;
        global_display_ysize = SCREEN_HEIGHT;
        return fuzz_new_main_window();
    }();
    return *mw;
}

// A number the way a server might send it: small, huge, negative or junk.
std::string size_word(fuzz_reader& in) {
    switch (in.byte() % 5) {
    case 0: return std::to_string(in.number(200));
    case 1: return std::to_string(-in.number(100000));
    case 2: return std::to_string(int64_t(in.number(65536)) * 1000003);
    case 3: return "2147483647";
    default: return in.bytes(size_t(in.number(12)));
    }
}

std::string name(fuzz_reader& in) {
    if (in.byte() % 4 == 0)
        return in.bytes(size_t(in.number(600)));
    return NAMES[in.number(NAME_COUNT)];
}

// Five lines, or fewer, or any bytes.
std::string definition(fuzz_reader& in) {
    int form = in.byte() % 8;
    if (form == 0)
        return in.bytes(size_t(in.number(TAG_DATA_MAX + 1)));
    std::string lines[5] = {name(in), in.bytes(size_t(in.number(80))),
                            size_word(in) + " " + size_word(in), REFRESH[in.number(REFRESH_COUNT)],
                            OPTIONS[in.number(OPTION_COUNT)]};
    int count = form == 1 ? in.number(5) : 5;
    std::string payload;
    for (int i = 0; i < count; i++)
        payload += lines[i] + (i < 4 ? "\n" : "");
    return payload;
}

void tag(voro_mw& mw, const char* tag_name, const std::string& payload) {
    mw.process_tagged_data(tag_name, payload.c_str(), int(payload.size()));
}

void run_operation(voro_mw& mw, fuzz_reader& in) {
    switch (in.byte() % 10) {
    case 0:
    case 1:
    case 2:
        tag(mw, "window_create", definition(in));
        break;
    case 3: {  // a refill, or an append, perhaps left open
        static const char* const OPEN[] = {"divert", "append"};
        static const char* const CLOSE[] = {"undivert", "unappend"};
        int kind = in.byte() & 1;
        tag(mw, OPEN[kind], name(in));
        std::string text = in.bytes(size_t(in.number(300)));
        mw.process_socket_data(text.data(), int(text.size()));
        if (in.byte() % 4)
            tag(mw, CLOSE[kind], "");
        break;
    }
    case 4:
        mw.logged_in = in.byte() % 4 != 0;
        mw.toggle_popup_window(in.number(24) - 2);
        break;
    case 5:
        mw.popup_menu_select(12446 + in.number(20) - 2);
        break;
    case 6:
        switch (in.byte() % 4) {
        case 0: mw.popup_manager->save_positions(); break;
        case 1: mw.popup_manager->reset_positions(); break;
        case 2: mw.socket_disconnect("Gone."); break;
        default: TvConfig::SetPopupDisplay(in.byte() & 1); break;
        }
        break;
    case 7:
        if (voro_popup_button* b = mw.popup_manager->nth_button(in.number(8) + 1)) {
            if (b->window)
                b->window->Close();
        }
        break;
    case 8: {
        voro_popup_window* w = mw.popup_manager->find_window(NAMES[in.number(NAME_COUNT)]);
        if (w)
            w->Move(in.number(8000) - 4000, in.number(8000) - 4000);
        break;
    }
    case 9:
        if (in.byte() & 1) {
            mw.global_change_theme(0);
        } else {
            mw.zoom_in();
            mw.zoom_out();
        }
        break;
    }
    global_shutdown_flag = 0;
}

void check(voro_mw& mw) {
    FUZZ_CHECK(mw.popup_menu_count >= 0 && mw.popup_menu_count <= voro_popup_manager::MENU_ITEMS_MAX);
    FUZZ_CHECK(mw.popup_manager->count() <= voro_popup_manager::POPUPS_MAX);
    for (int i = 1;; i++) {
        voro_popup_button* b = mw.popup_manager->nth_button(i);
        if (!b)
            break;
        FUZZ_CHECK(strlen(b->name) <= size_t(voro_button::CAPTION_MAX));
        if (!b->window)
            continue;
        wxSize s = b->window->GetSize();
        FUZZ_CHECK(s.x <= SCREEN_WIDTH && s.y <= SCREEN_HEIGHT);
        if (b->window->IsShown()) {
            wxPoint p = b->window->GetPosition();
            FUZZ_CHECK(p.x < SCREEN_WIDTH && p.y < SCREEN_HEIGHT);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_window_target_flags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voro_mw& mw = the_window();
    // Each input starts with no popups and an empty display.
    mw.forget_popup_output();
    mw.popup_manager->clear();
    mw.main_display->clear_scrollback();
    mw.display_set_default_colors();
    fuzz_run_events();
    fuzz_reader in(data, size);
    while (!in.done())
        run_operation(mw, in);
    check(mw);
    fuzz_run_events();
    return 0;
}
