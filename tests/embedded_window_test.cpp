// Self-drawn panel base: canvas sizing, repainting, the animation list and
// the attention flash; and the geometry holder of panel groups.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "voro_embedded_window.h"
#include "voro_transparent_window.h"

namespace {

// Records what the base asks of a panel.
class probe_panel : public voro_embedded_window {
public:
    // The parent frame owns the panel and destroys it with itself, so panels are made with new and
    // deleted by hand only where a test is about destruction.
    probe_panel(wxWindow* parent, const wxSize& size)
        : voro_embedded_window(parent, wxID_ANY, "probe", wxPoint(0, 0), size, 0) {}

    std::vector<int> resizes;      // size_changed of each resize call
    std::vector<int> drawn_flash;  // flash_shown at each repaint_dc
    int callbacks = 0;
    // Returned from the callback while flashing is off; 0 takes the panel off the animation list.
    int keep_animating = 1;
    bool flashing = false;
    voro_color fill = voro_GREEN;
    // Runs in the middle of an animation pass, which lets a test change the list while it is being
    // walked.
    std::function<void()> on_callback;

    void resize(int size_changed) override { resizes.push_back(size_changed); }
    void repaint_dc(voro_bitmap& bmp) override {
        // Noted at every draw, so the length of drawn_flash also counts the draws.
        drawn_flash.push_back(flash_shown);
        bmp.Clear(fill);
    }
    // With flashing set, the flash itself decides how long the panel stays on the list: flash_step
    // returns 0 once its count is used up.
    int animation_callback(int ms) override {
        callbacks++;
        if (on_callback)
            on_callback();
        return flashing ? flash_step(ms) : keep_animating;
    }
};

class EmbeddedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "panels", wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
    }
    void TearDown() override {
        // The list is static and outlives the test, so a panel left on it would be reached through
        // a dead pointer later. Each call removes the head, which is what makes the loop end.
        while (voro_embedded_window::animation_list)
            voro_embedded_window::animation_list->stop_animation();
        frame->Destroy();
        // Destroy() only marks a top-level window for deletion; the idle pass carries it out
        // before the next test begins.
        wxTheApp->ProcessIdle();
    }
    probe_panel* panel(int w = 40, int h = 30) { return new probe_panel(frame, wxSize(w, h)); }

    // Drawing reaches the screen only once the window is mapped: wait for
    // its first paint event (a condition, not a fixed delay).
    bool wait_exposed(probe_panel* p) {
        frame->Raise();
        // Waits at most 500 rounds of 10 ms, about 5 seconds, and stops at the first recorded
        // draw.
        for (int i = 0; i < 500 && p->drawn_flash.empty(); i++) {
            wxYield();
            wxMilliSleep(10);
        }
        return !p->drawn_flash.empty();
    }

    // Copies the linked list in the order a pass walks it, the panel started last in front.
    std::vector<voro_embedded_window*> list() {
        std::vector<voro_embedded_window*> v;
        for (auto* w = voro_embedded_window::animation_list; w; w = w->anim_next)
            v.push_back(w);
        return v;
    }

    wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(EmbeddedWindowTest, NewPanelHasCanvasOfItsSizeAndFlashDefaults) {
    probe_panel* p = panel(40, 30);
    EXPECT_EQ(p->canvas->GetWidth(), 40);
    EXPECT_EQ(p->canvas->GetHeight(), 30);
    EXPECT_EQ(p->flash_period, 200);
    EXPECT_EQ(p->flash_count, 0);
    EXPECT_EQ(p->flash_shown, 0);
    EXPECT_EQ(p->anim_next, nullptr);
    // Sizes below 1 are raised to 1, so a canvas of no area is never made.
    probe_panel* tiny = panel(0, -4);
    EXPECT_EQ(tiny->canvas->GetWidth(), 1);
    EXPECT_EQ(tiny->canvas->GetHeight(), 1);
}

