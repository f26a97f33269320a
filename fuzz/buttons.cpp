// Button definitions as the server sends them: any tag name that the
// dispatcher hands to the bars (or not), any payload, "bclear", bars of any
// size, shown or hidden, theme changes and the connection's resets, applied
// to the three real bars in a frame.
#include <cstring>
#include <memory>
#include <string>

#include <wx/wx.h>

#include "fuzz_support.h"
#include "main.h"
#include "voro_direction_buttons.h"
#include "voro_fkey_manager.h"
#include "voro_hint_buttons.h"
#include "voro_theme.h"

namespace {

// One frame and the three bars built as its children. Members initialise in declaration order, so
// the pad exists before the body runs its initial_setup().
struct bars {
    wxFrame* frame;
    voro_fkey_manager keys;
    voro_hint_buttons hints;
    voro_direction_buttons pad;

    explicit bars(wxFrame* f) : frame(f), keys(f), hints(f), pad(f) { pad.initial_setup(); }
};

// Builds the bars on the first call and returns the same ones afterwards, so texts, sizes,
// visibility and theme carry over from one input to the next. They are never deleted. Toolkit,
// preferences and themes are set up before the first window is made.
bars& the_bars() {
    static bars* b = [] {
        fuzz_start_toolkit();
        fuzz_start_preferences();
        initialize_themes();
        current_button_theme = button_theme_blue;
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(0, 0), wxSize(800, 600));
        frame->Show();
        auto* all = new bars(frame);
        // The bars tile the 800x600 frame: keys along the bottom (554 + 46 = 600), hints under the
        // pad on the right (134 + 466 = 600).
        all->keys.SetSize(0, 554, voro_fkey_manager::calc_min_xsize(46), 46);
        all->pad.SetSize(700, 2, 97, 130);
        all->hints.SetSize(700, 134, 97, 466);
        fuzz_run_events();
        return all;
    }();
    return *b;
}

// A name the dispatcher would hand on, or any bytes.
std::string tag_name(fuzz_reader& in) {
    static const char* const FORMS[] = {"b%d", "bf%d", "b%dt", "b%dt%d", "bf%dx"};
    // Values 0 to 4 pick a format, 5 takes raw input bytes as the name.
    int form = in.byte() % 6;
    if (form == 5)
        return in.bytes(size_t(in.number(TAG_NAME_MAX + 1)));
    // Gives -5 to 34, so numbers below, inside and above the valid ranges all turn up.
    int n = in.number(40) - 5;
    if (in.byte() & 1) {
        // Two draws reach up to 29999 * 1000 + 999 = 29999999, which still fits an int.
        n = in.number(30000) * 1000;
        n += in.number(1000);
    }
    char name[TAG_NAME_MAX + 1];
    // Formats with a single %d ignore the second n. snprintf cuts the name at TAG_NAME_MAX
    // characters.
    snprintf(name, sizeof name, FORMS[form], n, n);
    return name;
}

void check_limits(bars& b) {
    for (auto& k : b.keys.buttons) {
        FUZZ_CHECK(strlen(k->text) <= size_t(voro_fkey_button::TEXT_MAX));
        FUZZ_CHECK(k->line1.length() <= voro_image_button::MAX_CAPTION_CHARS);
        FUZZ_CHECK(k->line2.length() <= voro_fkey_button::LINE2_MAX);
    }
    for (auto& h : b.hints.buttons) {
        FUZZ_CHECK(strlen(h->name) <= size_t(voro_button::CAPTION_MAX));
        FUZZ_CHECK(strlen(h->command) <= size_t(voro_command_button::COMMAND_MAX));
        // A hint button that is shown while its bar is shown must not be disabled; with the bar
        // hidden any state passes.
        FUZZ_CHECK(!h->IsShown() || h->button_state != BUTTON_DISABLED || !b.hints.shown);
    }
}

void run_operation(bars& b, fuzz_reader& in) {
    switch (in.byte() % 8) {
    case 0:
    case 1:
    case 2: {  // a definition, routed as the dispatcher routes it
        std::string name = tag_name(in);
        // The + 1 lets a payload reach exactly TAG_DATA_MAX bytes. It is handed on as a C string,
        // so a NUL among the bytes ends it early.
        std::string payload = in.bytes(size_t(in.number(TAG_DATA_MAX + 1)));
        int number = 0;
        voro_tag_kind kind = classify_tag(name.c_str(), &number);
        if (kind == TAG_FKEY_BUTTON)
            b.keys.setup_button(name.c_str(), payload.c_str());
        else if (kind == TAG_HINT_BUTTON)
            b.hints.setup_button(name.c_str(), payload.c_str());
        else if (kind == TAG_BCLEAR)
            b.hints.clear();
        // The parsers on their own take any name.
        fkey_definition f;
        // Runs whatever kind the tag was; the number is checked only when the parser accepts the
        // definition.
        if (parse_fkey_definition(name.c_str(), payload.c_str(), f))
            FUZZ_CHECK(f.number >= 1 && f.number <= voro_fkey_manager::KEY_COUNT);
        hint_definition h;
        if (parse_hint_definition(name.c_str(), payload.c_str(), h))
            FUZZ_CHECK(h.number >= 1 && h.number <= voro_hint_buttons::BUTTON_COUNT);
        break;
    }
    case 3: {  // bars of any size, down to nothing
        // Sizes run from -50 to 849, so zero and negative ones reach SetSize too.
        int w = in.number(900) - 50, h = in.number(900) - 50;
        int which = in.byte() % 3;
        int x = in.number(800);
        int y = in.number(600);
        voro_transparent_window* bar = which == 0 ? static_cast<voro_transparent_window*>(&b.keys)
                                       : which == 1 ? static_cast<voro_transparent_window*>(&b.hints)
                                                    : static_cast<voro_transparent_window*>(&b.pad);
        bar->SetSize(x, y, w, h);
        break;
    }
    case 4: {
        int on = in.byte() & 1;
        switch (in.byte() % 3) {
        case 0: b.keys.Show(on); break;
        case 1: b.hints.Show(on); break;
        default: b.pad.Show(on); break;
        }
        break;
    }
    case 5:
        // The bars share this global, so it is set before they are told of the change.
        current_button_theme = button_theme_for_code(in.byte());
        b.keys.change_theme();
        b.hints.change_theme();
        b.pad.change_theme();
        break;
    case 6:  // a disconnect, then a connection
        b.keys.enable_buttons(false);
        b.pad.disable();
        b.hints.disable_cmd_buttons();
        b.hints.enable_disconnected_buttons();
        // An odd byte goes on to the connection; an even one leaves the bars disconnected for the
        // operations that follow.
        if (in.byte() & 1) {
            b.hints.disable_cmd_buttons();
            b.keys.enable_buttons(true);
        }
        break;
    case 7:
        b.pad.enable();
        b.pad.enable(decode_exit_mask(in.bytes(2).c_str()));
        b.hints.start_newbie_demo_mode_flashing();
        voro_embedded_window::animation_update(in.number(1000));
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_window_target_flags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bars& b = the_bars();
    fuzz_reader in(data, size);
    while (!in.done())
        run_operation(b, in);
    // The limits are checked once, after the whole sequence and before pending events run.
    check_limits(b);
    fuzz_run_events();
    return 0;
}
