// Logged in with nothing arriving, no window of the client paints: a panel
// that asks another to repaint from inside its own drawing keeps both (and
// the window around them) painting every frame for as long as the session
// lasts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/window.h>

#include "main.h"
#include "pixel_compare.h"
#include "voro_lineedit.h"
#include "tvconfig.h"
#include "voro_popup_manager.h"
#include "voro_popup_window.h"
#include "voro_sky_bar.h"
#include "voro_status_bar.h"
#include "window_fixture.h"

namespace {

// Counts the paint events of a window and everything inside it, by name,
// but for those of the command line: its text cursor blinks (a change on
// the screen) for some seconds after the last key.
class paint_counter {
public:
    paint_counter(wxWindow* top, wxWindow* command_line) : cursor_area(command_line) { watch(top); }
    ~paint_counter() {
        for (auto& w : watched)
            w.first->Unbind(wxEVT_PAINT, w.second);
    }
    void reset() { counts.clear(); }
    const std::map<std::string, int>& paints() const { return counts; }

private:
    bool within_cursor_area(wxWindow* w) const {
        for (wxWindow* p = w; p; p = p->GetParent()) {
            if (p == cursor_area)
                return true;
        }
        const wxRect box = w->GetUpdateRegion().GetBox();
        return w == cursor_area->GetParent() && cursor_area->GetRect().Contains(box);
    }
    static std::string label(wxWindow* w) {
        return std::string(w->GetName().utf8_str()) + "@" + std::to_string(reinterpret_cast<uintptr_t>(w));
    }
    void watch(wxWindow* w) {
        std::function<void(wxPaintEvent&)> f = [this, w](wxPaintEvent& e) {
            if (!within_cursor_area(w))
                counts[label(w)]++;
            e.Skip();
        };
        // Bound last, so called first; the window's own handler follows.
        w->Bind(wxEVT_PAINT, f);
        watched.push_back({w, f});
        for (wxWindow* child : w->GetChildren())
            watch(child);
    }

    wxWindow* cursor_area;
    std::map<std::string, int> counts;
    std::vector<std::pair<wxWindow*, std::function<void(wxPaintEvent&)>>> watched;
};

// Runs the toolkit's events for a while, as the event loop would between
// ticks that bring nothing.
void run_events_for(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string describe(const std::map<std::string, int>& counts) {
    std::string s;
    for (const auto& c : counts)
        s += c.first.substr(0, c.first.find('@')) + ": " + std::to_string(c.second) + "\n";
    return s;
}

class IdlePaintTest : public MainWindowFixture {
protected:
    void log_in_with_everything_shown() {
        tag("login", "Bob");
        tag("hp", "50 100 20 40 80 90");
        tag("xpp", "250 1000");
        tag("enemyhp", "73 the big bad wolf");
        tag("group", "1 2 3 4 5 6 Aldric\n1 1 1 1 1 1 -Wolf-");
        tag("skystate", "110 0 720 12:00 pm");
        tag("icons", "01");
        tag("bf1", "Flee now");
        tag("b1", "Look\nlook");
        tag("event", "tvpong");
        tag("window_create", "inv\nInventory\n40 20\ninventory\nnoscroll nowrap");
        feed(";schdiv;gossip;echdiv;Aldric gossips, 'hello'\n;tchudiv;");
        feed("The room is quiet.\n> ");
    }
};

TEST_F(IdlePaintTest, NoWindowPaintsWhileNothingHappens) {
    struct {
        int layout;
        int channel_window;
        int map_docked;
        int popup_open;
    } rows[] = {{0, 1, 1, 0}, {1, 0, 1, 1}, {2, 1, 0, 1}};
    for (const auto& r : rows) {
        TvConfig::SetLayout(r.layout);
        TvConfig::SetChannelWindow(r.channel_window);
        TvConfig::SetAutomapDocked(r.map_docked);
        destroy_window();
        mw = new_window();
        log_in_with_everything_shown();
        if (r.popup_open)
            mw->popup_manager->buttons->toggle_state();
        ASSERT_TRUE(mw->status_bar->IsShownOnScreen());
        ASSERT_TRUE(mw->status_bar->sky_bar()->IsShownOnScreen());
        paint_counter counter(mw, mw->input_window);
        run_events_for(700);  // the login's own paints and any flashing settle
        counter.reset();
        run_events_for(1000);
        EXPECT_TRUE(counter.paints().empty()) << "layout " << r.layout << ", paints in an idle second:\n"
                                              << describe(counter.paints());
    }
    TvConfig::SetLayout(0);
    TvConfig::SetChannelWindow(0);
    TvConfig::SetAutomapDocked(1);
}

// The sky is still drawn with the bar whenever the bar changes for a
// reason of its own.
TEST_F(IdlePaintTest, SkyIsRepaintedWithTheBar) {
    tag("login", "Bob");
    tag("skystate", "110 0 720 12:00 pm");
    voro_sky_bar* sky = mw->status_bar->sky_bar();
    paint_counter counter(mw, mw->input_window);
    run_events_for(500);
    struct {
        const char* what;
        std::function<void()> act;
    } reasons[] = {
        {"ping", [&] { tag("event", "tvpong"); }},
        {"icons", [&] { tag("icons", "1"); }},
        {"time", [&] { tag("skystate", "110 0 900 3:00 pm"); }},
        {"scroll lock", [&] { mw->repaint_status_bar(); }},
    };
    for (const auto& r : reasons) {
        counter.reset();
        sky->canvas->Clear(voro_BLUE);  // a stale picture the redraw must replace
        r.act();
        run_events_for(200);
        voro_bitmap expected(sky->canvas->GetWidth(), sky->canvas->GetHeight());
        sky->repaint_dc(expected);
        EXPECT_TRUE(same_pixels(expected, *sky->canvas)) << r.what << ": the sky was not drawn again";
    }
}

}  // namespace