TEST_F(EmbeddedWindowTest, SetSizeTable) {
    struct Case {
        int x, y, w, h;          // x < -100: the two-argument form
        int want_w, want_h;
        int want_changed;
    } cases[] = {
        {-1000, 0, 0, 0, 1, 1, 1},        {-1000, 0, 1, 1, 1, 1, 0},
        {-1000, 0, 50, 20, 50, 20, 1},    {-1000, 0, 50, 20, 50, 20, 0},
        {5, 6, 50, 20, 50, 20, 0},        {-1, 7, 51, 20, 51, 20, 1},
        {3, 4, -7, 2, 1, 2, 1},
    };
    probe_panel* p = panel();
    // The rows share one panel, so want_changed compares a row with the one before it. The first
    // row turns 40x30 into 1x1, a change, and the second asks for 1x1 again, which is none. In the
    // sixth row x = -1 is a real position, not a default.
    for (const Case& c : cases) {
        const unsigned long long before = p->canvas->generation();
        p->resizes.clear();
        if (c.x < -100)
            p->SetSize(c.w, c.h);
        else
            p->SetSize(c.x, c.y, c.w, c.h);
        EXPECT_EQ(p->GetSize(), wxSize(c.want_w, c.want_h));
        EXPECT_EQ(p->canvas->GetWidth(), c.want_w);
        EXPECT_EQ(p->canvas->GetHeight(), c.want_h);
        // resize() is called once per SetSize even when the size stays the same; its argument
        // tells the panel which case it is.
        ASSERT_EQ(p->resizes.size(), 1u);
        EXPECT_EQ(p->resizes[0], c.want_changed) << c.w << "x" << c.h;
        // The generation moves exactly when the size does, so an unchanged value means the drawn
        // content was kept.
        EXPECT_EQ(p->canvas->generation() == before, c.want_changed == 0) << "the canvas starts over";
        if (c.x >= -100) {
            EXPECT_EQ(p->GetPosition(), wxPoint(c.x, c.y));
        }
    }
}

TEST_F(EmbeddedWindowTest, SameSizeKeepsTheCanvasContent) {
    probe_panel* p = panel(20, 10);
    p->SetSize(20, 10);
    p->canvas->DrawPixel(3, 3, voro_RED);
    p->SetSize(0, 0, 20, 10);
    // The mask drops the top byte, since only the colour is compared.
    EXPECT_EQ(p->canvas->row(3)[3] & 0xFFFFFF, voro_RED.pixel_rgb());
    p->resizes.clear();
    // Reports a change although the size is the same, so the panel lays itself out again.
    p->ResetSize();
    EXPECT_EQ(p->resizes, std::vector<int>{1});
}

// The hidden panel is asked twice, by repaint() and by the start of a flash, which draws at once
// on a visible panel. Neither may reach repaint_dc.
TEST_F(EmbeddedWindowTest, RepaintDrawsOnlyWhileShown) {
    probe_panel* p = panel();
    p->repaint();
    EXPECT_EQ(p->drawn_flash.size(), 1u);
    p->Hide();
    p->repaint();
    p->start_newbie_demo_mode_flashing();
    EXPECT_EQ(p->drawn_flash.size(), 1u);
}

// A started panel goes to the front, hence b before a. Starting a again neither moves it nor links
// it twice, which could turn the list into a loop, and stopping a panel that is not listed does
// nothing.
TEST_F(EmbeddedWindowTest, StartAnimationTwiceListsThePanelOnce) {
    probe_panel* a = panel();
    probe_panel* b = panel();
    a->start_animation();
    b->start_animation();
    a->start_animation();
    EXPECT_EQ(list(), (std::vector<voro_embedded_window*>{b, a}));
    a->stop_animation();
    EXPECT_EQ(list(), std::vector<voro_embedded_window*>{b});
    EXPECT_EQ(a->anim_next, nullptr);
    a->stop_animation();
    EXPECT_EQ(list(), std::vector<voro_embedded_window*>{b});
}

// b is unlinked while the pass stands on it, and that clears its anim_next. The walk needs the way
// to c from elsewhere, or c would miss this tick.
TEST_F(EmbeddedWindowTest, FinishedPanelLeavesInTheSamePassAndLaterPanelsStillRun) {
    probe_panel* a = panel();
    probe_panel* b = panel();
    probe_panel* c = panel();
    c->start_animation();
    b->start_animation();
    a->start_animation();  // list: a, b, c
    b->keep_animating = 0;
    voro_embedded_window::animation_update(20);
    EXPECT_EQ(a->callbacks, 1);
    EXPECT_EQ(b->callbacks, 1);
    EXPECT_EQ(c->callbacks, 1);
    EXPECT_EQ(list(), (std::vector<voro_embedded_window*>{a, c}));
    voro_embedded_window::animation_update(20);
    EXPECT_EQ(b->callbacks, 1);
    EXPECT_EQ(c->callbacks, 2);
}

