// The Vote menu: the server's vote links, opening them, and the daily
// reminder to vote.
#ifndef TOVIC_VOTE_H
#define TOVIC_VOTE_H

#include <string>

class wxMenu;
class wxMenuBar;
class voro_mw;

// Menu ids: entry i (0..7) has VOTE_ENTRY_FIRST_ID + i.
const int VOTE_ENTRY_FIRST_ID = 12436;
const int VOTE_FOR_ALL_ID = 12444;
const int VOTE_REMINDER_ID = 12445;
// Name and URL of one entry from the wire are cut at this many bytes.
const int VOTE_TEXT_MAX = 7999;

// Reminder rules, in seconds.
const int VOTE_UUID_AGE_MIN = 864000;
const int VOTE_LOGIN_AGE_MIN = 300;
const int VOTE_IDLE_MAX = 600;
const int VOTE_REMINDER_GAP = 3600;
const int VOTE_AGAIN_AFTER = 75600;

// One vote tag read without touching the entries: number is 1..8 when the
// tag names an entry, ok is 1 when it carries something to store.
struct vote_tag_payload {
    int number = 0;
    int ok = 0;
    std::string name;
    std::string url;  // may be empty: the entry then has no link
};

// Reads the text after "votemenu" in the tag name and the payload.
vote_tag_payload parse_vote_payload(const char* number, const char* payload);

// Stores one entry; entry 1 first empties all eight.
void setup_vote_menu(const char* number, const char* payload);
// Empties all eight entries (their strings freed).
void clear_vote_entries();
// The Vote menu of the current entries; null when no entry has a name.
wxMenu* create_voting_menu();

// Only web links are handed to the browser.
int is_web_link(const char* url);
// Opens entry index (0..7) in the browser; 1 when the opener started.
int menu_vote_routine(int index);
void menu_vote_open_all();
void menu_vote_reminder_toggle();

// The times the reminder rules look at, in seconds since the epoch.
struct vote_reminder_clock {
    int now = 0;
    int logged_in = 0;
    int login_time = 0;
    int last_command_time = 0;
};
// 1 when every rule for a reminder holds.
int voting_reminder_due(const vote_reminder_clock& clock);

// Appends "&Vote" to the menu bar when there is an entry to show.
void add_vote_menu(wxMenuBar* bar);
// Routes the Vote menu's commands to their handlers.
void bind_vote_menu_handlers(voro_mw& window);

#endif
