// The exit and disconnect warnings, and the Vote menu with its links and
// reminders.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialogs.h"
#include "main.h"
#include "socket.h"
#include "test_support.h"
#include "tvconfig.h"
#include "vote.h"
#include "voro_main_window.h"
#include "window_fixture.h"

namespace {

// A main window with a small menu bar of its own (File, Vote, Help) and a
// loopback server standing in for the game.
class ExitVoteTest : public MainWindowFixture {
protected:
    // Set in the constructor, which runs ahead of SetUp, so the choice is in place when the window
    // is prepared.
    ExitVoteTest() { show_window = false; }
    // Hides the function of the same name in the base class, so that one has to be called from
    // here or its clean-up would not run.
    static void TearDownTestSuite() {
        clear_vote_entries();
        MainWindowFixture::TearDownTestSuite();
    }

    // The vote entries and times are globals. They are set to a known start before the base class
    // prepares the window, so nothing left by another test can show up in a menu or a reminder.
    void SetUp() override {
        clear_vote_entries();
        global_voting_reminder_enable = 1;
        global_last_voting_time = 0;
        global_last_voting_reminder_time = 0;
        global_uuid_create_time = 0;
        MainWindowFixture::SetUp();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        clear_vote_entries();
    }

    // The Vote menu goes in between File and Help, which puts it at index 1. add_vote_menu adds
    // nothing when no entry is stored, so a test that wants the menu has to store one first.
    void build_menu_bar(bool with_vote) {
        mw->menu_bar = new wxMenuBar;
        wxMenu* file = new wxMenu;
        file->Append(12348, "E&xit");
        mw->menu_bar->Append(file, "&File");
        if (with_vote)
            add_vote_menu(mw->menu_bar);
        wxMenu* help = new wxMenu;
        help->Append(12434, "&About");
        mw->menu_bar->Append(help, "&Help");
        mw->SetMenuBar(mw->menu_bar);
    }

    // Connected, with the greeting read.
    void connect_now() {
        MainWindowFixture::connect_now();
        // Reading the sent lines also removes them, so the next sent() returns only what the test
        // itself caused.
        sent();
    }

    // A real close request, as the window manager's close box sends it.
    bool close_window() {
        // Returns whether the handler vetoed the request. A veto is expected even when the program
        // is about to end, because the end comes through global_shutdown_flag and not through this
        // event.
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, mw->GetId());
        close.SetEventObject(mw);
        close.SetCanVeto(true);
        mw->ProcessWindowEvent(close);
        return close.GetVeto();
    }
    // Clicks a dialog's button through the toolkit's event path.
    static void click(wxDialog* dialog, int id) {
        // The event is handed to the button and, being a command event, travels up to the dialog's
        // handler as a real click would.
        wxButton* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    static wxString label_of(wxDialog* dialog, int id) {
        wxWindow* w = dialog->FindWindow(id);
        // The substitute text makes a missing control fail its comparison with a readable message
        // instead of a null access.
        return w ? w->GetLabel() : wxString("(none)");
    }

    // Straight to the window, past the stream's parser.
    void tag(const char* name, const std::string& payload) {
        mw->process_tagged_data(name, payload.c_str(), static_cast<int>(payload.size()));
    }
    // The labels of the Vote menu's items, separators as "-".
    std::vector<std::string> vote_labels() {
        // Read afresh on every call, because a vote tag may have replaced the menu. The list is
        // empty when there is no Vote menu.
        std::vector<std::string> labels;
        int at = mw->menu_bar->FindMenu("&Vote");
        if (at == wxNOT_FOUND)
            return labels;
        for (wxMenuItem* item : mw->menu_bar->GetMenu(at)->GetMenuItems())
            labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().ToStdString());
        return labels;
    }

