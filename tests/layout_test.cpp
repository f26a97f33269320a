// The window layout: where every panel goes for a client size and the
// preferences, the docking of the automap and the group display, and the
// size keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main.h"
#include "random.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_automap.h"
#include "voro_direction_buttons.h"
#include "voro_fkey_manager.h"
#include "voro_group_display.h"
#include "voro_hint_buttons.h"
#include "voro_lineedit.h"
#include "voro_main_window.h"
#include "voro_popup_manager.h"
#include "voro_status_bar.h"
#include "window_fixture.h"

namespace {

// Writes a rectangle as "x,y WxH", the form of the expected texts in the table, so a failure
// prints both rectangles readably.
std::string str(const layout_rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// A window of 1000 x 700 with nothing but the output and the command line.
layout_input bare(int width = 1000, int height = 700) {
    // Fields not set here keep the defaults of layout_input. The cases switch single panels on
    // from this state, and those that leave layout at 2 get the left column filled from the
    // bottom.
    layout_input in;
    in.width = width;
    in.height = height;
    in.layout = 2;
    in.input_height = 48;
    return in;
}

// One row of the table: a function that changes the bare input, and the rectangles to check.
// Rectangles not listed are not compared, so a row names just the ones its rule is about.
struct placement_case {
    const char* what;
    std::function<void(layout_input&)> set;
    // A pointer to a member of layout_result paired with its expected text, which lets one loop
    // check different rectangles for each row.
    std::vector<std::pair<const layout_rect layout_result::*, const char*>> expected;
    int left_margin;
};

TEST(Layout, PlacesEachPanelByItsRules) {
    using R = layout_result;
    const placement_case cases[] = {
        {"only output and input", [](layout_input&) {},
         {{&R::input, "0,652 1000x48"}, {&R::main, "0,0 1000x652"}}, 0},
        {"find bar open: 30 pixels off the output, just above the input",
         [](layout_input& in) { in.find_bar = 1; },
         {{&R::find, "0,622 1000x30"}, {&R::main, "0,0 1000x622"}, {&R::input, "0,652 1000x48"}}, 0},
        {"find bar above the status strip",
         [](layout_input& in) {
             // Stacked upwards from the bottom: 700 - 48 for the input leaves 652, one status row
             // of 21 leaves 631, and the find bar of 30 leaves 601 for the output.
             in.find_bar = 1;
             in.status_display = 1;
             in.hp_bar = 1;
         },
         {{&R::status_display, "0,631 1000x21"}, {&R::find, "0,601 1000x30"}, {&R::main, "0,0 1000x601"}},
         0},
        {"channel 25 of 400 pixels above the status strip",
         [](layout_input& in) {
             // 448 less the input's 48 leaves 400 pixels, which makes the channel height readable
             // as a percentage: 25 percent is 100, and the output keeps 300.
             in.height = 448;
             in.logged_in = 1;
             in.channel_window = 1;
             in.channel_height = 25;
         },
         {{&R::channel, "0,0 1000x100"}, {&R::main, "0,100 1000x300"}}, 0},
        {"channel window waits for the login",
         [](layout_input& in) {
             in.channel_window = 1;
         },
         {{&R::main, "0,0 1000x652"}}, 0},
        {"enemy and health bars: two rows",
         [](layout_input& in) {
             // The enemy bar needs a row of its own beside the health bar: 2 x 21 = 42, and 652 -
             // 42 = 610.
             in.status_display = 1;
             in.enemy_bar = in.hp_bar = 1;
         },
         {{&R::status_display, "0,610 1000x42"}, {&R::main, "0,0 1000x610"}}, 0},
        {"experience bar alone: one row",
         [](layout_input& in) {
             in.status_display = 1;
             in.exp_bar = 1;
         },
         {{&R::status_display, "0,631 1000x21"}, {&R::main, "0,0 1000x631"}}, 0},
        {"status bar below the input, reserved before the login",
         [](layout_input& in) { in.status_bar = 1; },
         {{&R::status_bar, "0,679 1000x21"}, {&R::input, "0,631 1000x48"}}, 0},
        {"keypad and hint buttons in the right column",
         [](layout_input& in) { in.direction_buttons = in.hint_buttons = 1; },
         {{&R::direction, "901,2 97x130"}, {&R::hint, "901,134 97x566"},
          {&R::main, "0,0 899x652"}},
         0},
        {"hint buttons alone start at the top",
         [](layout_input& in) { in.hint_buttons = 1; },
         {{&R::hint, "901,2 97x698"}, {&R::input, "0,652 899x48"}}, 0},
        {"function keys and popup bar span to the right edge",
         [](layout_input& in) {
             // The right column takes 101 pixels from the input (1000 - 101 = 899) but nothing
             // from the bottom bars. The popup bar starts where the function keys end and gets
             // 1000 - 358 = 642.
             in.hint_buttons = 1;
             in.fkey_bar = in.popup_bar = 1;
             in.fkey_width = 358;
         },
         {{&R::fkey, "0,654 358x46"}, {&R::popup, "358,654 642x46"}, {&R::input, "0,606 899x48"}},
         0},
        {"popup bar alone starts at the margin",
         [](layout_input& in) { in.popup_bar = 1; },
         {{&R::popup, "0,654 1000x46"}}, 0},
        {"left top: docked map, group below it",
         [](layout_input& in) {
             // The column is as wide as the map with 2 pixels on either side: 2 + 203 + 2 = 207.
             // The group takes over the map's width and starts 10 pixels below it, at 2 + 224 + 10
             // = 236.
             in.layout = 1;
             in.automap_docked = 1;
             in.automap_width = 203;
             in.automap_height = 224;
             in.group = 1;
             in.group_height = 50;
         },
         {{&R::automap, "2,2 203x224"}, {&R::group, "2,236 203x50"}, {&R::main, "207,0 793x652"}},
         207},
        {"left top, floating map, no group: the centre starts at the edge",
         [](layout_input& in) { in.layout = 1; }, {{&R::main, "0,0 1000x652"}}, 0},
        {"left top, group alone: a 160-pixel column",
         [](layout_input& in) {
             // Without a docked map the group brings its own width: 2 + 160 + 2 = 164, which
             // leaves 836 for the input.
             in.layout = 1;
             in.group = 1;
             in.group_height = 50;
         },
         {{&R::group, "2,2 160x50"}, {&R::input, "164,652 836x48"}}, 164},
        {"left bottom: map at the bottom, group above it",
         [](layout_input& in) {
             // Counted from the bottom edge: the map starts at 700 - 2 - 224 = 474, and the group
             // ends 10 pixels above it, at 474 - 10 - 50 = 414.
             in.automap_docked = 1;
             in.automap_width = 203;
             in.automap_height = 224;
             in.group = 1;
             in.group_height = 50;
         },
         {{&R::automap, "2,474 203x224"}, {&R::group, "2,414 203x50"}}, 207},
        {"left bottom, group above the function keys",
         [](layout_input& in) {
             // The function keys keep the bottom 46 pixels, so the group moves up to 700 - 46 - 2
             // - 50 = 602. The keys themselves start right of the column.
             in.group = 1;
             in.group_height = 50;
             in.fkey_bar = 1;
             in.fkey_width = 358;
         },
         {{&R::group, "2,602 160x50"}, {&R::fkey, "164,654 358x46"}}, 164},
        {"embedded: the left column stays empty",
         [](layout_input& in) {
             // With layout 0 the docked map and the group claim no column, so the left margin
             // stays 0 and the output keeps the full width.
             in.layout = 0;
             in.automap_docked = 1;
             in.automap_width = 203;
             in.automap_height = 224;
             in.group = 1;
         },
         {{&R::main, "0,0 1000x652"}}, 0},
    };
    for (const auto& c : cases) {
        // A fresh input for each row, so that no setting carries over from the row before.
        layout_input in = bare();
        c.set(in);
        layout_result r;
        compute_layout(in, r);
        for (const auto& e : c.expected)
            EXPECT_EQ(str(r.*e.first), e.second) << c.what;
        EXPECT_EQ(r.left_margin, c.left_margin) << c.what;
    }
}

// A window dragged to 1 x 1 or fed absurd preferences never hands a panel a
// size below 1 and never overflows.
TEST(Layout, NoPanelGetsAnEmptySizeWhateverTheInput) {
    // The fixed seed makes the 5000 inputs the same on each run, so a failure can be repeated.
    NRandom rng;
    rng.seed(7);
    const int sizes[] = {1, 2, 5, 30, 300, 1280, 100000};
    for (int i = 0; i < 5000; i++) {
        layout_input in;
        // The subtraction turns a draw from 1 to 7 into an index of the seven sizes; it relies on
        // rnd(n) starting at 1.
        in.width = sizes[rng.rnd(7) - 1];
        in.height = sizes[rng.rnd(7) - 1];
        // Gives -1 to 3, so layout numbers on both sides of the valid 0 to 2 are tried as well.
        in.layout = rng.rnd(5) - 2;
        in.logged_in = rng.rnd() & 1;
        in.direction_buttons = rng.rnd() & 1;
        in.hint_buttons = rng.rnd() & 1;
        in.automap_docked = rng.rnd() & 1;
        in.automap_width = sizes[rng.rnd(7) - 1];
        in.automap_height = sizes[rng.rnd(7) - 1];
        in.group = rng.rnd() & 1;
        in.group_height = sizes[rng.rnd(7) - 1];
        in.fkey_bar = rng.rnd() & 1;
        in.fkey_width = 358;
        in.popup_bar = rng.rnd() & 1;
        in.status_bar = rng.rnd() & 1;
        in.status_display = 1;
        in.hp_bar = rng.rnd() & 1;
        in.enemy_bar = rng.rnd() & 1;
        in.channel_window = 1;
        in.channel_height = 80;
        // 5000 is taller than most of the window heights drawn above, so the input alone often
        // asks for more room than there is.
        in.input_height = (rng.rnd() & 1) ? 5000 : 24;
        layout_result r;
        compute_layout(in, r);
        // Panels that are switched off are checked too: their rectangles must also keep a size of
        // at least 1.
        for (const layout_rect* rect : {&r.direction, &r.hint, &r.automap, &r.group, &r.fkey, &r.popup,
                                        &r.status_bar, &r.input, &r.status_display, &r.channel, &r.main}) {
            // ASSERT stops at the first bad rectangle, which keeps thousands of rounds from
            // repeating the same failure.
            ASSERT_GE(rect->width, 1);
            ASSERT_GE(rect->height, 1);
        }
    }
}

// Stand-ins for the panels, recording where the layout puts them.
struct fake_direction_buttons : voro_direction_buttons {
    using voro_direction_buttons::voro_direction_buttons;
    // Counts the theme changes that reach this panel, for tests that check how a call is passed
    // on.
    int themes = 0;
    void show_handler(int) override {}
    void resize() override {}
    void change_theme() override { themes++; }
};

// The overrides do nothing, so position, size and the shown flag can be read without the work of
// the real buttons.
struct fake_hint_buttons : voro_hint_buttons {
    using voro_hint_buttons::voro_hint_buttons;
    int themes = 0;
    void show_handler(int) override {}
    void resize() override {}
    void change_theme() override { themes++; }
};

struct fake_fkey_manager : voro_fkey_manager {
    using voro_fkey_manager::voro_fkey_manager;
    int themes = 0;
    void show_handler(int) override {}
    void resize() override {}
    void change_theme() override { themes++; }
};

struct fake_popup_manager : voro_popup_manager {
    using voro_popup_manager::voro_popup_manager;
    int themes = 0;
    void show_handler(int) override {}
    void resize() override {}
    void change_theme() override { themes++; }
};

// Turns a panel class into one that can be created with just a parent and a size. It does no
// layout of its own, so the rectangle it holds is the one given from outside.
template <class Panel>
struct fake_panel : Panel {
    fake_panel(wxWindow* parent, int width, int height)
        : Panel(parent, wxID_ANY, "fake", wxDefaultPosition, wxSize(width, height), 0) {
        // The qualification is needed because the base class depends on the template parameter,
        // and a bare SetSize would not be looked up there.
        Panel::SetSize(width, height);
    }
    void resize(int) override {}
    void repaint_dc(voro_bitmap& c) override { c.Clear(voro_color(0, 0, 0)); }
};

struct fake_group_display : fake_panel<voro_group_display> {
    using fake_panel<voro_group_display>::fake_panel;
    void add_member(int kind) {
        auto* m = new hpbar_display_data;
        m->kind = kind;
        m->next = members;
        members = m;
    }
    ~fake_group_display() override {
        while (members) {
            // The link has to be read before the node is deleted. When the loop ends members is
            // null, so the base destructor, which runs afterwards, finds an empty list.
            hpbar_display_data* next = members->next;
            delete members;
            members = next;
        }
    }
};

// A main window of about 1000 x 700 for each test. Tests change preferences through TvConfig, most
// of which lay the window out again, and then read positions back as text with where().
class LayoutWindow : public MainWindowFixture {
protected:
    LayoutWindow() { show_window = false; }
    void SetUp() override {
        // Read before the base class sets up the window, so the value restored later is the one
        // from before the test.
        saved_layout = TvConfig::GetLayout();
        MainWindowFixture::SetUp();
        mw->SetClientSize(1000, 700);
        // Lets pending size events run, so that they do not arrive in the middle of a test.
        wxYield();
    }
    // TvConfig outlives the window, so a preference left changed would leak into the next test.
    // The layout returns to its saved value, the others to fixed ones. A test that touches a
    // further preference must add it here.
    void TearDown() override {
        MainWindowFixture::TearDown();
        TvConfig::SetLayout(saved_layout);
        TvConfig::SetHintButton(1);
        TvConfig::SetDirectionButton(0);
        TvConfig::SetFkeyButton(0);
        TvConfig::SetPopupDisplay(1);
        TvConfig::SetGroupStatus(1);
        TvConfig::SetAutomapDocked(1);
        TvConfig::SetAutomapEnable(1);
        TvConfig::SetInputHeight(48);
        TvConfig::SetChannelHeight(25);
        TvConfig::SetStatusBar(1);
        TvConfig::SetHpbarEnable(1);
        TvConfig::SetExpDisplay(1);
        TvConfig::SetEnemyHpbarEnable(1);
    }
    // Asked from the window each time, because the size actually granted may differ from the one
    // requested; expected positions are built from these values.
    int width() { return mw->GetClientSize().GetWidth(); }
    int height() { return mw->GetClientSize().GetHeight(); }
    static std::string where(wxWindow* w) {
        wxRect r = w->GetRect();
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height);
    }
    // For panels that are not wxWindows but keep their own position and size. The text has the
    // same form as above.
    static std::string where(const voro_transparent_window* g) {
        return std::to_string(g->xpos) + "," + std::to_string(g->ypos) + " " + std::to_string(g->xsize) +
               "x" + std::to_string(g->ysize);
    }

    // The window's own group gives way to a stand-in.
    template <class T, class U>
    static void replace(T*& slot, U* fake) {
        delete slot;
        slot = fake;
    }

    int saved_layout = 2;
};

TEST_F(LayoutWindow, PlacesThePanelsThatExist) {
    TvConfig::SetLayout(1);
    TvConfig::SetGroupStatus(0);
    TvConfig::SetAutomapEnable(0);
    TvConfig::SetDirectionButton(1);
    TvConfig::SetFkeyButton(1);
    replace(mw->direction_buttons, new fake_direction_buttons(mw));
    replace(mw->hint_buttons, new fake_hint_buttons(mw));
    replace(mw->fkey_manager, new fake_fkey_manager(mw));
    replace(mw->popup_manager, new fake_popup_manager(mw));
    mw->resize();
    const int W = width(), H = height();
    // The column is 101 pixels wide with the buttons 2 pixels inside it, hence W - 99: at a width
    // of 1000 they start at 901.
    EXPECT_EQ(where(mw->direction_buttons), std::to_string(W - 99) + ",2 97x130");
    EXPECT_EQ(where(mw->hint_buttons), std::to_string(W - 99) + ",134 97x" + std::to_string(H - 134));
    EXPECT_EQ(where(mw->fkey_manager), "0," + std::to_string(H - 46) + " 358x46");
    EXPECT_EQ(where(mw->popup_manager), "358," + std::to_string(H - 46) + " " + std::to_string(W - 358) + "x46");
    // Below the input: the status bar's row (kept before the login too);
    // above it: two rows of the status strip.
    EXPECT_EQ(where(mw->input_window), "0," + std::to_string(H - 115) + " " + std::to_string(W - 101) + "x48");
    // From the bottom: 46 for the keys and popups, 21 for the status bar, 48 for the input and 42
    // for two status rows make 157. At a height of 700 the output gets 543.
    EXPECT_EQ(where(mw->main_display), "0,0 " + std::to_string(W - 101) + "x" + std::to_string(H - 157));
    EXPECT_EQ(mw->hint_buttons->shown, 1);

    // Switched off by its preference, a panel is hidden and gives its room back.
    TvConfig::SetDirectionButton(0);
    // No resize() follows, so the setters themselves must hide the panel and lay the window out
    // again.
    TvConfig::SetHintButton(0);
    EXPECT_EQ(mw->direction_buttons->shown, 0);
    EXPECT_EQ(mw->hint_buttons->shown, 0);
    EXPECT_EQ(where(mw->main_display), "0,0 " + std::to_string(W) + "x" + std::to_string(H - 157));
}

TEST_F(LayoutWindow, DockedPanelsMoveBetweenTheColumnAndTheOutput) {
    voro_automap_display* map = mw->automap_display;
    // At this size the map measures 203 x 224, the numbers the positions below are built from.
    map->set_size(11);
    auto* group = new fake_group_display(mw, 20, 20);
    group->add_member(0);
    // The main window and the output display each hold a pointer to the group, and both must name
    // the same object for it to move between column and text.
    mw->group_display = group;
    mw->main_display->docked_group = group;

    TvConfig::SetLayout(1);
    EXPECT_EQ(map->GetParent(), mw);
    EXPECT_EQ(group->GetParent(), mw);
    // Mode 1 stands for the left column, 2 for inside the output; SetLayout changes it together
    // with the parent.
    EXPECT_EQ(group->get_dock_mode(), 1);
    EXPECT_EQ(where(map), "2,2 203x224");
    // Width comes from the map, height from the group itself, so the height is read back and not
    // written as a number.
    EXPECT_EQ(where(group), "2,236 203x" + std::to_string(group->get_ysize()));
    EXPECT_EQ(mw->main_display->GetPosition().x, 207);

    // Embedded: both go inside the output text, the map in its top right
    // corner, the group below it once logged in.
    TvConfig::SetLayout(0);
    wxWindow* text = &mw->main_display->textctrl;
    EXPECT_EQ(map->GetParent(), text);
    EXPECT_EQ(group->GetParent(), text);
    EXPECT_EQ(group->get_dock_mode(), 2);
    EXPECT_EQ(mw->main_display->GetPosition().x, 0);
    // The margin follows the configured automap size, so it is computed from that and not fixed.
    const int tw = text->GetSize().GetWidth(), m = 2 * TvConfig::GetAutomapSize();
    EXPECT_EQ(where(map), std::to_string(tw - 203 - m) + "," + std::to_string(m) + " 203x224");
    EXPECT_FALSE(map->IsShown()) << "hidden until the login";
    // While the map is hidden the group takes the top place. The login shows the map and pushes
    // the group down to 10 pixels below it.
    EXPECT_EQ(group->GetPosition().y, m);
    mw->process_tagged_data("login", "", 0);
    EXPECT_TRUE(map->IsShown());
    EXPECT_EQ(where(group), std::to_string(tw - 203 - m) + "," + std::to_string(224 + m + 10) + " 203x" +
                                std::to_string(group->get_ysize()));
}

TEST_F(LayoutWindow, GroupInsideTheOutputFollowsItsPreferenceAndMembers) {
    auto* group = new fake_group_display(mw, 20, 20);
    mw->group_display = group;
    mw->main_display->docked_group = group;
    mw->main_display->docked_automap = nullptr;
    TvConfig::SetLayout(0);
    // Integer division: a text 800 pixels wide gives the group 160 and puts it at 800 - 160 - 10 =
    // 630. Without members its height is 1.
    const int tw = mw->main_display->textctrl.GetSize().GetWidth();
    // Without an automap the group stands a fifth of the width from the right.
    EXPECT_EQ(where(group), std::to_string(tw - tw / 5 - 10) + ",10 " + std::to_string(tw / 5) + "x1");
    // Shown by hand first, so the check proves that ResetSize hides an empty group and not that it
    // was hidden already.
    group->Show();
    mw->main_display->ResetSize();
    EXPECT_FALSE(group->IsShown()) << "no members";
    group->add_member(0);
    group->add_member(1);
    group->Show();
    mw->main_display->ResetSize();
    EXPECT_TRUE(group->IsShown());
    // 46 pixels for one member of kind 0 and one of kind 1. The sum is kept in its parts because
    // the two kinds do not take the same height.
    EXPECT_EQ(group->GetSize().GetHeight(), 2 + 24 + 13 + 1 + 6);
    TvConfig::SetGroupStatus(0);
    EXPECT_FALSE(group->IsShown());
}

TEST_F(LayoutWindow, InputAndChannelHeightsStayInTheirBounds) {
    enum { INPUT, CHANNEL };
    struct {
        const char* what;
        int which;
        int start;
        // The sign alone is used, to pick the growing or the shrinking call. The amount comes from
        // the window: 12 pixels for the input, 5 percent for the channel.
        int step;
        // Steps past a limit end on the limit: 30 - 12 = 18 becomes 24, 78 + 5 = 83 becomes 80,
        // and 12 - 5 = 7 becomes 10.
        int expected;
    } cases[] = {
        {"input grows without bound", INPUT, 780, +1, 792},
        {"input shrinks by 12", INPUT, 60, -1, 48},
        {"input stops at 24", INPUT, 30, -1, 24},
        {"channel grows by 5", CHANNEL, 25, +1, 30},
        {"channel stops at 80", CHANNEL, 78, +1, 80},
        {"channel stops at 10", CHANNEL, 12, -1, 10},
    };
    for (const auto& c : cases) {
        if (c.which == INPUT) {
            TvConfig::SetInputHeight(c.start);
            c.step > 0 ? mw->incr_input_window_size() : mw->decr_input_window_size();
            EXPECT_EQ(TvConfig::GetInputHeight(), c.expected) << c.what;
        } else {
            TvConfig::SetChannelHeight(c.start);
            c.step > 0 ? mw->incr_chan_window_size() : mw->decr_chan_window_size();
            EXPECT_EQ(TvConfig::GetChannelHeight(), c.expected) << c.what;
        }
    }
    TvConfig::SetInputHeight(60);
    mw->resize();
    EXPECT_EQ(mw->input_window->GetSize().GetHeight(), 60);
}

// A character file written by hand, and a window dragged down to nothing.
TEST_F(LayoutWindow, AbsurdSizesLeaveASaneLayout) {
    // Far taller than the 300-pixel window set below, so the layout has to cut the input down and
    // still leave the output a row.
    TvConfig::SetInputHeight(5000);
    TvConfig::SetChannelHeight(80);
    mw->SetClientSize(300, 300);
    mw->resize();
    EXPECT_GE(mw->main_display->GetSize().GetHeight(), 1);
    EXPECT_GE(mw->input_window->GetSize().GetWidth(), 1);
    mw->SetClientSize(1, 1);
    wxYield();
    mw->resize();
    // The casts give both pointers one type, which a braced list in a range loop needs.
    for (wxWindow* w : {static_cast<wxWindow*>(mw->main_display), static_cast<wxWindow*>(mw->input_window)}) {
        EXPECT_GE(w->GetSize().GetWidth(), 1);
        EXPECT_GE(w->GetSize().GetHeight(), 1);
    }
    // With each optional panel off, input and output must fill the window exactly, which shows
    // that the extreme sizes left nothing behind. At 800 x 600 the input starts at 552.
    TvConfig::SetInputHeight(48);
    TvConfig::SetGroupStatus(0);
    TvConfig::SetHintButton(0);
    TvConfig::SetPopupDisplay(0);
    TvConfig::SetStatusBar(0);
    TvConfig::SetHpbarEnable(0);
    TvConfig::SetExpDisplay(0);
    TvConfig::SetEnemyHpbarEnable(0);
    TvConfig::SetAutomapEnable(0);
    mw->SetClientSize(800, 600);
    wxYield();
    mw->resize();
    const int W = width(), H = height();
    EXPECT_EQ(where(mw->input_window), "0," + std::to_string(H - 48) + " " + std::to_string(W) + "x48");
    EXPECT_EQ(where(mw->main_display), "0,0 " + std::to_string(W) + "x" + std::to_string(H - 48));
}

TEST_F(LayoutWindow, HandEditedCharacterFileIsBoundedBeforeTheLayout) {
    std::string path = (home->path / ".config/morvane/Zed.cfg").string();
    // The file lies in the fixture's own home directory, under the name that the login below uses.
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("<single_config>\n    <name>Zed</name>\n    <input_height>5000</input_height>\n"
          "    <channel_window_enable>1</channel_window_enable>\n"
          "    <channel_window_height>80</channel_window_height>\n    <current_layout>7</current_layout>\n"
          "    <current_theme>-3</current_theme>\n</single_config>\n",
          f);
    fclose(f);
    mw->SetClientSize(300, 300);
    // The login loads the character file, so its values reach the window without passing through
    // the setters one by one.
    mw->process_tagged_data("login", "Zed", 3);
    // 7 names no layout and falls back to 2; the input height of 5000 falls back to 48. The
    // channel height of 80 is at its upper limit and is kept.
    EXPECT_EQ(TvConfig::GetLayout(), 2);
    EXPECT_EQ(TvConfig::GetInputHeight(), 48);
    EXPECT_EQ(TvConfig::GetChannelHeight(), 80);
    for (wxWindow* w : {static_cast<wxWindow*>(mw->main_display), static_cast<wxWindow*>(mw->input_window)}) {
        EXPECT_GE(w->GetSize().GetWidth(), 1);
        EXPECT_GE(w->GetSize().GetHeight(), 1);
    }
    EXPECT_EQ(mw->input_window->GetSize().GetHeight(), 48);
}

TEST_F(LayoutWindow, ResizeEventIgnoresRepeatsOfTheSameSize) {
    mw->last_client_width = width();
    mw->last_client_height = height();
    TvConfig::Instance()->current->input_height = 96;  // behind the setter's back
    // The event carries no size. The handler has to ask the window and compare the answer with
    // last_client_width and last_client_height.
    wxSizeEvent event;
    mw->OnResize(event);
    EXPECT_EQ(mw->input_window->GetSize().GetHeight(), 48) << "same size: nothing to do";
    // One differing dimension is enough to count as a new size. The new layout then picks up the
    // height of 96 written above.
    mw->last_client_width = 1;
    mw->OnResize(event);
    EXPECT_EQ(mw->input_window->GetSize().GetHeight(), 96);
    EXPECT_EQ(mw->last_client_width, width());
}

// A minimised window reports a client area of 0 x 0.
class minimised_window : public voro_mw {
public:
    using voro_mw::voro_mw;
    // Off at first, so the window is created and laid out with its real size until a test sets it.
    int minimised = 0;

protected:
    // wxWidgets answers GetClientSize() through this virtual, so the override also reaches the
    // window's own calls.
    void DoGetClientSize(int* width, int* height) const override {
        if (minimised) {
            *width = *height = 0;
            return;
        }
        voro_mw::DoGetClientSize(width, height);
    }
};

TEST_F(LayoutWindow, MinimisedWindowIsLaidOutWithTheLastRealSize) {
    destroy_window();
    auto* w = new_window<minimised_window>();
    // The checks, the fixture's helpers and its clean-up go through mw, so it must name the new
    // window.
    mw = w;
    TvConfig::SetGroupStatus(0);
    TvConfig::SetHintButton(0);
    TvConfig::SetPopupDisplay(0);
    TvConfig::SetStatusBar(0);
    TvConfig::SetHpbarEnable(0);
    TvConfig::SetExpDisplay(0);
    TvConfig::SetEnemyHpbarEnable(0);
    TvConfig::SetAutomapEnable(0);
    // Stands for the size remembered before minimising. It is set after the preferences, whose
    // setters may lay the window out and remember the real size.
    mw->last_client_width = 640;
    mw->last_client_height = 480;
    w->minimised = 1;
    wxSizeEvent event;
    mw->OnResize(event);
    EXPECT_EQ(mw->last_client_width, 640) << "0 x 0 is not remembered";
    EXPECT_EQ(mw->last_client_height, 480);
    // 480 - 48 = 432, so the remembered size was used and not 0 x 0.
    EXPECT_EQ(where(mw->input_window), "0,432 640x48");
    EXPECT_EQ(where(mw->main_display), "0,0 640x432");
}

TEST_F(LayoutWindow, ThemeChangeReachesEveryButtonGroup) {
    auto* hint = new fake_hint_buttons(mw);
    auto* keys = new fake_fkey_manager(mw);
    replace(mw->hint_buttons, hint);
    replace(mw->fkey_manager, keys);
    // Each counter must read exactly 1 afterwards: the change reaches the panel and is not passed
    // on twice.
    mw->global_change_theme(0);
    EXPECT_EQ(hint->themes, 1);
    EXPECT_EQ(keys->themes, 1);
}

}  // namespace
