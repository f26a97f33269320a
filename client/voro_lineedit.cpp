/*
 * Turns the keys, wheel moves and pastes of the command line into sent commands, history steps and
 * requests to a host object. A key down goes through handle_key_down first; what it declines goes
 * to the native control and may come back as a character event for handle_char, which
 * handle_key_down also calls directly for line keys. Return leads through handle_line_input to
 * history_store and then to the host. history_set and history_position choose the slot being
 * shown, and echo_disabled keeps a password out of the history and unreadable in the field. The
 * panel at the end sizes the editor and draws the border around it.
 */
#include "voro_lineedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tvconfig.h"
#include "util.h"
#include "voro_color.h"
#include "voro_font.h"
#include "voro_port.h"

// ---------------------------------------------------------------------------
// The host: without a main window nobody is logged in, the output follows
// its newest text and the channel tabs theirs, and commands go nowhere.

int voro_line_edit_host::logged_in() { return 0; }
void voro_line_edit_host::handle_async_control_command(const char*, int) {}
void voro_line_edit_host::handle_async_control_break() {}
void voro_line_edit_host::handle_async_control_abort() {}
void voro_line_edit_host::handle_async_tty_start() {}
void voro_line_edit_host::handle_async_tty_stop() {}
// Answering 1 tells the editor that nothing is scrolled back, so typing, Return and Escape find no
// output to restart.
int voro_line_edit_host::scrolling_enabled() { return 1; }
void voro_line_edit_host::enable_scrolling() {}
void voro_line_edit_host::scroll_up() {}
void voro_line_edit_host::scroll_down() {}
void voro_line_edit_host::scroll_up(int) {}
void voro_line_edit_host::scroll_down(int) {}
int voro_line_edit_host::has_mouse_selection() { return 0; }
void voro_line_edit_host::clear_mouse_selection() {}
int voro_line_edit_host::channel_window_scrolling_enabled() { return 1; }
void voro_line_edit_host::set_channel_window_scrolling(int) {}
void voro_line_edit_host::clear_channel_window_selection() {}
void voro_line_edit_host::toggle_popup_window(int) {}
void voro_line_edit_host::toggle_automap_display() {}
void voro_line_edit_host::incr_automap_size() {}
void voro_line_edit_host::decr_automap_size() {}
void voro_line_edit_host::zoom_in() {}
void voro_line_edit_host::zoom_out() {}
void voro_line_edit_host::incr_chan_window_size() {}
void voro_line_edit_host::decr_chan_window_size() {}
void voro_line_edit_host::incr_input_window_size() {}
void voro_line_edit_host::decr_input_window_size() {}
void voro_line_edit_host::display_set_default_colors() {}
void voro_line_edit_host::display_write(const char*) {}
void voro_line_edit_host::open_find() {}

namespace {

voro_port<voro_line_edit_host> port;

}  // namespace

// An editor reads this once, in its constructor, and keeps the pointer. A host installed later
// does not reach an existing editor unless its host field is set as well.
voro_line_edit_host* voro_line_edit_host::main_window_host() { return port.current(); }

void voro_line_edit_host::install(voro_line_edit_host* host) { port.install(host); }

// ---------------------------------------------------------------------------
// Tables

