// A captioned button that runs a client command when clicked; the hint and
// direction buttons are made of them.
#ifndef TOVIC_VORO_COMMAND_BUTTON_H
#define TOVIC_VORO_COMMAND_BUTTON_H

#include "voro_button.h"

// The caption of a button that carries nothing.
extern const char* const UNUSED_STRING;

class voro_command_button : public voro_button {
public:
    static constexpr int COMMAND_MAX = 400;

    explicit voro_command_button(wxWindow* parent);

    char command[COMMAND_MAX + 1];

    // Null command: none. Longer commands are cut at COMMAND_MAX bytes.
    void setup(const char* label, const char* command_text, int enabled);
    void clear();
    void clicked_handler(wxCommandEvent& event);
};

#endif
