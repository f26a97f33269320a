// Faults found by fuzzing and by the cost budget of server input, each
// named after what went wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_font.h"
#include "voro_lineedit.h"
#include "voro_main_window.h"
#include "voro_textctrl.h"
#include "window_fixture.h"

namespace {

// Counts the text control's draws into its canvas, whole or in part.
class counting_textctrl : public voro_textctrl {
public:
    explicit counting_textctrl(wxWindow* parent)
        : voro_textctrl(parent, wxID_ANY, "counted", wxDefaultPosition, wxSize(300, 200), 0) {}
    void repaint_dc(voro_bitmap& canvas) override {
        paints++;
        voro_textctrl::repaint_dc(canvas);
    }
    wxRect update_canvas() override {
        paints++;
        return voro_textctrl::update_canvas();
    }
    int paints = 0;
};

// Every login lays the main window out several times; each layout used to
// redraw the whole text area at once although nothing had moved.
TEST(Reliability, LayoutThatChangesNothingDoesNotRedrawTheTextAtOnce) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "layout", wxDefaultPosition, wxSize(500, 400));
    counting_textctrl* text = new counting_textctrl(frame);
    frame->Show();
    text->SetSize(0, 0, 300, 200);
    int paints = text->paints;
    for (int i = 0; i < 50; i++)
        text->SetSize(0, 0, 300, 200);
    EXPECT_EQ(text->paints, paints) << "nothing changed: nothing drawn now";
    text->SetSize(0, 0, 320, 200);
    EXPECT_EQ(text->paints, paints + 1) << "a new width is drawn at once";
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

class ReliabilityMainWindow : public MainWindowFixture {
protected:
    static void SetUpTestSuite() { start_suite(true); }  // every login saves
    ReliabilityMainWindow() { show_window = first_tick_connects = false; }
};

// ";slogin;Eve;elogin;" 215 times (4 KB) froze the client for two seconds:
// each tag rebuilt all three fonts' glyphs and re-laid out the scrollback.
TEST_F(ReliabilityMainWindow, RepeatedLoginTagsRebuildNoFonts) {
    std::string text;
    for (int i = 0; i < 2000; i++)
        text += "a line of scrollback that has to be wrapped again if the font changes\n";
    feed(text);
    feed(";slogin;Eve;elogin;");
    const int rebuilds[] = {global_font->rebuild_count(), global_button_small_font->rebuild_count(),
                            global_button_large_font->rebuild_count()};
    std::string logins;
    for (int i = 0; i < 215; i++)
        logins += ";slogin;Eve;elogin;";
    for (int i = 0; i < 100; i++)
        logins += ";slogin;Name" + std::to_string(i) + ";elogin;;slogin;Eve;elogin;";
    feed(logins);
    EXPECT_EQ(global_font->rebuild_count(), rebuilds[0]);
    EXPECT_EQ(global_button_small_font->rebuild_count(), rebuilds[1]);
    EXPECT_EQ(global_button_large_font->rebuild_count(), rebuilds[2]);
    EXPECT_EQ(mw->logged_in, 1);
    EXPECT_EQ(mw->GetTitle(), "Morvane - Player Eve");
    EXPECT_EQ(TvConfig::GetName(), "Eve");
}

// A failed save is told in the main output, in the manner of the client's
// other messages, on the next tick (a save may run inside a tag).
TEST_F(ReliabilityMainWindow, FullDiskIsReportedInTheMainOutput) {
    feed("earlier text");
    TvConfig::UseConfig("Bob");
    ASSERT_EQ(save_system_config(), 1);
    {
        scoped_file_size_limit full(16);
        EXPECT_EQ(save_system_config(), 0);
    }
    mw->OnTimer();
    // The last rows as text, wrapped rows joined again.
    voro_textctrl& t = mw->main_display->textctrl;
    std::string tail;
    for (int line = t.last_line - 8; line <= t.last_line; line++)
        tail += t.get_line_text(line) + (t.get_line_ends_with_newline(line) ? "\n" : "");
    const std::string message = std::string("\n\nSorry, but your settings could not be saved (") +
                                strerror(EFBIG) + "): the files saved before are kept.\n\n";
    ASSERT_GE(tail.size(), message.size());
    EXPECT_EQ(tail.substr(tail.size() - message.size()), message);
    EXPECT_EQ(save_system_config(), 1);
}

}  // namespace