    // An opener that notes each URL it is given with its process id, and
    // the URLs once every opener started has ended, in the order they were
    // started (the openers run side by side; their ids rise in start order).
    std::string recording_opener() {
        std::string script = (home->path / "opener.sh").string();
        // The script appends to a log named after itself, one line per run with the process id
        // before the URL. The id is needed because openers running side by side may write in
        // another order than they were started.
        write_file(script, "#!/bin/sh\nprintf '%s %s\\n' \"$$\" \"$1\" >> \"$0.log\"\n");
        chmod(script.c_str(), 0755);
        // Removes the log of an earlier run, so the file only exists once an opener has run.
        unlink((script + ".log").c_str());
        return script;
    }
    std::string opened(const std::string& script) {
        // Waits at most 300 rounds of 10 ms, about 3 seconds. Yield lets the toolkit notice
        // openers that have ended, which is what brings the count down.
        for (int i = 0; i < 300 && url_opener_process::running_count() > 0; i++) {
            wxTheApp->Yield(true);
            usleep(10000);
        }
        std::vector<std::pair<long, std::string>> lines;
        std::istringstream log(read_file(script + ".log"));
        long pid;
        std::string url;
        while (log >> pid >> url)
            lines.emplace_back(pid, url);
        // Pairs compare by their first member, so this sorts by process id. The log is not emptied
        // afterwards, and a second call returns the earlier URLs again.
        std::sort(lines.begin(), lines.end());
        std::string urls;
        for (const auto& line : lines)
            urls += line.second + "\n";
        return urls;
    }
};

// --- exit and disconnect ---------------------------------------------------

TEST_F(ExitVoteTest, WarningsAreBuiltHiddenWithTheirTextsAndButtons) {
    // Both dialogs share one layout: wxID_OK logs off, wxID_NO leaves at once and wxID_CANCEL goes
    // back. Only the title, the label of wxID_NO and the last line of text differ.
    struct {
        wxDialog* dialog;
        const char* title;
        const char* leave;
        const char* last_line;
    } cases[] = {
        {mw->quit_warning, "Logoff Warning", "&Exit Program", "If you really want to quit anyway, click 'Exit Program'."},
        {mw->disconnect_warning, "Disconnect Warning", "&Disconnect",
         "If you really just want to disconnect, click 'Disconnect'."},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.dialog, nullptr);
        EXPECT_FALSE(c.dialog->IsShown());
        EXPECT_EQ(c.dialog->GetTitle(), c.title);
        EXPECT_EQ(c.dialog->GetName(), "dialog");
        EXPECT_EQ(label_of(c.dialog, wxID_OK), "&Logoff");
        EXPECT_EQ(label_of(c.dialog, wxID_NO), c.leave);
        EXPECT_EQ(label_of(c.dialog, wxID_CANCEL), "&Cancel");
        bool found = false;
        for (wxWindow* child : c.dialog->GetChildren()) {
            if (dynamic_cast<wxStaticText*>(child))
                found = child->GetLabel().StartsWith("You are currently connected to the game.\n\n") &&
                        child->GetLabel().EndsWith(c.last_line);
        }
        EXPECT_TRUE(found) << c.title;
    }
}

// Nobody is logged in, so there is no character to warn about, and the server gets no line either.
// The close is still vetoed: it only starts a countdown at 5 in global_shutdown_flag.
TEST_F(ExitVoteTest, CloseWithoutACharacterInTheGameEndsWithoutAQuestion) {
    // Disconnected, then connected but not logged in.
    for (int connected = 0; connected < 2; connected++) {
        if (connected)
            connect_now();
        // The first round leaves 5 in the flag, so it has to be cleared or the second round would
        // pass without doing anything.
        global_shutdown_flag = 0;
        EXPECT_TRUE(close_window());
        EXPECT_EQ(global_shutdown_flag, 5) << connected;
        EXPECT_FALSE(mw->quit_warning->IsShown());
        if (connected) {
            EXPECT_EQ(sent(), "");
        }
    }
}

// With a character in the game the close sends the check line and shows the question, and the
// countdown stays at 0 until a button is chosen.
TEST_F(ExitVoteTest, CloseWhileLoggedInTellsTheServerAndAsksCentredOverTheWindow) {
    connect_now();
    log_in();
    // Drops whatever the login sent, so that the comparison below sees the check line alone.
    sent();
    mw->SetSize(100, 80, 900, 700);
    EXPECT_TRUE(close_window());
    EXPECT_EQ(global_shutdown_flag, 0);
    EXPECT_EQ(sent(), "quit -check\n");
    ASSERT_TRUE(mw->quit_warning->IsShown());
    wxRect w = mw->GetRect();
    wxSize d = mw->quit_warning->GetSize();
    EXPECT_EQ(mw->quit_warning->GetPosition(),
              wxPoint(w.x + (w.width - d.x) / 2, w.y + (w.height - d.y) / 2));
}

