// Where a lower file finds the host it reports to: the one a test chose,
// else the one the main window installed, else the windowless base (which
// does what is right while there is no window).
#ifndef TOVIC_VORO_PORT_H
#define TOVIC_VORO_PORT_H

template <class Host>
class voro_port {
public:
    Host* current() {
        if (chosen)
            return chosen;
        return installed ? installed : &windowless;
    }
    // The main window's host while it lives; null when it goes.
    void install(Host* host) { installed = host; }
    // A test's own host; null gives the installed one back.
    void choose(Host* host) { chosen = host; }

private:
    Host windowless;
    Host* installed = nullptr;
    Host* chosen = nullptr;
};

#endif
