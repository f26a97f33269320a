/*
 * Each setter stores its values in the fields first and then calls the derived class, because
 * resize takes no arguments and reads the geometry from them.
 */
#include "voro_transparent_window.h"

voro_transparent_window::voro_transparent_window(wxWindow* parent_window)
    : xpos(0), ypos(0), xsize(10), ysize(10), shown(1), parent(parent_window) {}

voro_transparent_window::~voro_transparent_window() {}

void voro_transparent_window::SetSize(int x, int y, int width, int height) {
    xpos = x;
    ypos = y;
    xsize = width;
    ysize = height;
    resize();
}

void voro_transparent_window::Show(int on) {
    shown = on;
    show_handler(on);
}