// The halves are cut to whole pixels: in the second row 10 + (101 - 50) / 2 is 10 + 25 = 35, and
// 20 + (51 - 20) / 2 is 20 + 15 = 35. A dialog larger than the window gets a negative offset: 100
// + (200 - 400) / 2 = 0.
TEST_F(ExitVoteTest, CentredPositionUsesIntegerHalves) {
    struct {
        wxRect window;
        wxSize dialog;
        wxPoint expected;
    } cases[] = {
        {wxRect(0, 0, 800, 600), wxSize(400, 200), wxPoint(200, 200)},
        {wxRect(10, 20, 101, 51), wxSize(50, 20), wxPoint(35, 35)},
        {wxRect(100, 100, 200, 100), wxSize(400, 300), wxPoint(0, 0)},  // larger than the window
    };
    for (const auto& c : cases)
        EXPECT_EQ(centred_position(c.window, c.dialog), c.expected);
}

// Logoff sends an empty line and then recall and quit -f twice, Cancel sends nothing, and Exit
// starts the countdown. The rows share one login, which works because no button closes the
// connection by itself.
TEST_F(ExitVoteTest, QuitWarningButtons) {
    struct {
        int button;
        const char* lines;
        int countdown;
    } cases[] = {
        {wxID_OK, "\nrecall\nquit -f\nrecall\nquit -f\n", 0},
        {wxID_CANCEL, "", 0},
        {wxID_NO, "", 5},
    };
    connect_now();
    log_in();
    for (const auto& c : cases) {
        global_shutdown_flag = 0;
        mw->verify_program_exit();
        EXPECT_EQ(sent(), "quit -check\n");
        ASSERT_TRUE(mw->quit_warning->IsShown());
        click(mw->quit_warning, c.button);
        EXPECT_FALSE(mw->quit_warning->IsShown()) << c.button;
        EXPECT_EQ(sent(), c.lines) << c.button;
        EXPECT_EQ(global_shutdown_flag, c.countdown) << c.button;
        EXPECT_NE(global_socket_fd, -1) << "a logoff neither disconnects nor exits";
    }
    // The last row leaves the countdown at 5, and the flag is global, so it is cleared before
    // anything can act on it.
    global_shutdown_flag = 0;
}

// The main window keeps its pointer to the dialog and shows the same one again, so closing must
// not destroy it.
TEST_F(ExitVoteTest, CloseBoxOfAWarningOnlyHidesIt) {
    connect_now();
    log_in();
    mw->verify_program_exit();
    mw->quit_warning->Close();
    EXPECT_FALSE(mw->quit_warning->IsShown());
    EXPECT_EQ(global_shutdown_flag, 0);
    mw->verify_program_exit();
    EXPECT_TRUE(mw->quit_warning->IsShown()) << "the dialog is kept for the next request";
    click(mw->quit_warning, wxID_CANCEL);
}

// Logoff here uses a plain quit where the exit warning uses quit -f, and asking sends no check
// line. The second half shows that Disconnect drops the connection but starts no countdown, so the
// program goes on.
TEST_F(ExitVoteTest, DisconnectWarning) {
    mw->verify_disconnect();
    EXPECT_FALSE(mw->disconnect_warning->IsShown()) << "nothing while disconnected";
    connect_now();
    log_in();
    sent();
    // Local echo is a setting shared by all tests, so the old value is kept and put back.
    int saved_echo = TvConfig::GetLocalEcho();
    TvConfig::SetLocalEcho(1);
    mw->verify_disconnect();
    EXPECT_TRUE(mw->disconnect_warning->IsShown());
    EXPECT_EQ(sent(), "") << "asking sends nothing";
    // The length before the click marks where the new text starts, so that older output cannot
    // satisfy or spoil the searches below.
    size_t before = display_text().size();
    click(mw->disconnect_warning, wxID_OK);
    EXPECT_FALSE(mw->disconnect_warning->IsShown());
    EXPECT_EQ(sent(), "\nrecall\nquit\nrecall\nquit\n");
    EXPECT_NE(display_text().substr(before).find("quit"), std::string::npos) << "the last quit is echoed";
    EXPECT_EQ(display_text().substr(before).find("recall"), std::string::npos) << "only the last line is echoed";
    EXPECT_NE(global_socket_fd, -1);
    TvConfig::SetLocalEcho(saved_echo);

    mw->verify_disconnect();
    click(mw->disconnect_warning, wxID_NO);
    EXPECT_FALSE(mw->disconnect_warning->IsShown());
    EXPECT_EQ(global_socket_fd, -1);
    EXPECT_NE(display_text().find("Disconnecting."), std::string::npos);
    EXPECT_EQ(global_shutdown_flag, 0);
}

