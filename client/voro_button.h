// A button with a caption, its five pictures drawn from the current button
// theme.
#ifndef TOVIC_VORO_BUTTON_H
#define TOVIC_VORO_BUTTON_H

#include "voro_image_button.h"

class voro_button : public voro_image_button {
public:
    static constexpr int CAPTION_MAX = 400;

    voro_button(wxWindow* parent, int id);

    char name[CAPTION_MAX + 1];
    int highlighted = 1;  // lit colours for the resting pictures

    // Null counts as empty; longer captions are cut at CAPTION_MAX bytes.
    void set_name(const char* caption);
    void highlight(int on);
    void resize(int size_changed) override;
    virtual void redraw_bitmaps();
    // The caption centred, cut to what fits (never wrapped).
    void draw_button_text(voro_bitmap& picture, const char* text, const voro_color& colour);
};

#endif