namespace {

struct keypad_walk {
    int key;
    const char* command;
};

// Only the digit codes are listed; WXK_NUMPAD_UP and its like find no row and go on as navigation
// keys. While keypad walking is on, the keypad's Enter walks down instead of sending the line,
// because this table is consulted before the line keys.
const keypad_walk KEYPAD_WALKS[] = {
    {WXK_NUMPAD1, "southwest"}, {WXK_NUMPAD2, "south"},     {WXK_NUMPAD3, "southeast"},
    {WXK_NUMPAD4, "west"},      {WXK_NUMPAD5, "scan -tv"},  {WXK_NUMPAD6, "east"},
    {WXK_NUMPAD7, "northwest"}, {WXK_NUMPAD8, "north"},     {WXK_NUMPAD9, "northeast"},
    {WXK_NUMPAD_ADD, "up"},     {WXK_NUMPAD_SUBTRACT, "down"}, {WXK_NUMPAD_ENTER, "down"},
};

enum control_action {
    // The key is still consumed: Ctrl+Shift+6 does nothing, and the native control does not see it
    // either.
    CTRL_NOTHING,
    CTRL_ZOOM_IN,
    CTRL_ZOOM_OUT,
    CTRL_INCR_CHANNEL,
    CTRL_DECR_CHANNEL,
    CTRL_POPUP,
    CTRL_AUTOMAP,
    CTRL_GROUP_STATUS,
    CTRL_HPBAR,
    CTRL_ENEMY_HPBAR,
    CTRL_EXP_DISPLAY,
    CTRL_FKEY_BUTTONS,
    CTRL_POPUP_DISPLAY,
    CTRL_MW_SCROLLBAR,
    CTRL_COPY_OR_BREAK,
    CTRL_CLEAR_AND_BREAK,
    CTRL_CLEAR,
    CTRL_FOLLOW,
    CTRL_FREEZE,
    CTRL_PASTE,
    CTRL_DECR_AUTOMAP,
    CTRL_INCR_AUTOMAP,
    CTRL_DECR_INPUT,
    CTRL_INCR_INPUT,
    CTRL_CLEAR_AND_ABORT,
    CTRL_FIND,
};

// Key codes as reported on key down: letters upper case, Shift apart.
struct control_key {
    int key;
    control_action plain;
    int popup;  // window number for CTRL_POPUP
    // Runs with window number 0, since popup belongs to the plain action alone; CTRL_POPUP in this
    // column would lose its number.
    control_action shifted;
};

// Ctrl+1 toggles popup window 1 and Ctrl+Shift+1 the automap, while Ctrl+0 stands for window 10.
// Rows for '+' and '=' (and for '-' and '_') are paired so that the shortcut works whichever of
// the two codes is reported. The first matching row wins.
const control_key CONTROL_KEYS[] = {
    {'+', CTRL_ZOOM_IN, 0, CTRL_INCR_CHANNEL},
    {'=', CTRL_ZOOM_IN, 0, CTRL_INCR_CHANNEL},
    {WXK_NUMPAD_ADD, CTRL_ZOOM_IN, 0, CTRL_INCR_CHANNEL},
    {'-', CTRL_ZOOM_OUT, 0, CTRL_DECR_CHANNEL},
    {'_', CTRL_ZOOM_OUT, 0, CTRL_DECR_CHANNEL},
    {WXK_NUMPAD_SUBTRACT, CTRL_ZOOM_OUT, 0, CTRL_DECR_CHANNEL},
    {'0', CTRL_POPUP, 10, CTRL_NOTHING},
    {'1', CTRL_POPUP, 1, CTRL_AUTOMAP},
    {'2', CTRL_POPUP, 2, CTRL_GROUP_STATUS},
    {'3', CTRL_POPUP, 3, CTRL_HPBAR},
    {'4', CTRL_POPUP, 4, CTRL_ENEMY_HPBAR},
    {'5', CTRL_POPUP, 5, CTRL_EXP_DISPLAY},
    {'6', CTRL_POPUP, 6, CTRL_NOTHING},
    {'7', CTRL_POPUP, 7, CTRL_FKEY_BUTTONS},
    {'8', CTRL_POPUP, 8, CTRL_POPUP_DISPLAY},
    {'9', CTRL_POPUP, 9, CTRL_MW_SCROLLBAR},
    {'M', CTRL_AUTOMAP, 0, CTRL_AUTOMAP},
    {'P', CTRL_HPBAR, 0, CTRL_HPBAR},
    {'C', CTRL_COPY_OR_BREAK, 0, CTRL_COPY_OR_BREAK},
    {'D', CTRL_CLEAR_AND_BREAK, 0, CTRL_CLEAR_AND_BREAK},
    {'F', CTRL_FIND, 0, CTRL_FIND},
    {'K', CTRL_CLEAR, 0, CTRL_CLEAR},
    {'Q', CTRL_FOLLOW, 0, CTRL_FOLLOW},
    {'S', CTRL_FREEZE, 0, CTRL_FREEZE},
    {'Z', CTRL_FREEZE, 0, CTRL_FREEZE},
    {'V', CTRL_PASTE, 0, CTRL_PASTE},
    {'[', CTRL_DECR_AUTOMAP, 0, CTRL_DECR_INPUT},
    {'\\', CTRL_CLEAR_AND_ABORT, 0, CTRL_CLEAR_AND_ABORT},
    {']', CTRL_INCR_AUTOMAP, 0, CTRL_INCR_INPUT},
};

const control_key* find_control_key(int key) {
    for (const control_key& row : CONTROL_KEYS) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

int is_up_key(int key) { return key == WXK_UP || key == WXK_NUMPAD_UP; }
int is_down_key(int key) { return key == WXK_DOWN || key == WXK_NUMPAD_DOWN; }
int is_page_up_key(int key) { return key == WXK_PAGEUP || key == WXK_NUMPAD_PAGEUP; }
int is_page_down_key(int key) { return key == WXK_PAGEDOWN || key == WXK_NUMPAD_PAGEDOWN; }
int is_home_key(int key) { return key == WXK_HOME || key == WXK_NUMPAD_HOME; }
int is_end_key(int key) { return key == WXK_END || key == WXK_NUMPAD_END; }
int is_return_key(int key) { return key == WXK_RETURN || key == WXK_NUMPAD_ENTER; }

// Keys whose meaning belongs to the character stage. GTK acts on some of
// them (Up and Down move the focus) before a character event could come, so
// the key-down handler runs that stage itself and consumes them.
int is_line_key(int key) {
    // Home and End are missing here because handle_key_down deals with them itself before it asks.
    return is_return_key(key) || key == WXK_ESCAPE || is_up_key(key) || is_down_key(key) ||
           is_page_up_key(key) || is_page_down_key(key);
}

const wxColour FIELD_BACKGROUND(64, 64, 64);

}  // namespace

// ---------------------------------------------------------------------------
// The line editor

voro_line_edit::voro_line_edit(wxWindow* parent, int id, const wxString& name)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_RICH | wxNO_BORDER | wxTE_PROCESS_ENTER | wxTE_NOHIDESEL,
                 wxDefaultValidator, name),
      history_position(1),
      history_set(0),
      echo_disabled(0),
      key_down(0),
      last_ctrl(-1),
      last_key(-1),
      host(voro_line_edit_host::main_window_host()) {
    // Slots 0 and 1 exist in each set from here on, and the browsing code dereferences slot 1
    // relying on that. The higher slots stay null until a command fills them, and a null slot
    // marks the end of the history.
    for (int set = 0; set < HISTORY_SETS; set++) {
        history[set][0].reset(new wxString);
        history[set][1].reset(new wxString);
        saved_position[set] = 1;
    }
    // Up while disconnected offers to connect.
    history[0][HISTORY_NEWEST].reset(new wxString("connect"));

    Bind(wxEVT_KEY_DOWN, &voro_line_edit::keyDownEvent, this);
    Bind(wxEVT_CHAR, &voro_line_edit::keyPressEvent, this);
    Bind(wxEVT_KEY_UP, &voro_line_edit::keyUpEvent, this);
    Bind(wxEVT_MOUSEWHEEL, &voro_line_edit::mouseWheelEvent, this);
    Bind(wxEVT_TEXT_PASTE, &voro_line_edit::pasteEvent, this);
}

