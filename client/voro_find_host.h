// What the find bar asks of the main window. The base is what a bar gets
// while there is none: closing it has no layout to give its room back to.
#ifndef TOVIC_VORO_FIND_HOST_H
#define TOVIC_VORO_FIND_HOST_H

class voro_find_host {
public:
    virtual ~voro_find_host() {}
    // The bar closed itself: lay out without it, the command line gets the
    // keyboard back.
    virtual void find_closed();

    // The main window's host while it exists, else the base.
    static voro_find_host* current();
    // The main window installs its host when it is built; null when it goes.
    static void install(voro_find_host* host);
    // A test's own host; null gives the installed one back.
    static void choose(voro_find_host* host);
};

#endif
