/*
 * Brings up the shared state the fuzz targets run on: first the toolkit, then a preferences folder
 * of their own, then a main window on top of both. Each of the two starts does its work once per
 * process, so a target may call them again at no cost. Every window or preference change a target
 * makes therefore lasts from one input to the next unless the target resets it.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <wx/wx.h>

#include "main.h"
#include "tvconfig.h"

namespace {

void assert_aborts(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg) {
    fprintf(stderr, "wx assertion at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
            func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    abort();
}

std::string temporary_home;

// The error_code overload reports failure without throwing, since an exception leaving an exit
// handler would terminate the process.
void remove_home() {
    std::error_code ec;
    std::filesystem::remove_all(temporary_home, ec);
}

}  // namespace

void fuzz_start_toolkit() {
    static bool started = false;
    if (started)
        return;
    started = true;
    int argc = 1;
    char name[] = "fuzz";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "fuzz: cannot start the toolkit (no X display?)\n");
        exit(1);
    }
    // SetActiveTarget returns the previous target, which the caller then owns.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(assert_aborts);
    wxTheApp->CallOnInit();
    create_global_fonts();
}

void fuzz_start_preferences() {
    static bool started = false;
    if (started)
        return;
    started = true;
    // In memory where there is such a folder: saves flush to disk.
    char pattern[] = "/dev/shm/tovic-fuzz-home-XXXXXX";
    char fallback[] = "/tmp/tovic-fuzz-home-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        home = mkdtemp(fallback);
    if (!home)
        abort();
    // Copied because home points into a local array that mkdtemp filled in, while remove_home
    // needs the path at exit.
    temporary_home = home;
    atexit(remove_home);
    setenv("HOME", home, 1);
    load_system_config();
}

void fuzz_run_events() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

voro_mw* fuzz_new_main_window() {
    voro_mw* w = new voro_mw("Morvane", wxDefaultPosition, wxSize(984, 728));
    w->poll_timer.Stop();
    w->ping_timer.Stop();
    w->save_timer.Stop();
    w->started = 1;  // a tick must not connect anywhere
    w->Show();
    fuzz_run_events();
    return w;
}

// The list is static because *argv keeps pointing into it after the return. With *argc at 2, the
// flag goes in at index 1, behind the program name, and *argc becomes 3; the closing null is not
// counted.
void fuzz_window_target_flags(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char no_leaks[] = "-detect_leaks=0";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, no_leaks);  // later flags on the command line win
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}