void voro_line_edit::keyDownEvent(wxKeyEvent& event) {
    // Without Skip the toolkit produces no character event for this key, so a line key already run
    // through handle_char here is not run a second time by keyPressEvent.
    if (!handle_key_down(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(),
                         event.AltDown(), event.MetaDown()))
        event.Skip();
}

void voro_line_edit::keyPressEvent(wxKeyEvent& event) {
    if (!handle_char(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(), event.AltDown(),
                     event.MetaDown()))
        event.Skip();
}

void voro_line_edit::keyUpEvent(wxKeyEvent& event) {
    handle_key_up();
    event.Skip();
}

void voro_line_edit::mouseWheelEvent(wxMouseEvent& event) {
    // A sideways wheel has nothing to scroll here.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
        return;
    handle_mouse_wheel(event.GetWheelRotation());
}

void voro_line_edit::pasteEvent(wxClipboardTextEvent& event) {
    // The order matters: Skip lets the native paste go ahead after this handler, so the clipboard
    // has to be cleaned first.
    sanitize_clipboard_data();
    event.Skip();
}

void voro_line_edit::paste_clean() {
    sanitize_clipboard_data();
    Paste();
}

int voro_line_edit::handle_key_down(int key, int ctrl, int shift, int alt, int meta) {
    // The previous key's state has to be read before the three fields are overwritten below, or
    // each key would look like a repeat of itself.
    const int was_down = key_down;
    const int previous_key = last_key;
    const int previous_ctrl = last_ctrl;
    key_down = 1;
    last_ctrl = ctrl ? 1 : 0;
    last_key = key;
    // Auto-repeat sends key downs without key ups in between.
    const int repeated = was_down && previous_key == key;

    // With Shift or Ctrl held the keypad does not walk, which leaves Ctrl with keypad plus and
    // minus free for zooming.
    if (TvConfig::GetKeypadWalking() && !shift && !ctrl) {
        const char* command = keypad_command(key);
        if (command) {
            // A held key walks one room only: its repeats are consumed without sending, so they do
            // not type digits into the field either.
            if (!repeated)
                process_keypad_key_press(command);
            return 1;
        }
    }
    // Has to come before the line keys, since handle_char would treat Up on a selected line as a
    // single history step.
    if (whole_text_selected() && handle_whole_selection_key(key, ctrl, shift))
        return 1;
    // A key counts as held only if the key down before it also had Control, so pressing Control
    // while the key is already down still triggers the shortcut.
    if (ctrl && handle_control_key(key, shift, repeated && previous_ctrl == 1))
        return 1;
    // Goes to the end of the whole text, not of the current row, whatever modifiers are held. Home
    // below does the same towards the start.
    if (is_end_key(key)) {
        SetInsertionPointEnd();
        return 1;
    }
    if (is_home_key(key)) {
        SetInsertionPoint(0);
        return 1;
    }
    if (is_line_key(key))
        return handle_char(key, ctrl, shift, alt, meta);
    return 0;
}

