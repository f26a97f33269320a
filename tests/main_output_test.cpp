// Main output window: relayout when the scroll bar preference changes, the
// panel column without docked panels, and the line trigger hook fed through
// the real stream decoder.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "main.h"
#include "tvconfig.h"
#include "voro_main_window.h"

namespace {

// Records each line handed to the trigger hook, then runs the base handling, so the window behaves
// as usual.
class counting_main_window : public voro_main_window {
public:
    counting_main_window(wxWindow* parent) : voro_main_window(parent, wxID_ANY, "main output") {}
    void single_line_trigger(Buffer& line) override {
        // Copied before the base call, which receives the buffer by non-const reference and could
        // alter it.
        lines.push_back(line.c_str());
        voro_main_window::single_line_trigger(line);
    }
    std::vector<std::string> lines;
};

// The decoder's receiver for the main output: text goes to the display.
class output_sink : public voro_stream_sink {
public:
    explicit output_sink(voro_ansi_display* d) : display(d) {}
    void display_socket_data(const char* text, int length) override {
        display->display_socket_data(text, length);
    }
    void process_tagged_data(const char*, const char*, int) override { tags++; }
    void enable_local_echo() override {}
    void disable_local_echo() override {}
    void ring_bell() override {}
    // Borrowed, not owned; in the test below it is the output window, which the frame destroys.
    voro_ansi_display* display;
    int tags = 0;
};

class MainOutput : public ::testing::Test {
protected:
    void SetUp() override {
        create_global_fonts();
        saved_config = TvConfig::Instance()->current;
        // The window reads its preferences through this global pointer, so a test can change them
        // by writing to the fixture's own config.
        TvConfig::Instance()->current = &config;
        config.mw_scrollbar_enable = 1;
        frame = new wxFrame(nullptr, wxID_ANY, "main output test", wxDefaultPosition,
                            wxSize(900, 700));
        frame->Show();
        output = new counting_main_window(frame);
        output->SetSize(0, 0, 600, 400);
    }
    void TearDown() override {
        // The window goes first, while the config it was built with is still current.
        delete frame;
        TvConfig::Instance()->current = saved_config;
    }
    tvconfig config;
    tvconfig* saved_config = nullptr;
    wxFrame* frame = nullptr;
    counting_main_window* output = nullptr;
};

TEST_F(MainOutput, StartsWithoutDockedPanels) {
    EXPECT_EQ(output->docked_automap, nullptr);
    EXPECT_EQ(output->docked_group, nullptr);
}

TEST_F(MainOutput, ScrollBarPreferenceRelaysOutEvenWithoutForce) {
    // The bar's width depends on the platform, so it is asked for, not assumed. With a bar of 16,
    // the text control would be 580 wide when the bar is shown and 596 when it is hidden.
    int bar = output->get_scrollbar_width();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(output->textctrl.GetSize().x, 600 - 4 - bar);
    config.mw_scrollbar_enable = 0;
    // Zero means not forced; the relayout happens because the preference no longer matches
    // scrollbar_enabled.
    output->resize(0);
    EXPECT_EQ(output->scrollbar_enabled, 0);
    EXPECT_EQ(output->textctrl.GetSize().x, 600 - 4);
    config.mw_scrollbar_enable = 1;
    output->resize(0);
    EXPECT_EQ(output->scrollbar_enabled, 1);
    EXPECT_EQ(output->textctrl.GetSize().x, 600 - 4 - bar);
}

TEST_F(MainOutput, UnchangedPreferenceKeepsTheLayoutUnlessForced) {
    // Serves as a probe: a relayout sets following back to 1, so a value still at 0 shows that the
    // unforced call left the layout alone.
    output->disable_scrolling();
    output->resize(0);
    EXPECT_EQ(output->following, 0);
    // A forced relayout returns to the newest text.
    output->resize(1);
    EXPECT_EQ(output->following, 1);
}

TEST_F(MainOutput, EachCompleteLineTriggersOnceWithoutItsNewline) {
    output_sink sink(output);
    voro_decoder decoder;
    // The colour codes split the first line into pieces, which must still reach the trigger as one
    // line. The prompt has no newline, so it stays pending and is not in the recorded lines yet.
    const std::string stream = "You see \x1b[1m\x1b[33ma lamp\x1b[0m.\r\nHP: 20> ";
    decoder.decode(stream.data(), int(stream.size()), sink);
    EXPECT_EQ(output->lines, std::vector<std::string>({"You see a lamp."}));
    EXPECT_EQ(output->trigger_pending(), 1);
    // Hands the unfinished prompt to the trigger without waiting for a newline.
    output->force_trigger_line();
    EXPECT_EQ(output->lines.back(), "HP: 20> ");
    EXPECT_EQ(output->textctrl.get_line_text(0), "You see a lamp.");
    EXPECT_EQ(output->textctrl.get_line_text(1), "HP: 20> ");
    EXPECT_EQ(output->changed, 1);
}

}  // namespace
