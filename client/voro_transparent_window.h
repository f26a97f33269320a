// Geometry holder for a group of child windows that are laid out together
// but are not a window themselves (button bars, channel window, popups).
#ifndef TOVIC_VORO_TRANSPARENT_WINDOW_H
#define TOVIC_VORO_TRANSPARENT_WINDOW_H

class wxWindow;

class voro_transparent_window {
public:
    explicit voro_transparent_window(wxWindow* parent);
    virtual ~voro_transparent_window();

    virtual void show_handler(int shown) = 0;
    virtual void resize() = 0;
    virtual void change_theme() = 0;

    // Stores the area given to the group, then lays it out.
    void SetSize(int x, int y, int width, int height);
    // Stores the state, then shows or hides the group's windows.
    void Show(int shown);

    int xpos;
    int ypos;
    int xsize;
    int ysize;
    int shown;
    wxWindow* parent;  // holds the group's child windows; not owned
};

#endif