int voro_line_edit::handle_char(int key, int ctrl, int shift, int alt, int meta) {
    if (is_return_key(key)) {
        follow_if_scrolled_back();
        handle_line_input();
        return 1;
    }
    if (key == WXK_ESCAPE) {
        escape_key();
        return 1;
    }
    // The Control combination is tested before plain Up, which would otherwise take it as a
    // history step. Down follows the same order further on.
    if ((is_up_key(key) && ctrl) || is_page_up_key(key)) {
        host->handle_async_tty_stop();
        host->scroll_up();
        return 1;
    }
    if (is_up_key(key)) {
        history_up();
        return 1;
    }
    if (is_down_key(key) && ctrl) {
        host->handle_async_tty_stop();
        host->scroll_down();
        return 1;
    }
    if (is_down_key(key)) {
        history_down();
        return 1;
    }
    // Unlike Ctrl+Down, this scrolls without calling handle_async_tty_stop first.
    if (is_page_down_key(key)) {
        host->scroll_down();
        return 1;
    }
    // function_key_press declines Alt combinations; those, and function keys pressed while logged
    // out, go on to the native control.
    if (key >= WXK_F1 && key <= WXK_F12 && host->logged_in() &&
        function_key_press(key, ctrl, shift, alt, meta))
        return 1;
    // Reached by ordinary typing: the first character typed while scrolled back restarts the
    // output, unless the locking scrollback setting is on. The result is still 0, so the character
    // also enters the field.
    if (!host->scrolling_enabled() && !TvConfig::GetLockingScrollback())
        host->handle_async_tty_start();
    return 0;
}

// After a release the next key down counts as a new press, even of the same key.
void voro_line_edit::handle_key_up() { key_down = 0; }

void voro_line_edit::handle_mouse_wheel(int rotation) {
    // Only the sign counts: a rotation of 120 or 240 scrolls three rows up alike, and 0 does
    // nothing.
    if (rotation > 0)
        host->scroll_up(3);
    else if (rotation < 0)
        host->scroll_down(3);
}

