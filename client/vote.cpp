// The Vote menu: the server's vote links, opening them, and the daily
// reminder to vote.
#include "vote.h"

#include <wx/menu.h>

#include <strings.h>

#include <cstring>
#include <ctime>

#include "main.h"
#include "tvconfig.h"
#include "util.h"
#include "voro_main_window.h"

namespace {

int now_seconds() { return static_cast<int>(time(nullptr)); }

int ends_url(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n'; }

// A server name as a menu label: control characters (a tab would make the
// rest an accelerator) become spaces, and '&' stays a character instead of
// marking a mnemonic.
wxString vote_label(const char* name) {
    std::string bytes;
    for (const char* p = name; *p; p++) {
        // Where char is signed, Latin-1 bytes from 128 up would be negative and pass the test for
        // control characters, turning accented letters into spaces.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || c == 127)
            bytes.push_back(' ');
        else if (c == '&')
            bytes.append("&&");
        else
            bytes.push_back(*p);
    }
    return from_latin1(bytes.c_str(), static_cast<int>(bytes.size()));
}

int has_text(const char* s) { return s && s[0]; }

void set_reminder_check(int on) {
    if (!main_window || !main_window->menu_bar)
        return;
    // The item is missing while the bar has no Vote menu, which is the case when no entry has a
    // name.
    wxMenuItem* item = main_window->menu_bar->FindItem(VOTE_REMINDER_ID);
    if (item && item->IsCheckable())
        item->Check(on != 0);
}

}  // namespace

vote_tag_payload parse_vote_payload(const char* number, const char* payload) {
    vote_tag_payload out;
    int n = number ? tag_number(number) : -1;
    if (n < 1 || n > VOTING_URL_COUNT)
        return out;
    out.number = n;
    if (!payload)
        return out;
    const char* newline = strchr(payload, '\n');
    // "Site\n" is turned down here, but "Site\n " passes and gives an entry with an empty URL.
    if (!newline || newline[1] == 0)
        return out;
    size_t name_length = static_cast<size_t>(newline - payload);
    out.name.assign(payload, name_length < size_t(VOTE_TEXT_MAX) ? name_length : VOTE_TEXT_MAX);
    const char* url = newline + 1;
    size_t url_length = 0;
    while (!ends_url(url[url_length]) && url_length < size_t(VOTE_TEXT_MAX))
        url_length++;
    out.url.assign(url, url_length);
    out.ok = 1;
    return out;
}

void clear_vote_entries() {
    for (voting_url& v : voting_urls) {
        free_string(&v.name);
        free_string(&v.url);
    }
}

void setup_vote_menu(const char* number, const char* payload) {
    vote_tag_payload entry = parse_vote_payload(number, payload);
    if (!entry.ok)
        return;
    // Entry 1 starts a new list, so names from a longer earlier list do not linger, and the other
    // entries have to arrive after it. The tag is parsed first, so an unusable entry 1 leaves the
    // old list in place.
    if (entry.number == 1)
        clear_vote_entries();
    voting_url& v = voting_urls[entry.number - 1];
    replace_string(&v.name, entry.name.c_str());
    // A new entry without a link must not keep the link of the one it replaces.
    if (entry.url.empty())
        free_string(&v.url);
    else
        replace_string(&v.url, entry.url.c_str());
}

wxMenu* create_voting_menu() {
    int named = 0;
    for (const voting_url& v : voting_urls)
        named += has_text(v.name);
    if (!named)
        return nullptr;
    wxMenu* menu = new wxMenu;
    menu->Append(VOTE_FOR_ALL_ID, "Vote For All");
    menu->AppendSeparator();
    for (int i = 0; i < VOTING_URL_COUNT; i++) {
        // The id follows the array index and not the position in the menu: with entry 2 unnamed,
        // entry 3 still gets 12438, and the handler finds the right link by subtraction.
        if (has_text(voting_urls[i].name))
            menu->Append(VOTE_ENTRY_FIRST_ID + i, vote_label(voting_urls[i].name));
    }
    menu->AppendSeparator();
    menu->AppendCheckItem(VOTE_REMINDER_ID, "Enable Voting Reminders");
    // A rebuilt menu starts unchecked, so the mark is taken from the setting again.
    menu->Check(VOTE_REMINDER_ID, global_voting_reminder_enable != 0);
    return menu;
}

int is_web_link(const char* url) {
    if (!url)
        return 0;
    return strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0;
}

int menu_vote_routine(int index) {
    if (index < 0 || index >= VOTING_URL_COUNT || !main_window)
        return 0;
    const char* url = voting_urls[index].url;
    if (!has_text(url))
        return 0;
    // The link comes from the server: a file or a desktop handler must not
    // reach the opener, and a refused link is not a vote.
    if (!is_web_link(url)) {
        main_window->report_browser_failure(url);
        return 0;
    }
    // Set before the opener starts, whatever http_fork returns. It silences voting_reminder_due
    // for VOTE_AGAIN_AFTER, 75600 seconds or 21 hours.
    global_last_voting_time = now_seconds();
    return main_window->http_fork(url);
}

void menu_vote_open_all() {
    // Goes from entry 8 down to entry 1, so the first entry of the menu is opened last.
    for (int i = VOTING_URL_COUNT - 1; i >= 0; i--) {
        if (has_text(voting_urls[i].url))
            menu_vote_routine(i);
    }
}

void menu_vote_reminder_toggle() {
    // Counts as a reminder, so switching reminders on does not bring one up until
    // VOTE_REMINDER_GAP, an hour, has passed.
    global_last_voting_reminder_time = now_seconds();
    global_voting_reminder_enable = !global_voting_reminder_enable;
    set_reminder_check(global_voting_reminder_enable);
    // The setting and the check mark have changed by now; only the message needs a window.
    if (!main_window)
        return;
    main_window->display_set_default_colors();
    voro_main_window* d = main_window->main_display;
    d->write("\n");
    d->write("\n");
    d->write(global_voting_reminder_enable ? "You will now get daily reminders to vote for Morvane.\n"
                                           : "Voting reminders disabled.\n");
    d->write("\n");
    d->refresh();
}

int voting_reminder_due(const vote_reminder_clock& c) {
    // Differences in long long: times from the file may be anything.
    auto since = [&](int then) { return static_cast<long long>(c.now) - then; };
    // Reminders need a uuid at least 10 days old, a login at least 5 minutes ago, a command within
    // the last 10 minutes, an hour since the last reminder and 21 hours since the last vote. A
    // time in the future gives a negative difference, which fails the minimum ages but passes the
    // idle limit.
    return c.logged_in && global_voting_reminder_enable == 1 &&
           since(global_uuid_create_time) >= VOTE_UUID_AGE_MIN && since(c.login_time) >= VOTE_LOGIN_AGE_MIN &&
           since(c.last_command_time) <= VOTE_IDLE_MAX &&
           since(global_last_voting_reminder_time) >= VOTE_REMINDER_GAP &&
           since(global_last_voting_time) >= VOTE_AGAIN_AFTER;
}

int voro_mw::try_voting_reminder() {
    vote_reminder_clock clock;
    clock.now = now_seconds();
    clock.logged_in = logged_in;
    clock.login_time = login_time;
    clock.last_command_time = last_command_time;
    if (!voting_reminder_due(clock))
        return 0;
    voro_main_window* d = main_display;
    d->set_color(0, 0x37);
    d->write("\n");
    d->write("\n");
    d->write("\n");
    d->set_color(1, 0x33);
    d->write("Don't forget to vote for Morvane (use the links on the voting menu.)\n");
    d->set_color(0, 0x37);
    d->write("\n");
    d->refresh();
    // Takes the time the rules were tested with. Without this line the next call would print the
    // reminder again.
    global_last_voting_reminder_time = clock.now;
    return 1;
}

void voro_mw::rebuild_vote_menu() {
    if (!menu_bar)
        return;
    int position = menu_bar->FindMenu("&Vote");
    if (position == wxNOT_FOUND)
        return;
    // Remove takes the menu off the bar and hands it back to the caller, who must delete it.
    delete menu_bar->Remove(static_cast<size_t>(position));
    // Inserting at the old position keeps the order of the menus; with no named entry left, the
    // menu stays away.
    if (wxMenu* menu = create_voting_menu())
        menu_bar->Insert(static_cast<size_t>(position), menu, "&Vote");
}

void add_vote_menu(wxMenuBar* bar) {
    if (!bar)
        return;
    // The bar owns the menu once it is appended.
    if (wxMenu* menu = create_voting_menu())
        bar->Append(menu, "&Vote");
}

void bind_vote_menu_handlers(voro_mw& window) {
    // Ids 12436 to 12443 become indexes 0 to 7; the range stops just short of VOTE_FOR_ALL_ID.
    window.Bind(
        wxEVT_MENU, [](wxCommandEvent& e) { menu_vote_routine(e.GetId() - VOTE_ENTRY_FIRST_ID); },
        VOTE_ENTRY_FIRST_ID, VOTE_ENTRY_FIRST_ID + VOTING_URL_COUNT - 1);
    window.Bind(wxEVT_MENU, [](wxCommandEvent&) { menu_vote_open_all(); }, VOTE_FOR_ALL_ID);
    window.Bind(wxEVT_MENU, [](wxCommandEvent&) { menu_vote_reminder_toggle(); }, VOTE_REMINDER_ID);
}