// Without a connection the logoff lines would reach the commands of a
// disconnected client, where "quit" ends the program.
TEST_F(ExitVoteTest, LogoffAfterTheConnectionWasLostNeitherSendsNorExits) {
    // Each row logs in again, because the one before ended with its connection lost.
    struct {
        wxDialog* dialog;
        bool disconnect;
    } cases[] = {
        {mw->quit_warning, false},
        {mw->disconnect_warning, true},
    };
    for (const auto& c : cases) {
        connect_now();
        log_in();
        if (c.disconnect)
            mw->verify_disconnect();
        else
            mw->verify_program_exit();
        ASSERT_TRUE(c.dialog->IsShown());
        // The connection goes away while the question is still on screen. The button therefore has
        // to look at the connection when it is clicked, not rely on the state in which the dialog
        // was opened.
        mw->socket_disconnect("Connection closed by foreign host.");
        click(c.dialog, wxID_OK);
        EXPECT_FALSE(c.dialog->IsShown());
        EXPECT_EQ(global_shutdown_flag, 0) << c.dialog->GetTitle();
        EXPECT_EQ(global_socket_fd, -1);
    }
}

// --- vote entries ----------------------------------------------------------

TEST_F(ExitVoteTest, VotePayloads) {
    // Together with long_url this tests the limit of 7999 characters: 8000 loses one character,
    // and the link of 7 + 8000 loses eight.
    const std::string long_name(8000, 'n');
    const std::string long_url = "http://" + std::string(8000, 'u');
    // The name runs up to the first newline and the link from there to the next blank, tab or
    // newline. A link that starts with a blank is therefore empty yet still ok, but one with
    // nothing at all after the newline is not. Numbers outside 1 to 8 are read as 0, including one
    // too large for an int.
    struct {
        const char* number;
        std::string payload;
        int number_read, ok;
        std::string name, url;
    } cases[] = {
        {"1", "Top Sites\nhttp://127.0.0.1/vote more", 1, 1, "Top Sites", "http://127.0.0.1/vote"},
        {"8", "Last\nhttps://a/b\tx\ny", 8, 1, "Last", "https://a/b"},
        {"3", "No newline", 3, 0, "", ""},
        {"3", "Nothing after\n", 3, 0, "", ""},
        {"4", "Blank link\n http://a", 4, 1, "Blank link", ""},
        {"2", "\nhttp://a", 2, 1, "", "http://a"},
        {"9", "Nine\nhttp://a", 0, 0, "", ""},
        {"0", "Zero\nhttp://a", 0, 0, "", ""},
        {"", "None\nhttp://a", 0, 0, "", ""},
        {"99999999999999999999", "Big\nhttp://a", 0, 0, "", ""},
        {"5", long_name + "\n" + long_url, 5, 1, long_name.substr(0, 7999), long_url.substr(0, 7999)},
    };
    for (const auto& c : cases) {
        vote_tag_payload p = parse_vote_payload(c.number, c.payload.c_str());
        EXPECT_EQ(p.number, c.number_read) << c.number;
        EXPECT_EQ(p.ok, c.ok) << c.number << " " << c.payload.substr(0, 40);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.url, c.url);
    }
    EXPECT_EQ(parse_vote_payload(nullptr, nullptr).ok, 0);
    EXPECT_EQ(parse_vote_payload("1", nullptr).ok, 0);
}