int voro_line_edit::whole_text_selected() {
    long from = 0, to = 0;
    GetSelection(&from, &to);
    // An empty field has from, to and the last position all at 0, so without the IsEmpty test it
    // would pass as fully selected.
    return !IsEmpty() && from == 0 && to == GetLastPosition();
}

// The state after command pushthrough: the sent line stands selected.
int voro_line_edit::handle_whole_selection_key(int key, int ctrl, int shift) {
    // Drops the selection and puts the cursor before the sent line so it can be edited. With
    // pushthrough off, Left goes on to the native control and Home to the general handling in
    // handle_key_down.
    if ((is_home_key(key) || key == WXK_LEFT) && TvConfig::GetCommandPushthrough()) {
        SetInsertionPoint(0);
        return 1;
    }
    if (is_up_key(key) && !ctrl && !shift) {
        // history_up browses only with the cursor at the end of the text; elsewhere it would just
        // move the cursor.
        SetInsertionPointEnd();
        // The first step shows the line just sent, which stands in the field.
        history_up();
        // After sending "look", the first step shows slot 2, which is "look" again, and this one
        // shows slot 3, the command before it. If slot 3 is null this step does nothing and "look"
        // stays.
        history_up();
        return 1;
    }
    return 0;
}

int voro_line_edit::handle_control_key(int key, int shift, int repeated) {
    // A held Control shortcut acts once per press.
    if (repeated)
        return 1;
    const control_key* row = find_control_key(key);
    // Returning 0 lets handle_key_down carry on, which is how Ctrl+Home and Ctrl+Up reach their
    // own handling.
    if (!row)
        return 0;
    if (shift)
        run_control_action(row->shifted, 0);
    else
        run_control_action(row->plain, row->popup);
    return 1;
}

void voro_line_edit::run_control_action(int action, int popup) {
    switch (action) {
    case CTRL_NOTHING: break;
    case CTRL_ZOOM_IN: host->zoom_in(); break;
    case CTRL_ZOOM_OUT: host->zoom_out(); break;
    case CTRL_INCR_CHANNEL: host->incr_chan_window_size(); break;
    case CTRL_DECR_CHANNEL: host->decr_chan_window_size(); break;
    case CTRL_POPUP: host->toggle_popup_window(popup); break;
    case CTRL_AUTOMAP: host->toggle_automap_display(); break;
    // From here to CTRL_MW_SCROLLBAR a case flips a TvConfig setting and calls nothing on the
    // host.
    case CTRL_GROUP_STATUS: TvConfig::SetGroupStatus(!TvConfig::GetGroupStatus()); break;
    case CTRL_HPBAR: TvConfig::SetHpbarEnable(!TvConfig::GetHpbarEnable()); break;
    case CTRL_ENEMY_HPBAR: TvConfig::SetEnemyHpbarEnable(!TvConfig::GetEnemyHpbarEnable()); break;
    case CTRL_EXP_DISPLAY: TvConfig::SetExpDisplay(!TvConfig::GetExpDisplay()); break;
    case CTRL_FKEY_BUTTONS: TvConfig::SetFkeyButton(!TvConfig::GetFkeyButton()); break;
    case CTRL_POPUP_DISPLAY: TvConfig::SetPopupDisplay(!TvConfig::GetPopupDisplay()); break;
    case CTRL_MW_SCROLLBAR: TvConfig::SetMwScrollbar(!TvConfig::GetMwScrollbar()); break;
    case CTRL_COPY_OR_BREAK: control_copy_or_break(); break;
    case CTRL_CLEAR_AND_BREAK:
        Clear();
        host->handle_async_control_break();
        break;
    case CTRL_CLEAR: Clear(); break;
    case CTRL_FOLLOW:
        // One thing per press: the channel tabs are set to follow only when the main output
        // already does.
        if (!host->scrolling_enabled())
            host->handle_async_tty_start();
        else if (!host->channel_window_scrolling_enabled())
            host->set_channel_window_scrolling(1);
        break;
    case CTRL_FREEZE: host->handle_async_tty_stop(); break;
    case CTRL_PASTE: paste_clean(); break;
    case CTRL_DECR_AUTOMAP: host->decr_automap_size(); break;
    case CTRL_INCR_AUTOMAP: host->incr_automap_size(); break;
    case CTRL_DECR_INPUT: host->decr_input_window_size(); break;
    case CTRL_INCR_INPUT: host->incr_input_window_size(); break;
    case CTRL_CLEAR_AND_ABORT:
        Clear();
        host->handle_async_control_abort();
        break;
    case CTRL_FIND: host->open_find(); break;
    }
}

