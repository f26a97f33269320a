// Channel diverts through a real main window: names of any bytes and
// length, bursts of new channels up to the window's cap and past it, diverts
// without undiverts and nested ones, text in pieces, page flips, tab moves,
// clicks, clears and window sizes, in the order the input says.
#include <string>

#include <wx/wx.h>

#include "fuzz_support.h"
#include "main.h"
#include "tvconfig.h"
#include "voro_channel_window.h"
#include "voro_main_window.h"

namespace {

voro_mw& the_window() {
    static voro_mw* mw = [] {
        fuzz_start_toolkit();
        fuzz_start_preferences();
        voro_mw* w = fuzz_new_main_window();
        w->logged_in = 1;  // the layout shows the channel window
        TvConfig::SetChannelWindow(1);
        fuzz_run_events();
        return w;
    }();
    return *mw;
}

// A divert tag as the server frames it: the name cannot hold a ';'.
std::string divert_tag(const std::string& name) {
    std::string clean;
    for (char c : name)
        clean.push_back(c == ';' ? ':' : c);
    return ";schdiv;" + clean + ";echdiv;";
}

channel_entry* nth_channel(voro_channel_window& w, int n) {
    channel_entry* c = w.channels;
    for (int i = 0; c && i < n; i++)
        c = c->next;
    return c;
}

void press(wxWindow* button, wxEventType type) {
    wxMouseEvent e(type);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

// New channels by the hundred: the tabs shrink, the cap holds.
void burst(voro_mw& mw, fuzz_reader& in) {
    int n = 1 + in.number(1100);
    char name[32];
    int seed = in.number(100000);
    for (int i = 0; i < n; i++) {
        snprintf(name, sizeof(name), "c%d-%d", seed, i);
        mw.channel_divert(name);
        mw.display_socket_data("x\n", 2);
    }
    FUZZ_CHECK(mw.channel_window->channel_count() <= voro_channel_window::CHANNEL_COUNT_MAX);
}

void run_operation(voro_mw& mw, fuzz_reader& in) {
    voro_channel_window& w = *mw.channel_window;
    switch (in.byte() % 12) {
    case 0:
    case 1: {  // a divert with any name, through the decoder
        std::string tag = divert_tag(in.bytes(size_t(in.number(120))));
        mw.process_socket_data(tag.data(), int(tag.size()));
        break;
    }
    case 2:
    case 3: {  // server text, diverted or not
        std::string piece = in.bytes(size_t(in.number(600)) + 1);
        mw.process_socket_data(piece.data(), int(piece.size()));
        break;
    }
    case 4:
        mw.process_socket_data(";tchudiv;", 9);
        break;
    case 5:
        if (channel_entry* c = nth_channel(w, in.number(64)))
            press(c->button.get(), in.byte() & 1 ? wxEVT_LEFT_DOWN : wxEVT_LEAVE_WINDOW);
        break;
    case 6:
        if (channel_entry* c = nth_channel(w, in.number(64)))
            press(&c->button->mover, wxEVT_LEFT_DOWN);
        break;
    case 7:
        press(w.paging_button.get(), in.byte() & 1 ? wxEVT_LEFT_DOWN : wxEVT_RIGHT_DOWN);
        break;
    case 8:
        mw.handle_async_control_command("//chanclear", 0);
        break;
    case 9:
        mw.SetSize(1 + in.number(1400), 1 + in.number(1000));
        fuzz_run_events();
        break;
    case 10:
        if (in.byte() % 8 == 0)
            burst(mw, in);
        else
            TvConfig::SetChannelDupe(in.byte() & 1);
        break;
    case 11:
        mw.set_channel_window_scrolling(in.byte() & 1);
        mw.clear_channel_window_selection();
        mw.update_all_displays_changed_flag();
        break;
    }
}

void check_invariants(voro_channel_window& w) {
    int count = 0;
    bool seen_all = false;
    for (channel_entry* c = w.channels; c; c = c->next) {
        count++;
        FUZZ_CHECK(strlen(c->name) <= size_t(channel_entry::CHANNEL_NAME_MAX));
        FUZZ_CHECK(!c->next || strcmp(c->name, c->next->name) < 0);
        FUZZ_CHECK(c->page == 0 || c->page == 1);
        seen_all = seen_all || c == w.all_channel;
    }
    FUZZ_CHECK(count == w.channel_count());
    FUZZ_CHECK(!w.all_channel || seen_all);
    FUZZ_CHECK(!w.current || w.current->page == w.page);
    FUZZ_CHECK(w.page == 0 || w.page == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_window_target_flags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voro_mw& mw = the_window();
    // Each input starts with no channels and no divert, in the text state.
    mw.channel_undivert();
    mw.channel_window->clear();
    mw.main_display->clear_scrollback();
    mw.display_set_default_colors();
    fuzz_reader in(data, size);
    while (!in.done())
        run_operation(mw, in);
    check_invariants(*mw.channel_window);
    fuzz_run_events();
    return 0;
}
