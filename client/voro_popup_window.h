// One server-defined popup window: a floating frame holding a text display
// that the server refills by diverting text into it.
#ifndef TOVIC_VORO_POPUP_WINDOW_H
#define TOVIC_VORO_POPUP_WINDOW_H

#include "voro_ansi_display.h"
#include "voro_frame.h"

class voro_popup_button;

class voro_popup_window : public voro_frame {
public:
    static constexpr int REFRESH_COMMAND_MAX = 400;
    // The display is never shorter than this.
    static constexpr int MIN_DISPLAY_HEIGHT = 24;

    voro_popup_window(wxWindow* parent, const wxString& title);
    // Tells its button to forget it.
    ~voro_popup_window() override;

    voro_ansi_display display;
    voro_popup_button* button = nullptr;  // not owned
    char refresh_command[REFRESH_COMMAND_MAX + 1];

    // Client size for cols x rows characters of the display's font, never
    // larger than the screen.
    void set_text_size(int cols, int rows);
    // Frame size in pixels, never larger than the screen.
    void set_frame_size(int width, int height);
    void set_refresh_command(const char* command);
    void cmd_refresh();
    // Moves a frame that stands off the screen back onto it.
    void move_onto_screen();
    bool Show(bool show = true) override;
    void close_handler(wxCloseEvent& event);
    void resize();
    void OnResize(wxSizeEvent& event);
    void change_font(voro_font* font);

private:
    void fit_to_screen();
};

#endif