void voro_line_edit::control_copy_or_break() {
    // A line left selected by command pushthrough counts as a selection too, so the first Ctrl+C
    // after sending copies it and only the next one clears and breaks.
    if (!is_selection_empty()) {
        Copy();
        const long cursor = GetInsertionPoint();
        // Collapsing the selection is what lets the next Ctrl+C get past the copy branch.
        SetSelection(cursor, cursor);
        return;
    }
    Clear();
    // A selection made in the output takes the place of the break: it is cleared and no break is
    // sent, though the typed text is gone in both cases.
    if (host->has_mouse_selection())
        host->clear_mouse_selection();
    else
        host->handle_async_control_break();
}

void voro_line_edit::follow_if_scrolled_back() {
    if (!host->scrolling_enabled())
        host->handle_async_tty_start();
}

void voro_line_edit::escape_key() {
    // Each press undoes one thing, in this order: output scrolled back, channel tabs scrolled
    // back, then the text and the selections. Typed text therefore survives Escape as long as
    // something is still scrolled back.
    if (!host->scrolling_enabled()) {
        host->handle_async_tty_start();
    } else if (host->channel_window_scrolling_enabled()) {
        Clear();
        host->clear_mouse_selection();
        host->clear_channel_window_selection();
    } else {
        host->set_channel_window_scrolling(1);
    }
}

void voro_line_edit::handle_line_input() {
    // The server's character set, one byte per character: what it cannot
    // hold goes out as '?', and the history keeps the line as sent.
    char line[SEND_LINE_MAX + 1];
    // Has to run before Clear below, which empties the field the line is read from.
    to_latin1(GetValue(), line, sizeof line);
    // A password never stays in the field, not even selected.
    if (host->logged_in() && TvConfig::GetCommandPushthrough() && !echo_disabled)
        SelectAll();
    else
        Clear();
    // An empty line is still sent to the host but leaves no history entry.
    if (line[0])
        history_store(from_latin1(line));
    // The text lives in a local array, so a host that needs it after this call returns must copy
    // it.
    host->handle_async_control_command(line, 1);
    force_set_color();
}

// ---------------------------------------------------------------------------
// History

void voro_line_edit::history_store(const wxString& line) {
    if (echo_disabled)
        return;
    std::unique_ptr<wxString>* slots = history[history_set];
    // Only the newest entry is compared: "north" sent twice takes one slot, while "north",
    // "south", "north" takes three.
    if (!slots[HISTORY_NEWEST] || *slots[HISTORY_NEWEST] != line) {
        // Runs from the top down so that no entry is overwritten before it has moved: slot 98 goes
        // to 99, whose old text is dropped, and finally slot 2 goes to 3. Slots 0 and 1 are not
        // touched.
        for (int i = HISTORY_SLOTS - 1; i > HISTORY_NEWEST; i--)
            slots[i] = std::move(slots[i - 1]);
        slots[HISTORY_NEWEST].reset(new wxString(line));
    }
    // Done for a duplicate as well: sending ends any browsing, and the next Up starts from the
    // newest command with an empty draft.
    history_position = 1;
    slots[1].reset(new wxString);
}

void voro_line_edit::show_history_slot() {
    Clear();
    // The default style applies to text added afterwards, so it is set before AppendText. The slot
    // at history_position must not be null; both callers check it.
    force_set_color();
    AppendText(*history[history_set][history_position]);
    SetInsertionPointEnd();
    force_set_color();
}

void voro_line_edit::cursor_to_previous_newline() {
    const wxString text = GetValue();
    // Starts one character before the cursor, so repeated calls move on. In "ab\ncd" a cursor at 4
    // goes to the newline at 2, and from there to 0, where it stays.
    long p = std::min(GetInsertionPoint(), static_cast<long>(text.length())) - 1;
    while (p >= 0 && text[p] != '\n')
        p--;
    SetInsertionPoint(p < 0 ? 0 : p);
}