// b is the very panel the pass would visit after a. A next pointer saved before a's callback would
// lead into freed memory, so the walk has to cope with the list changing under it.
TEST_F(EmbeddedWindowTest, PanelDestroyedByAnotherPanelsCallbackIsSkipped) {
    probe_panel* a = panel();
    probe_panel* b = panel();
    probe_panel* c = panel();
    c->start_animation();
    b->start_animation();
    a->start_animation();  // list: a, b, c
    a->on_callback = [&] {
        delete b;
        b = nullptr;
    };
    voro_embedded_window::animation_update(20);
    EXPECT_EQ(c->callbacks, 1);
    EXPECT_EQ(list(), (std::vector<voro_embedded_window*>{a, c}));
}

TEST_F(EmbeddedWindowTest, DestroyedPanelLeavesTheAnimationList) {
    probe_panel* a = panel();
    probe_panel* b = panel();
    a->start_animation();
    b->start_animation();
    delete a;
    EXPECT_EQ(list(), std::vector<voro_embedded_window*>{b});
}

// One step takes 200 ms, or 10 ticks of 20 ms, so 16 steps take 160 ticks. The draws are 17, from
// 16 down to 0, because the start draws once before any tick.
TEST_F(EmbeddedWindowTest, FlashShowsSixteenAtOnceThenCountsDownToZero) {
    probe_panel* p = panel();
    p->flashing = true;
    p->start_newbie_demo_mode_flashing();
    EXPECT_EQ(p->drawn_flash, std::vector<int>{16});
    EXPECT_EQ(list(), std::vector<voro_embedded_window*>{p});
    int ticks = 0;
    // The bound of 1000 ticks keeps a flash that never ends from hanging the suite.
    while (!list().empty() && ticks < 1000) {
        voro_embedded_window::animation_update(20);
        ticks++;
    }
    std::vector<int> want;
    for (int i = 16; i >= 0; i--)
        want.push_back(i);
    EXPECT_EQ(p->drawn_flash, want);
    EXPECT_EQ(ticks, 16 * 10) << "16 steps of 200 ms at 20 ms a tick";
    EXPECT_EQ(p->flash_count, 0);
}

// A tick takes one step at most, however long it is. After 450 ms, 250 ms would be left over, more
// than a whole period, and it is dropped. Twice 150 ms makes 300 ms, and the 100 ms left after
// that step is kept.
TEST_F(EmbeddedWindowTest, FlashStepsOncePerLongTick) {
    probe_panel* p = panel();
    p->flashing = true;
    p->start_newbie_demo_mode_flashing();
    voro_embedded_window::animation_update(450);
    EXPECT_EQ(p->flash_count, 15);
    EXPECT_EQ(p->flash_elapsed, 0);
    voro_embedded_window::animation_update(150);
    voro_embedded_window::animation_update(150);
    EXPECT_EQ(p->flash_count, 14);
    EXPECT_EQ(p->flash_elapsed, 100);
}

TEST_F(EmbeddedWindowTest, FlashStopsAtZeroWhenThePanelKeepsAnimating) {
    probe_panel* p = panel();
    p->start_newbie_demo_mode_flashing();
    // 200 calls of 20 ms are 4000 ms, more than the 3200 ms the flash needs, so both answers of
    // flash_step are met.
    for (int i = 0; i < 200; i++) {
        int more = p->flash_step(20);
        EXPECT_EQ(more, p->flash_count > 0 ? 1 : 0);
    }
    size_t draws = p->drawn_flash.size();
    // Further calls must neither take the count below 0 nor draw again.
    for (int i = 0; i < 50; i++)
        EXPECT_EQ(p->flash_step(20), 0);
    EXPECT_EQ(p->flash_count, 0);
    EXPECT_EQ(p->drawn_flash.size(), draws);
}

// A panel that stays on the animation list for other work (the automap
// does) used to gather flash_elapsed without end once the flash was over:
// a signed overflow after about 25 days of ticks.
TEST_F(EmbeddedWindowTest, FlashElapsedStaysAtZeroOnceTheFlashIsOver) {
    probe_panel* p = panel();
    p->flashing = true;
    p->start_newbie_demo_mode_flashing();
    for (int i = 0; i < 1000; i++)
        p->flash_step(20);
    EXPECT_EQ(p->flash_count, 0);
    EXPECT_EQ(p->flash_elapsed, 0);
    p->flash_elapsed = 7;  // whatever was left when the count reached 0
    p->count_flash_step(20);
    EXPECT_EQ(p->flash_elapsed, 0);
}

