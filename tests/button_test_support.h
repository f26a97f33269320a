// What the button tests share: a frame to hold the buttons, a recording
// stand-in for what a click reaches, and pixel helpers.
#ifndef TOVIC_BUTTON_TEST_SUPPORT_H
#define TOVIC_BUTTON_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "main.h"
#include "voro_image_button.h"
#include "voro_theme.h"

class recording_actions : public voro_button_actions {
public:
    std::vector<std::pair<std::string, int>> commands;  // command, echo
    int focus_returns = 0;
    int sounds = 0;
    int is_connected = 1;

    void run_command(const char* command, int echo) override { commands.emplace_back(command, echo); }
    int connected() override { return is_connected; }
    void return_focus(wxWindow*) override { focus_returns++; }
    void click_sound() override { sounds++; }
};

class ButtonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        create_global_fonts();
        initialize_themes();
        saved_theme = current_button_theme;
        current_button_theme = button_theme_red;
        set_button_actions(&actions);
        frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(0, 0), wxSize(400, 400));
    }
    void TearDown() override {
        while (voro_embedded_window::animation_list)
            voro_embedded_window::animation_list->stop_animation();
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        set_button_actions(nullptr);
        current_button_theme = saved_theme;
    }

    // Runs the clicks the buttons have posted.
    static void deliver_clicks() { wxTheApp->ProcessPendingEvents(); }

    static void mouse(voro_image_button* b, wxEventType type) {
        wxMouseEvent e(type);
        b->mouse_event_handler(e);
    }

    static uint32_t pixel(const voro_bitmap& bmp, int x, int y) { return bmp.row(y)[x] & 0xFFFFFF; }
    static uint32_t rgb(const voro_color& c) { return c.pixel_rgb(); }
    // Pixels of exactly this colour.
    static int count(const voro_bitmap& bmp, const voro_color& c) {
        int n = 0;
        for (int y = 0; y < bmp.GetHeight(); y++)
            for (int x = 0; x < bmp.GetWidth(); x++)
                n += pixel(bmp, x, y) == rgb(c);
        return n;
    }

    // Pixels within tolerance of c in every channel: glyph cores are blended
    // from coverage and miss the exact colour by a step or two.
    static int count_near(const voro_bitmap& bmp, const voro_color& c, int tolerance = 4) {
        int n = 0;
        for (int y = 0; y < bmp.GetHeight(); y++)
            for (int x = 0; x < bmp.GetWidth(); x++) {
                uint32_t p = pixel(bmp, x, y);
                n += abs(int(p >> 16) - c.red) <= tolerance && abs(int((p >> 8) & 0xFF) - c.green) <= tolerance &&
                     abs(int(p & 0xFF) - c.blue) <= tolerance;
            }
        return n;
    }

    recording_actions actions;
    wxFrame* frame = nullptr;
    voro_button_theme* saved_theme = nullptr;
};

#endif