// Starts past the character at the cursor, so a cursor standing on a
// newline moves on to the next one.
void voro_line_edit::cursor_to_next_newline() {
    const wxString text = GetValue();
    const long length = static_cast<long>(text.length());
    // In "ab\ncd" a cursor at 0 goes to the newline at 2, and the next call finds none and goes to
    // the end. Only from there does Down browse the history.
    long p = GetInsertionPoint() + 1;
    while (p < length && text[p] != '\n')
        p++;
    if (p >= length)
        SetInsertionPointEnd();
    else
        SetInsertionPoint(p);
}

void voro_line_edit::history_up() {
    // Browsing would copy a typed password into slot 1 and show it again.
    if (echo_disabled)
        return;
    if (GetInsertionPoint() != GetLastPosition()) {
        cursor_to_previous_newline();
        return;
    }
    std::unique_ptr<wxString>* slots = history[history_set];
    // The last step allowed is from 98 to 99, so the index after the increment stays inside the
    // array.
    if (history_position > HISTORY_SLOTS - 2 || history_position < 0)
        return;
    // A null next slot means the oldest command is already showing.
    if (!slots[history_position] || !slots[history_position + 1])
        return;
    // Keeps the unfinished line so that Down can bring it back. Edits made to a recalled command
    // are not written to its slot and are lost on the next step.
    if (history_position == 1)
        *slots[1] = GetValue();
    history_position++;
    show_history_slot();
}

void voro_line_edit::history_down() {
    if (echo_disabled)
        return;
    if (GetInsertionPoint() != GetLastPosition()) {
        cursor_to_next_newline();
        return;
    }
    // Slot 0 is the bottom: pressing Down again discards whatever was typed there.
    if (history_position < 1) {
        Clear();
        return;
    }
    std::unique_ptr<wxString>* slots = history[history_set];
    if (history_position >= HISTORY_SLOTS || !slots[history_position])
        return;
    // With "kill" typed, Down stores it in slot 1 and shows the empty slot 0; Up then brings
    // "kill" back.
    if (history_position == 1)
        *slots[1] = GetValue();
    history_position--;
    if (slots[history_position])
        show_history_slot();
}

void voro_line_edit::swap_history(int set) {
    if (set < 0 || set >= HISTORY_SETS || set == history_set)
        return;
    // Each set remembers its own browsing position. The text in the field is left alone, and an
    // unknown set or the current one changes nothing.
    saved_position[history_set] = history_position;
    history_set = set;
    history_position = saved_position[set];
}

void voro_line_edit::history_display() {
    static const int SHOWN = 19;
    host->display_set_default_colors();
    host->display_write("\nRecent Command History:");
    for (int n = SHOWN; n >= 1; n--) {
        // Number n is slot n + 1: the list starts with 19 from slot 20 and ends with 1 from slot
        // 2, so the newest command stands last. Empty slots are skipped and their numbers with
        // them.
        const wxString* entry = history[history_set][n + 1].get();
        if (!entry)
            continue;
        char number[16];
        snprintf(number, sizeof number, "\n%2d - ", n);
        host->display_write(number);
        Buffer text;
        append_latin1(text, *entry);
        host->display_write(text.c_str());
    }
    host->display_write("\n");
}

// ---------------------------------------------------------------------------
// Colours, fonts, password mode

void voro_line_edit::disable_echo() {
    // The flag comes first because force_set_color picks its colours by it. It also stops history
    // storing and browsing, and makes Return clear the field even with pushthrough on.
    echo_disabled = 1;
    force_set_color();
}

void voro_line_edit::enable_echo() {
    echo_disabled = 0;
    force_set_color();
}

