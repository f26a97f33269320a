// The find bar at the foot of the output: a text field, the match count,
// older and newer buttons and the case switch. It searches one display's
// scrollback in slices on the main window's tick, highlights the matches in
// view, scrolls to the current one and makes it the selection.
#ifndef TOVIC_VORO_FIND_BAR_H
#define TOVIC_VORO_FIND_BAR_H

#include <cstdint>
#include <memory>
#include <string>

#include <wx/textctrl.h>

#include "voro_embedded_window.h"
#include "voro_find.h"

class voro_ansi_display;
class voro_scrollback;

class voro_find_bar : public voro_embedded_window {
public:
    // Height of the bar in pixels.
    static constexpr int HEIGHT = 30;
    // Characters the field takes; a longer paste is cut.
    static constexpr int FIELD_MAX = int(voro_find::PATTERN_MAX);

    voro_find_bar(wxWindow* parent, int id, const wxString& name);
    ~voro_find_bar() override;

    // A child window, destroyed with the bar.
    wxTextCtrl field;

    // Opens on `display` (or gives the field the keyboard again when open).
    void open(voro_ansi_display* display);
    // Closes: highlights go, the view goes back as it was before.
    void close();
    int is_open() const { return target != nullptr; }
    voro_ansi_display* display() const { return target; }

    // Brings the current match into view again (after a relayout).
    void reveal();
    // One slice of searching and counting; 1 while there is more to do.
    int step();
    // Finishes the search and the count now (tests).
    void finish();
    // What one slice may spend (tests make it small and exact).
    void set_slice_budget(const voro_find_budget& b) { budget = b; }

    void find_older();
    void find_newer();
    void set_case_sensitive(int on);
    int case_sensitive() const { return match_case; }
    // A key in the field; 1 when the bar used it (0: the field gets it).
    int handle_key(int key, int ctrl, int shift, int alt);
    // What the bar shows right of the buttons: "3 of 12", "No matches", ...
    std::string status_text() const;
    // The note of the last move ("Wrapped to the newest"), or empty.
    const std::string& note() const { return wrap_note; }
    int no_match() const { return state == NO_MATCH; }
    int has_current() const { return current_valid; }
    uint64_t current() const { return current_at; }

    // --- voro_embedded_window ---
    void resize(int size_changed) override;
    void repaint_dc(voro_bitmap& canvas) override;

private:
    enum search_state {
        EMPTY,     // nothing to look for
        SEARCHING, // a slice at a time, `going_older` or newer from `at`
        SHOWING,   // the current match is shown
        NO_MATCH,  // none anywhere
    };
    // The clickable parts of the bar.
    enum part { PART_NONE, PART_OLDER, PART_NEWER, PART_CASE, PART_CLOSE };

    void search_from_newest();
    void start_search(uint64_t from, int older);
    int search_slice();
    void found(uint64_t at);
    void nothing_that_way();
    int count_slice();
    void show_current();
    void rebind();
    void restore_view();
    void update_look();
    void text_changed(wxCommandEvent& event);
    void key_down(wxKeyEvent& event);
    void mouse_down(wxMouseEvent& event);
    void target_destroyed(wxWindowDestroyEvent& event);
    void detach();
    part part_at(int x, int y) const;
    wxRect part_rect(part p) const;

    voro_ansi_display* target;  // not owned
    const voro_scrollback* bound;  // the store `finder` reads
    uint64_t bound_clears;
    std::unique_ptr<voro_find> finder;
    voro_find_budget budget;
    search_state state;
    int going_older;
    int wrapped;  // this search already went round once
    uint64_t at;
    uint64_t current_at;
    int current_valid;
    int match_case;
    std::string wrap_note;
    // The view when the bar opened, given back when it closes.
    int was_following;
    int was_scroll_pos;
};

#endif