TEST_F(ExitVoteTest, EntryOneClearsTheOthersAndTheMenuIsRebuiltInPlace) {
    // Stored before the menu bar is built, since without an entry there would be no Vote menu to
    // rebuild.
    tag("votemenu2", "Old\nhttp://127.0.0.1/old");
    build_menu_bar(true);
    ASSERT_EQ(mw->menu_bar->FindMenu("&Vote"), 1);
    EXPECT_EQ(vote_labels(), (std::vector<std::string>{"Vote For All", "-", "Old", "-", "Enable Voting Reminders"}));

    // In a menu label a single & marks the shortcut letter and a tab starts the accelerator text.
    // The & is therefore doubled and the tab becomes a space, or the server's text could define
    // shortcuts.
    tag("votemenu1", "First & best\thidden\nhttp://127.0.0.1/1");
    tag("votemenu3", "Third\nhttp://127.0.0.1/3");
    EXPECT_EQ(voting_urls[1].name, nullptr) << "entry 1 cleared entry 2";
    EXPECT_EQ(mw->menu_bar->FindMenu("&Vote"), 1) << "rebuilt at the same place";
    EXPECT_EQ(mw->menu_bar->GetMenuCount(), 3u);
    EXPECT_EQ(vote_labels(), (std::vector<std::string>{"Vote For All", "-", "First && best hidden", "Third", "-",
                                                       "Enable Voting Reminders"}));
    wxMenuItem* first = mw->menu_bar->FindItem(VOTE_ENTRY_FIRST_ID);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetItemLabelText(), "First & best hidden");
    EXPECT_EQ(first->GetAccel(), nullptr) << "a tab in a name makes no shortcut";
    // Item ids follow the slot and not the position in the menu: entry 3 is the second one listed,
    // yet its id is the first id plus 2.
    EXPECT_NE(mw->menu_bar->FindItem(VOTE_ENTRY_FIRST_ID + 2), nullptr);
    EXPECT_EQ(mw->menu_bar->FindItem(VOTE_ENTRY_FIRST_ID + 1), nullptr);

    // Stores nothing, but the menu is rebuilt all the same.
    global_voting_reminder_enable = 0;
    tag("votemenu4", "no newline");
    tag("votemenu9", "Nine\nhttp://127.0.0.1/9");
    EXPECT_EQ(voting_urls[3].name, nullptr);
    EXPECT_FALSE(mw->menu_bar->IsChecked(VOTE_REMINDER_ID));
}

TEST_F(ExitVoteTest, LongNameAndLinkAreCutInTheMenu) {
    // A short entry makes the Vote menu exist, so that the long one arrives through the rebuild.
    tag("votemenu1", "Seed\nhttp://127.0.0.1/");
    build_menu_bar(true);
    tag("votemenu1", std::string(8000, 'N') + "\nhttp://127.0.0.1/" + std::string(8000, 'u'));
    wxMenuItem* item = mw->menu_bar->FindItem(VOTE_ENTRY_FIRST_ID);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText().length(), 7999u);
    EXPECT_EQ(strlen(voting_urls[0].url), 7999u);
}

// With no entry stored, create_voting_menu returns null and the bar holds only File and Help. A
// tag that comes later is stored, but no menu is put into the running bar.
TEST_F(ExitVoteTest, WithoutAVoteMenuAtStartNoneIsAdded) {
    EXPECT_EQ(create_voting_menu(), nullptr);
    build_menu_bar(true);
    EXPECT_EQ(mw->menu_bar->GetMenuCount(), 2u);
    tag("votemenu1", "Site\nhttp://127.0.0.1/");
    EXPECT_EQ(mw->menu_bar->GetMenuCount(), 2u);
    EXPECT_EQ(mw->menu_bar->FindMenu("&Vote"), wxNOT_FOUND);
    EXPECT_STREQ(voting_urls[0].url, "http://127.0.0.1/");
}