// In password mode the text stays black on black, whatever restyles the field.
void voro_line_edit::force_set_color() {
    const wxColour foreground = echo_disabled ? *wxBLACK : *wxWHITE;
    const wxColour background = echo_disabled ? *wxBLACK : FIELD_BACKGROUND;
    SetBackgroundColour(background);
    SetForegroundColour(foreground);
    if (global_font)
        SetDefaultStyle(wxTextAttr(foreground, background, *global_font));
    else
        SetDefaultStyle(wxTextAttr(foreground, background));
    // The default style covers only text added later, so characters already in the field have to
    // be blackened separately.
    if (echo_disabled && GetLastPosition() > 0)
        SetStyle(0, GetLastPosition(), wxTextAttr(foreground, background));
}

void voro_line_edit::set_initial_font(voro_font*) {
    force_set_color();
    // The font is taken from global_font, which must be set before the call; while it is null only
    // the colours are applied.
    if (global_font)
        SetFont(*global_font);
    force_set_color();
}

void voro_line_edit::change_font(voro_font* font) { set_initial_font(font); }

int voro_line_edit::is_selection_empty() {
    long from = 0, to = 0;
    GetSelection(&from, &to);
    return from == to;
}

// ---------------------------------------------------------------------------
// Keypad walking and function keys

const char* voro_line_edit::keypad_command(int key) {
    for (const keypad_walk& walk : KEYPAD_WALKS) {
        if (walk.key == key)
            return walk.command;
    }
    return nullptr;
}

const char* voro_line_edit::get_keypad_command_string(wxKeyEvent& event) {
    return keypad_command(event.GetKeyCode());
}

void voro_line_edit::process_keypad_key_press(const char* command) {
    // The command goes straight to the host, so a half-typed line in the field and the history
    // stay as they are.
    follow_if_scrolled_back();
    host->handle_async_control_command(command, 1);
}

int voro_line_edit::process_function_key_press(wxKeyEvent& event) {
    return function_key_press(event.GetKeyCode(), event.ControlDown(), event.ShiftDown(),
                              event.AltDown(), event.MetaDown());
}

int voro_line_edit::function_key_press(int key, int ctrl, int shift, int alt, int meta) {
    if (key < WXK_F1 || key > WXK_F12)
        return 0;
    const char* prefix = "";
    // Control or Meta wins over the other modifiers: Ctrl+Alt+F3 becomes "cf03". Alt without them
    // is declined, with or without Shift.
    if (ctrl || meta)
        prefix = "c";
    else if (alt)
        return 0;
    else if (shift)
        prefix = "s";
    char alias[16];
    // Shift+F5 gives "sf05" and plain F12 gives "f12"; the number always has two digits.
    snprintf(alias, sizeof alias, "%sf%02d", prefix, key - WXK_F1 + 1);
    host->handle_async_control_command(alias, 0);
    host->enable_scrolling();
    return 1;
}

// ---------------------------------------------------------------------------
// The input window

voro_input_window::voro_input_window(wxWindow* parent, int id, const wxString& title)
    : voro_embedded_window(parent, id, title, wxDefaultPosition, wxSize(20, 20), wxNO_BORDER),
      line_edit(this, id, title) {
    line_edit.SetName(title + " input window");
}

// Focus given to the panel is passed on, so that typing lands in the editor.
void voro_input_window::SetFocus() { line_edit.SetFocus(); }

void voro_input_window::resize(int) {
    const wxSize size = GetSize();
    // Leaves a margin of 2 pixels at the sides and 1 above and below for the border: a panel of
    // 100 by 24 holds an editor of 96 by 22. The lower bound of 1 keeps the size positive on a
    // tiny panel, where a width of 3 would give -1.
    line_edit.SetSize(2, 1, std::max(size.GetWidth() - 4, 1), std::max(size.GetHeight() - 2, 1));
}

void voro_input_window::repaint_dc(voro_bitmap& canvas) {
    canvas.Clear(voro_BLACK);
    const int width = canvas.GetWidth();
    const int height = canvas.GetHeight();
    // Odd counts draw a white border and even ones a black border, so 3, 2, 1 blinks white, black,
    // white; at 0 no override colour is passed.
    if (flash_count > 0) {
        const voro_color border = (flash_count & 1) ? voro_WHITE : voro_BLACK;
        draw_strong_border(canvas, width, height, 15, &border);
    } else {
        draw_strong_border(canvas, width, height, 15, nullptr);
    }
}

int voro_input_window::animation_callback(int ms) { return flash_step(ms); }