// The start sequences of the attention flash, the autoscroll and the colour
// flash are one: steps start unless more are running, and the panel joins
// the animation list only when nothing ran.
TEST_F(EmbeddedWindowTest, FlashStepsRestartOnlyWhenFewerRemain) {
    // With 15 steps running, a request for 10 changes nothing, not even the time already gathered.
    // With 3 left, the same request sets the count to 10 and starts the period anew.
    probe_panel* p = panel();
    p->restart_flash_steps(15, 15);
    EXPECT_EQ(p->flash_count, 15);
    EXPECT_EQ(list().size(), 1u);
    p->flash_elapsed = 9;
    p->restart_flash_steps(10, 15);
    EXPECT_EQ(p->flash_count, 15);
    EXPECT_EQ(p->flash_elapsed, 9);
    p->flash_count = 3;
    // Takes the panel off the list so that a second joining would show. The count is 3 at this
    // point, so the restart must not add it.
    p->stop_animation();
    p->restart_flash_steps(10, 15);
    EXPECT_EQ(p->flash_count, 10);
    EXPECT_EQ(p->flash_elapsed, 0);
    EXPECT_TRUE(list().empty()) << "steps were running: the panel was on its way";
}

TEST_F(EmbeddedWindowTest, PaintEventsEndInRepaintDc) {
    probe_panel* p = panel();
    ASSERT_TRUE(wait_exposed(p)) << "the panel was never exposed";
    size_t before = p->drawn_flash.size();
    // Refresh() only marks the panel as stale; Update() has the paint event handled right away, so
    // the count can be compared at once.
    p->Refresh();
    p->Update();
    EXPECT_GT(p->drawn_flash.size(), before);
    // Erase and size events are swallowed.
    wxSizeEvent size(wxSize(5, 5), p->GetId());
    size.SetEventObject(p);
    // The event claims 5x5, yet the canvas keeps its width: only the panel's own sizing calls
    // change it.
    p->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(p->canvas->GetWidth(), 40);
}

TEST_F(EmbeddedWindowTest, BlitPutsTheCanvasOnScreen) {
    probe_panel* p = panel(40, 30);
    p->fill = voro_color(10, 200, 30);
    ASSERT_TRUE(wait_exposed(p)) << "the panel was never exposed";
    // Drawn again after the panel is known to be exposed, since earlier drawing may not have
    // reached the screen.
    p->repaint();
    // The drawing context flushes on destruction; read the window back.
    wxBitmap shot(40, 30, 24);
    {
        // The inner block ends both drawing contexts before the bitmap is converted; a bitmap
        // should not be read while a memory context still holds it.
        wxMemoryDC mem(shot);
        wxClientDC dc(p);
        EXPECT_NE(dc.GetImpl()->GetCairoContext(), nullptr) << "the copy goes straight to cairo";
        mem.Blit(0, 0, 40, 30, &dc, 0, 0);
    }
    wxImage img = shot.ConvertToImage();
    EXPECT_EQ(img.GetRed(5, 5), 10);
    EXPECT_EQ(img.GetGreen(5, 5), 200);
    // Taken from the last pixel, so a copy that stops short of the lower right corner fails.
    EXPECT_EQ(img.GetBlue(39, 29), 30);
}

// ---- groups of panels ----

namespace {

class probe_group : public voro_transparent_window {
public:
    explicit probe_group(wxWindow* parent) : voro_transparent_window(parent) {}
    std::vector<int> shows;
    int resizes = 0;
    void show_handler(int on) override { shows.push_back(on); }
    void resize() override { resizes++; }
    void change_theme() override {}
};

}  // namespace

// SetSize stores the four values and calls resize() once, and Show stores the flag and hands it to
// show_handler. A group starts out shown, at 0,0 with a size of 10 by 10.
TEST(TransparentWindow, StoresGeometryThenLaysOut) {
    probe_group g(nullptr);
    EXPECT_EQ(g.xpos, 0);
    EXPECT_EQ(g.ypos, 0);
    EXPECT_EQ(g.xsize, 10);
    EXPECT_EQ(g.ysize, 10);
    EXPECT_EQ(g.shown, 1);
    g.SetSize(3, 4, 50, 60);
    EXPECT_EQ(g.resizes, 1);
    EXPECT_EQ(g.xpos + g.ypos + g.xsize + g.ysize, 3 + 4 + 50 + 60);
    g.Show(0);
    EXPECT_EQ(g.shown, 0);
    EXPECT_EQ(g.shows, std::vector<int>{0});
}