TEST_F(ExitVoteTest, VoteMenuCommandsOpenTheirLinks) {
    std::string opener = recording_opener();
    url_opener = opener.c_str();
    tag("votemenu1", "One\nhttp://127.0.0.1/one");
    // The blank after the newline makes an entry that has a name but an empty link.
    tag("votemenu2", "Two, no link\n ");
    tag("votemenu5", "Five\nhttps://127.0.0.1/five");
    build_menu_bar(true);
    // Taken before the first click, so a vote time set by the command cannot be smaller.
    int now = static_cast<int>(time(nullptr));

    wxCommandEvent one(wxEVT_MENU, VOTE_ENTRY_FIRST_ID);
    mw->ProcessWindowEvent(one);
    EXPECT_EQ(opened(opener), "http://127.0.0.1/one\n");
    EXPECT_GE(global_last_voting_time, now);

    global_last_voting_time = 0;
    // The argument counts from 0, so this is votemenu2. With no link to open it returns 0 and must
    // not count as a vote, which would silence the reminders.
    EXPECT_EQ(menu_vote_routine(1), 0) << "an entry without a link";
    EXPECT_EQ(global_last_voting_time, 0);

    global_last_voting_time = 0;
    wxCommandEvent all(wxEVT_MENU, VOTE_FOR_ALL_ID);
    mw->ProcessWindowEvent(all);
    // The first line is left in the log from the single click above. The other two come from this
    // command: entry 5, then entry 1, with entry 2 passed over for want of a link.
    EXPECT_EQ(opened(opener), "http://127.0.0.1/one\nhttps://127.0.0.1/five\nhttp://127.0.0.1/one\n")
        << "from the last entry to the first";
    EXPECT_GE(global_last_voting_time, now);
}

// Links come from the server: only web pages may reach the browser.
TEST_F(ExitVoteTest, VoteLinkThatIsNoWebPageNeverReachesTheOpener) {
    std::string opener = recording_opener();
    url_opener = opener.c_str();
    // Each link fails in its own way: another scheme, a word that a program could take for an
    // option, or http with just one slash.
    const char* links[] = {"file:///etc/passwd", "x-desktop-handler:run", "-help", "javascript:alert(1)", "http:/x",
                           "ftp://127.0.0.1/"};
    for (const char* link : links) {
        tag("votemenu1", std::string("Bad\n") + link);
        // Emptied for each link, because the message is compared as a whole and not searched for.
        mw->delayed_text.clear();
        global_last_voting_time = 0;
        EXPECT_EQ(menu_vote_routine(0), 0) << link;
        EXPECT_EQ(global_last_voting_time, 0) << link;
        EXPECT_EQ(std::string(mw->delayed_text.c_str()),
                  std::string("\n\nSorry, but I can't seem open your browser.\n\n") + link + "\n\n");
    }
    // The last bad link is still stored, so opening all entries has to apply the same test as
    // opening one.
    menu_vote_open_all();
    EXPECT_EQ(opened(opener), "");
    // The scheme is compared without regard to case, so refusing bad links does not cost a valid
    // one in capitals.
    EXPECT_EQ(is_web_link("HTTPS://127.0.0.1/"), 1);
}

// --- reminders -------------------------------------------------------------

TEST_F(ExitVoteTest, ReminderRules) {
    // A fixed time keeps the rows independent of the clock, and it still fits into a 32-bit int.
    const int now = 2000000000;
    // The first row stands exactly on every limit and is due; each other row breaks a single rule,
    // so a failure names the rule at fault. 864000 seconds are 10 days and 75600 are 21 hours.
    // Idle time is the one upper limit: 600 still passes and 601 does not, while the other ages
    // have to reach their value.
    struct {
        const char* what;
        int logged_in, enabled, uuid_age, login_age, idle, since_reminder, since_vote;
        int due;
    } cases[] = {
        {"all rules hold", 1, 1, 864000, 300, 600, 3600, 75600, 1},
        {"not logged in", 0, 1, 864000, 300, 600, 3600, 75600, 0},
        {"reminders off", 1, 0, 864000, 300, 600, 3600, 75600, 0},
        {"identifier too young", 1, 1, 863999, 300, 600, 3600, 75600, 0},
        {"first 5 minutes", 1, 1, 864000, 299, 600, 3600, 75600, 0},
        {"idle over 10 minutes", 1, 1, 864000, 300, 601, 3600, 75600, 0},
        {"reminded within the hour", 1, 1, 864000, 300, 600, 3599, 75600, 0},
        {"voted within 21 hours", 1, 1, 864000, 300, 600, 3600, 75599, 0},
    };
    for (const auto& c : cases) {
        global_voting_reminder_enable = c.enabled;
        // The table holds ages, but the code compares points in time, so each age is taken off
        // now.
        global_uuid_create_time = now - c.uuid_age;
        global_last_voting_reminder_time = now - c.since_reminder;
        global_last_voting_time = now - c.since_vote;
        vote_reminder_clock clock;
        clock.now = now;
        clock.logged_in = c.logged_in;
        clock.login_time = now - c.login_age;
        clock.last_command_time = now - c.idle;
        EXPECT_EQ(voting_reminder_due(clock), c.due) << c.what;
    }
}

