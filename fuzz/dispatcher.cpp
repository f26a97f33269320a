// The tag dispatcher and the stream decoder through a real main window:
// server bytes in pieces, tags with any payload, the client's own commands,
// poll ticks and window sizes, in the order the input says.
#include <string>

#include <wx/wx.h>

#include "fuzz_support.h"
#include "main.h"
#include "voro_main_window.h"

namespace {

const char* const TAG_NAMES[] = {
    "login", "map",      "walkfail", "dirs",   "areaname", "combat",   "ncombat",
    "uuid",  "enemyhp",  "group",    "xpp",    "event",    "hp",       "sound",
    "bclear", "window_create", "append", "unappend", "chdiv", "chudiv", "divert",
    "undivert", "config", "skystate", "icons", "votemenu3", "votemenu", "b3",
    "bf5",   "bf0",      "b0",       "bx",     "Login",    "",
};
const int TAG_NAME_COUNT = int(sizeof TAG_NAMES / sizeof TAG_NAMES[0]);

// Client commands that neither end the program nor reach the network.
const char* const COMMANDS[] = {
    "//echo hello", "//clear", "//history", "//commands", "//help", "//icons 1 2",
    "//soundtest x", "//disconnect", "//chanclear", "tvping", "look", "",
};
const int COMMAND_COUNT = int(sizeof COMMANDS / sizeof COMMANDS[0]);

voro_mw& the_window() {
    static voro_mw* mw = [] {
        fuzz_start_toolkit();
        fuzz_start_preferences();
        return fuzz_new_main_window();
    }();
    return *mw;
}

void run_operation(voro_mw& mw, fuzz_reader& in) {
    switch (in.byte() % 10) {
    case 0:
    case 1:
    case 2:
    case 3: {  // server bytes, the most common
        std::string piece = in.bytes(size_t(in.number(4096)) + 1);
        mw.process_socket_data(piece.data(), int(piece.size()));
        break;
    }
    case 4:
    case 5: {
        const char* name = TAG_NAMES[in.number(TAG_NAME_COUNT)];
        std::string payload = in.bytes(size_t(in.number(600)));
        mw.process_tagged_data(name, payload.c_str(), int(payload.size()));
        break;
    }
    case 6:
        mw.handle_async_control_command(COMMANDS[in.number(COMMAND_COUNT)], in.byte() & 1);
        break;
    case 7: {
        mw.OnTimer();
        break;
    }
    case 8:
        mw.SetSize(200 + in.number(1200), 150 + in.number(900));
        fuzz_run_events();
        break;
    case 9:
        mw.display_set_default_colors();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_window_target_flags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voro_mw& mw = the_window();
    // Each input starts from an empty display, in the text state.
    mw.main_display->clear_scrollback();
    mw.display_set_default_colors();
    fuzz_reader in(data, size);
    while (!in.done())
        run_operation(mw, in);
    delayed_url_available = 0;  // a clicked address must not start a browser
    fuzz_run_events();
    return 0;
}
