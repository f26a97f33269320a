// The server's "config" commands through a real main window: each line of
// the input is one payload (at most a tag's size), applied in order, so
// that switches, flashes and the menu check marks meet every sequence.
#include <string>

#include <wx/wx.h>

#include "fuzz_support.h"
#include "main.h"
#include "menus.h"
#include "tvconfig.h"

namespace {

voro_mw& the_window() {
    static voro_mw* mw = [] {
        fuzz_start_toolkit();
        fuzz_start_preferences();
        return fuzz_new_main_window();
    }();
    return *mw;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_window_target_flags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voro_mw& mw = the_window();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string payload = input.substr(start, end - start);
        if (payload.size() > size_t(TAG_DATA_MAX))
            payload.resize(TAG_DATA_MAX);
        config_command parsed = parse_config_command(payload.c_str());
        if (parsed.keyword >= 0 && !config_keyword(parsed.keyword))
            __builtin_trap();
        mw.process_tagged_data("config", payload.c_str(), int(payload.size()));
        // The map size items follow the automap switch whatever came.
        bool shown = TvConfig::GetAutomapEnable() != 0;
        if (mw.menu_bar->IsEnabled(12412) != shown)
            __builtin_trap();
        start = end + 1;
    }
    fuzz_run_events();
    return 0;
}