// All ages are past their limits, for example 80000 seconds since the vote against 75600 and 4000
// since the last reminder against 3600. Writing the reminder stores the current time, and that
// alone makes the second call return 0.
TEST_F(ExitVoteTest, ReminderIsWrittenOnceAnHour) {
    int now = static_cast<int>(time(nullptr));
    mw->logged_in = 1;
    mw->login_time = now - 1000;
    mw->last_command_time = now;
    global_uuid_create_time = now - 900000;
    global_last_voting_time = now - 80000;
    global_last_voting_reminder_time = now - 4000;
    EXPECT_EQ(mw->try_voting_reminder(), 1);
    EXPECT_NE(display_text().find("\n\n\nDon't forget to vote for Morvane (use the links on the voting menu.)\n\n"),
              std::string::npos);
    EXPECT_GE(global_last_voting_reminder_time, now);
    EXPECT_EQ(mw->try_voting_reminder(), 0);
}

TEST_F(ExitVoteTest, ReminderToggleSuppressesTheNextHour) {
    // The toggle is an item of the Vote menu, which exists only if an entry is stored before the
    // bar is built.
    tag("votemenu1", "Site\nhttp://127.0.0.1/");
    build_menu_bar(true);
    int now = static_cast<int>(time(nullptr));
    struct {
        int enabled_after;
        const char* message;
    } steps[] = {
        {0, "\n\n\nVoting reminders disabled.\n\n"},
        {1, "\n\n\nYou will now get daily reminders to vote for Morvane.\n\n"},
    };
    for (const auto& s : steps) {
        // Set to 0 in each round, so the check at the end of the round proves that this toggle
        // stored the time.
        global_last_voting_reminder_time = 0;
        size_t before = display_text().size();
        wxCommandEvent toggle(wxEVT_MENU, VOTE_REMINDER_ID);
        mw->ProcessWindowEvent(toggle);
        EXPECT_EQ(global_voting_reminder_enable, s.enabled_after);
        EXPECT_EQ(mw->menu_bar->IsChecked(VOTE_REMINDER_ID), s.enabled_after == 1);
        EXPECT_EQ(display_text().substr(before), s.message);
        EXPECT_GE(global_last_voting_reminder_time, now);
    }
    // After the second step reminders are on again, and these values satisfy the login, idle and
    // identifier rules. No vote is recorded either, so only the time stored by the toggle can hold
    // the reminder back.
    mw->logged_in = 1;
    mw->login_time = now - 1000;
    mw->last_command_time = now;
    global_uuid_create_time = now - 900000;
    EXPECT_EQ(mw->try_voting_reminder(), 0) << "no reminder within the hour after a toggle";
}

// Uses the first and the last slot, with an empty one checked between them, so that a shift in the
// numbering of the saved entries would show.
TEST_F(ExitVoteTest, EntriesAndTimesSurviveTheSystemFile) {
    tag("votemenu1", "One\nhttp://127.0.0.1/one");
    tag("votemenu8", "Eight\nhttps://127.0.0.1/eight");
    global_last_voting_time = 1700000123;
    global_last_voting_reminder_time = 1700000456;
    global_voting_reminder_enable = 0;
    ASSERT_EQ(save_system_config(), 1);
    // Everything saved is wiped or set to the opposite value, so the checks below can only pass
    // with what the file supplies.
    clear_vote_entries();
    global_last_voting_time = global_last_voting_reminder_time = 0;
    global_voting_reminder_enable = 1;
    load_system_config();
    EXPECT_STREQ(voting_urls[0].name, "One");
    EXPECT_STREQ(voting_urls[0].url, "http://127.0.0.1/one");
    EXPECT_STREQ(voting_urls[7].name, "Eight");
    EXPECT_STREQ(voting_urls[7].url, "https://127.0.0.1/eight");
    EXPECT_EQ(voting_urls[3].name, nullptr);
    EXPECT_EQ(global_last_voting_time, 1700000123);
    EXPECT_EQ(global_last_voting_reminder_time, 1700000456);
    EXPECT_EQ(global_voting_reminder_enable, 0);
    global_voting_reminder_enable = 1;
}

}  // namespace
