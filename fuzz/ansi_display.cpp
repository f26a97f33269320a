// The ANSI display and its text control in a real window: server text in
// pieces, re-wraps at random widths, mouse selections, URL clicks, both log
// writers, scrolling, suspension and repaints, in the order the input says.
#include <cstdio>
#include <string>

#include <wx/wx.h>

#include "fuzz_support.h"
#include "main.h"
#include "voro_ansi_display.h"
#include "voro_bitmap.h"

namespace {

const int MAX_WIDTH = 1400;
const int MAX_HEIGHT = 900;

struct window {
    wxFrame* frame;
    voro_ansi_display* display;
};

window& the_window() {
    // Built when the first input runs and shared by the later ones. The toolkit has to be running
    // before the frame can be created.
    static window w = [] {
        fuzz_start_toolkit();
        fuzz_start_preferences();
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "fuzz", wxDefaultPosition, wxSize(800, 600));
        voro_ansi_display* display = new voro_ansi_display(frame, wxID_ANY, "fuzz display");
        display->set_initial_font(global_font);
        display->SetSize(0, 0, 780, 560);
        frame->Show();
        fuzz_run_events();
        return window{frame, display};
    }();
    return w;
}

// Hands a made-up event straight to the control's handler, so it has been dealt with when the call
// returns and no real pointer is involved.
void mouse(voro_textctrl& text, wxEventType type, int x, int y, bool left_down) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = left_down;
    event.SetEventObject(&text);
    text.GetEventHandler()->ProcessEvent(event);
}

void select_with_mouse(voro_textctrl& text, fuzz_reader& in) {
    int x0 = in.number(MAX_WIDTH), y0 = in.number(MAX_HEIGHT);
    // The offset of 100 lets a drag end left of or above the control.
    int x1 = in.number(MAX_WIDTH) - 100, y1 = in.number(MAX_HEIGHT) - 100;
    mouse(text, wxEVT_LEFT_DOWN, x0, y0, true);
    mouse(text, wxEVT_MOTION, x1, y1, true);
    mouse(text, wxEVT_LEFT_UP, x1, y1, false);
    std::string selected;
    // The text itself is not checked; the call is there to run the extraction over the selected
    // range.
    text.get_selection_text(&selected);
}

void write_logs(voro_ansi_display& d) {
    // Both writers do their full work while the output is thrown away.
    FILE* f = fopen("/dev/null", "wb");
    if (!f)
        return;
    d.render_text_to_file(f);
    d.render_html_to_file(f);
    fclose(f);
}

void run_operation(voro_ansi_display& d, fuzz_reader& in) {
    voro_textctrl& text = d.textctrl;
    // Three of the twelve values lead to server text: a byte of 14 gives 2 and lands there as
    // well.
    switch (in.byte() % 12) {
    case 0:
    case 1:
    case 2: {  // server text, the most common
        std::string piece = in.bytes(in.byte() + 1);
        d.display_socket_data(piece.data(), int(piece.size()));
        break;
    }
    case 3:
        // Adding 1 keeps the width and height above zero.
        d.SetSize(0, 0, 1 + in.number(MAX_WIDTH), 1 + in.number(MAX_HEIGHT));
        break;
    case 4:
        select_with_mouse(text, in);
        break;
    case 5: {
        // The line may fall just before the first or past the last one, and the column may be
        // negative, to reach the bounds checks of url_clicked_on.
        int line = in.number(text.last_line + 3) - 1;
        text.url_clicked_on(line, in.number(200) - 10);
        break;
    }
    case 6:
        write_logs(d);
        break;
    case 7:
        // Centred on zero, so the input can scroll either way.
        d.scroll_amount(in.number(400) - 200);
        break;
    case 8:
        d.repaint();
        text.repaint();
        break;
    case 9:
        // The flag picks the call, so suspensions do not nest.
        if (d.suspended)
            d.resume_updates();
        else
            d.suspend_updates();
        break;
    case 10:
        d.set_line_wrap_enable(in.byte() & 1);
        break;
    case 11:
        d.animation_callback(20);
        text.animation_callback(20);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_window_target_flags(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    window& w = the_window();
    voro_ansi_display& d = *w.display;
    // Each input starts from an empty display: reproducible, and the
    // scrollback of earlier inputs does not slow the later ones.
    d.clear_scrollback();
    fuzz_reader in(data, size);
    // An operation reads at least its selector byte, which moves the loop towards the end of the
    // input.
    while (!in.done())
        run_operation(d, in);
    // The display outlives this input, so a suspension left open would carry over into the next
    // one and hold back the repaint below.
    if (d.suspended)
        d.resume_updates();
    d.repaint();
    // Events still queued are handled now, so a failure in them shows up under the input that
    // caused it.
    fuzz_run_events();
    return 0;
}
