// The main window: login, client commands, echo, the settings report,
// delayed text, the poll tick and the shutdown countdown.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "main.h"
#include "settings.h"
#include "socket.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_lineedit.h"
#include "voro_main_window.h"
#include "window_fixture.h"

namespace {

class MainWindowTest : public MainWindowFixture {
protected:
    // gtest constructs the fixture before it calls SetUp, so the flag already has this value when
    // the base fixture's SetUp runs.
    MainWindowTest() { show_window = false; }
};

TEST_F(MainWindowTest, LoginTagTitleHistoryAndFlags) {
    // Only the text before the first line break becomes the name: "Bob\nmore text" gives "Morvane
    // - Player Bob". An empty payload still logs in but leaves the title as it was.
    struct {
        const char* payload;
        const char* title;
    } cases[] = {
        {"Bob\nmore text", "Morvane - Player Bob"},
        {"", "Morvane"},
    };
    for (const auto& c : cases) {
        // Both rows use the same window. Without this reset logged_in and config_changed would
        // still be 1 from the first row, and the checks of the second would prove nothing.
        mw->SetTitle("Morvane");
        mw->logged_in = 0;
        mw->config_changed = 0;
        log_in(c.payload);
        EXPECT_EQ(mw->GetTitle(), c.title) << c.payload;
        EXPECT_EQ(mw->logged_in, 1);
        EXPECT_EQ(mw->config_changed, 1);
        EXPECT_EQ(mw->input_window->line_edit.history_set, 2);
    }
    mw->logged_in = 0;
    // The last argument is the payload's length, 3 for "Eve". With logged_in back at 0, a spelling
    // accepted by mistake would show as 1.
    mw->process_tagged_data("Login", "Eve", 3);
    mw->process_tagged_data("LOGIN", "Eve", 3);
    EXPECT_EQ(mw->logged_in, 0) << "tag names are case-sensitive";
}

TEST_F(MainWindowTest, LoginNameIsReadAsIso88591) {
    // The server's byte 0xE9 is the e acute in the title and the name.
    log_in("Caf\xe9");
    // ISO-8859-1 byte 0xE9 and the UTF-8 pair C3 A9 are the same character, U+00E9, so the
    // comparison is between characters and not between raw bytes.
    EXPECT_EQ(mw->GetTitle(), wxString::FromUTF8("Morvane - Player Caf\xC3\xA9"));
    EXPECT_EQ(TvConfig::GetName(), wxString::FromUTF8("Caf\xC3\xA9"));
}

TEST_F(MainWindowTest, SavedPaletteIsAppliedAtConstruction) {
    // ansi_palette is a global pointer that outlives the window, so it is kept here and put back
    // at the end for the tests that follow.
    const int* saved = ansi_palette;
    TvConfig::Instance()->current->font_colors_setting = 3;
    // Starts from another palette than the expected one, so the check passes only if building the
    // window changes the pointer.
    ansi_palette = ansi_color_default;
    // The fixture's window was built before the preference became 3. It has to go first, then a
    // second window is built that finds the new value.
    destroy_window();
    mw = new_window();
    EXPECT_EQ(ansi_palette, ansi_color_gmud);
    TvConfig::Instance()->current->font_colors_setting = 0;
    ansi_palette = saved;
}

TEST_F(MainWindowTest, LoginPayloadOfMaximumSizeIsSafe) {
    // 14999 bytes go in and 7999 characters of the name are kept. With the 17 characters of
    // "Morvane - Player " the title is 8016 long.
    std::string big(14999, 'N');
    log_in(big.c_str());
    EXPECT_EQ(mw->logged_in, 1);
    EXPECT_EQ(mw->GetTitle().length(), strlen("Morvane - Player ") + 7999);
}

TEST_F(MainWindowTest, ServerTextWithTagsReachesTheDisplay) {
    // Traced: "a" is text, ";;" stands for one literal semicolon, "b" is text, ";thello;" is a
    // whole tag and vanishes, "c" is text, ";sx;" to ";ex;" encloses data that does not reach the
    // main display, and "d" is text. What remains is "a;bcd".
    const std::string stream = "a;;b;thello;c;sx;data;ex;d";
    mw->process_socket_data(stream.data(), static_cast<int>(stream.size()));
    EXPECT_EQ(display_text(), "a;bcd");
}

TEST_F(MainWindowTest, DisconnectBannerAndState) {
    connect_now();
    log_in("Bob");
    // Disconnecting has to undo what log_in did: the flag, the player name in the title and the
    // history number all go back.
    mw->socket_disconnect("Connection closed by foreign host.");
    EXPECT_EQ(global_socket_fd, -1);
    EXPECT_EQ(mw->logged_in, 0);
    EXPECT_EQ(mw->GetTitle(), "Morvane");
    EXPECT_EQ(mw->input_window->line_edit.history_set, 0);
    const std::string banner =
        "\n\nConnection closed by foreign host.\n\n"
        "To open another session, type 'connect'.\n"
        "To exit this program, type 'exit' or 'quit'.\n\n";
    std::string text = display_text();
    // The sizes are unsigned, so with a text shorter than the banner the subtraction would wrap
    // and substr would throw. Only the end is compared because connecting writes text of its own
    // first.
    ASSERT_GE(text.size(), banner.size());
    EXPECT_EQ(text.substr(text.size() - banner.size()), banner);
}

TEST_F(MainWindowTest, FailedConnectReportsAndStaysDisconnected) {
    // This server had a port and gave it up, which yields a port number where nothing listens any
    // more.
    loopback_server gone;
    gone.stop_listening();
    connect_port = gone.port;
    // A null argument means that no port was given, so the attempt goes to connect_port, set just
    // above.
    EXPECT_FALSE(mw->socket_connect(nullptr));
    EXPECT_EQ(global_socket_fd, -1);
    std::string text = display_text();
    EXPECT_NE(text.find("Connecting...\n"), std::string::npos);
    EXPECT_NE(text.find("Unable to connect to server."), std::string::npos);
    // history_set tells the three states apart: 0 after a disconnect, 1 after a connection attempt
    // and 2 after a login.
    EXPECT_EQ(mw->input_window->line_edit.history_set, 1)
        << "the history follows the attempt even when it fails";
}

TEST_F(MainWindowTest, CommandsWhileDisconnected) {
    // Abbreviations count from a minimum length and in either case: "st" connects but "s" does
    // not, "logi" but not "log", "qui" quits but "q" does not. The forms with slashes are
    // stricter, as "//qui" does nothing while "//quit" quits.
    struct {
        const char* line;
        bool connects;
        bool quits;
    } cases[] = {
        {"c", true, false},       {"CONN", true, false},   {"s", false, false},
        {"st", true, false},      {"restart", true, false}, {"log", false, false},
        {"logi", true, false},    {"q", false, false},     {"qui", false, true},
        {"e", false, false},      {"ex", false, true},     {"look", false, false},
        {"//quit", false, true},  {"//exit", false, true}, {"//qui", false, false},
    };
    for (const auto& c : cases) {
        // Quitting shows as the countdown value 5, so the flag is cleared before each line or one
        // quit would count for all later rows.
        global_shutdown_flag = 0;
        mw->handle_async_control_command(c.line, 1);
        EXPECT_EQ(global_socket_fd != -1, c.connects) << c.line;
        EXPECT_EQ(global_shutdown_flag == 5, c.quits) << c.line;
        // A connection left open would put the next row in the connected state, where a plain word
        // is sent to the server instead. accept_client then takes the finished connection off the
        // server's queue, so the next row's is not mixed up with it.
        if (global_socket_fd != -1) {
            socket_close(global_socket_fd);
            global_socket_fd = -1;
            server.accept_client();
        }
    }
}

TEST_F(MainWindowTest, ConnectWithPortArgument) {
    // A second listener with a port of its own; only the server that got the connection can accept
    // it.
    loopback_server other;
    std::string line = "CONN " + std::to_string(other.port);
    mw->handle_async_control_command(line.c_str(), 1);
    ASSERT_NE(global_socket_fd, -1);
    EXPECT_TRUE(other.accept_client()) << "connected on the port given, not the default";
}

TEST_F(MainWindowTest, CommandsWhileConnectedGoToTheServer) {
    connect_now();
    // Whatever connecting queued is pushed out and read away first, so that the comparison below
    // can be exact.
    flush_socket();
    server.received();  // the greeting
    const char* lines[] = {"look", "//ch", "//q", "quit", "//unknown thing", ""};
    for (const char* line : lines)
        mw->handle_async_control_command(line, 1);
    flush_socket();
    // While connected, a line goes out as typed with a newline added. "//ch" and "//q" are not
    // taken as client commands, "quit" is left to the server, and the empty line becomes a bare
    // newline.
    EXPECT_EQ(server.received(), "look\n//ch\n//q\nquit\n//unknown thing\n\n");
    EXPECT_EQ(global_shutdown_flag, 0);
}

TEST_F(MainWindowTest, ClientCommandsWorkInEveryState) {
    connect_now();
    mw->main_display->write("old text\n");
    // "//cl" is long enough to mean clear, whereas the shorter "//c" further down means the
    // command list.
    mw->handle_async_control_command("//cl", 1);
    EXPECT_EQ(display_text().find("old text"), std::string::npos) << "//cl clears";
    mw->handle_async_control_command("//c", 1);
    EXPECT_NE(display_text().find("\n//commands               - this help screen"),
              std::string::npos);
    mw->handle_async_control_command("//echo hello there", 1);
    EXPECT_NE(display_text().find("\nhello there"), std::string::npos);
    flush_socket();
    // Holds everything sent since the connection, greeting included, so the test searches it
    // instead of comparing it whole. "//c" would match both the "//cl" and the "//c" typed above.
    std::string sent = server.received();
    EXPECT_EQ(sent.find("//c"), std::string::npos) << "client commands are not sent";
}

TEST_F(MainWindowTest, CommandListTextExactly) {
    // The list is compared whole, so earlier text has to be gone from the display.
    mw->main_display->clear_scrollback();
    mw->send_command_help();
    const std::string expected =
        "\n"
        "\nTovic Control Commands -------------------------------"
        "\n//commands               - this help screen"
        "\n//help                   - show keyboard shortcuts"
        "\n//echo                   - echo the given string"
        "\n//break                  - send TTY *break*"
        "\n//history                - show recent client history"
        "\n//clear                  - quick clear of all backscroll"
        "\n//quit                   - quick program exit"
        "\n//disconnect             - quick disconnect"
        "\n"
        "\nCommands Used While Disconnected -----------------------"
        "\nconnect <port>           - connect on a specified port"
        "\nquit                     - quick program exit"
        "\n"
        "\nHighlight Commands -------------------------------------"
        "\n//highlight TEXT [COLOR] - color TEXT wherever it arrives"
        "\n//unhighlight TEXT       - stop coloring TEXT"
        "\n//highlights             - list the highlights"
        "\n";
    EXPECT_EQ(display_text(), expected);
}

TEST_F(MainWindowTest, LocalEchoFramesTheCommand) {
    connect_now();
    // A line is shown only when logged_in and echo are both set. The dashed rule, and the second
    // newline in front, also need the separator setting and a line that is not empty: "" gives
    // just "\n><" although the separator is on.
    struct {
        int logged_in;
        int separator;
        const char* line;
        int echo;
        const char* shown;
    } cases[] = {
        {1, 1, "look", 1,
         "\n\n>look<\n-------------------------------------------------------------------------"},
        {1, 0, "look", 1, "\n>look<"},
        {1, 1, "", 1, "\n><"},
        {1, 1, "f01", 0, ""},
        {0, 1, "look", 1, ""},
    };
    for (const auto& c : cases) {
        mw->logged_in = c.logged_in;
        TvConfig::SetLocalEcho(1);
        TvConfig::SetCommandSeparator(c.separator);
        mw->main_display->clear_scrollback();
        mw->handle_async_control_command(c.line, c.echo);
        EXPECT_EQ(display_text(), c.shown) << c.line << " sep " << c.separator;
    }
    TvConfig::SetCommandSeparator(1);
}

TEST_F(MainWindowTest, EchoedCommandIsBoldYellowBetweenMarks) {
    connect_now();
    mw->logged_in = 1;
    TvConfig::SetLocalEcho(1);
    mw->main_display->clear_scrollback();
    mw->handle_async_control_command("look", 1);
    mw->main_display->rerender_flush();
    bool found_mark = false;
    // The display stores text in runs of one colour. The run whose text is exactly ">" is the mark
    // in front of the command, which shows that the mark is coloured apart from the command.
    for (size_t i = 0; i < mw->main_display->render_node_count(); i++) {
        const voro_run_colour node = mw->main_display->render_node(i);
        if (mw->main_display->render_node_text(i) == ">") {
            found_mark = true;
            // 0x33 is the ASCII digit 3, yellow in ANSI colour numbering. The log save tests use
            // 0x31 in the same way for red.
            EXPECT_EQ(node.code, 0x33);
            EXPECT_EQ(node.attributes, 4);
        }
    }
    // Without this the test would pass when no run matched and the loop had checked nothing.
    EXPECT_TRUE(found_mark);
}

TEST_F(MainWindowTest, SettingsReportFormat) {
    Buffer line;
    build_settings_report(line);
    std::string report = line.c_str();
    ASSERT_EQ(report.substr(0, 10), "tvlstatus ");
    // 39 characters in all, the first 10 being "tvlstatus ". The size is fixed, which is why a
    // setting can be read by its position below.
    EXPECT_EQ(report.size(), 10u + 20u + 9u);
    int saved = TvConfig::GetFontColors();
    // The font colour menu items store 0 to 3, so 5 is a value without a meaning of its own.
    TvConfig::SetFontColors(5);
    // The same Buffer is used again. The check on position 28 relies on the new report replacing
    // the old one instead of being added behind it.
    build_settings_report(line);
    EXPECT_EQ(line.c_str()[10 + 18], '9') << "unknown font colours report 9";
    TvConfig::SetFontColors(saved);
}

TEST_F(MainWindowTest, FirstTickConnectsAndTheNextSendsTheSettingsReport) {
    // The first tick opens the connection by itself. The second one, after the login has set
    // config_changed to 1, sends the report and clears the flag.
    mw->OnTimer();
    ASSERT_NE(global_socket_fd, -1);
    ASSERT_TRUE(server.accept_client());
    log_in("Bob");
    mw->OnTimer();
    EXPECT_EQ(mw->config_changed, 0);
    flush_socket();
    std::string sent = server.received();
    // Position 0 means the greeting comes first; the report then starts on a line of its own.
    EXPECT_EQ(sent.find("_tovic "), 0u) << sent;
    EXPECT_NE(sent.find("\ntvlstatus "), std::string::npos) << sent;
}

// A tick that changed nothing owes the toolkit no idle pass: an idle client
// then costs only its poll.
TEST_F(MainWindowTest, OnlyTicksThatDidSomethingAskForAnIdlePass) {
    connect_now();
    log_in("Bob");
    // Runs ticks until one returns 0 and gives back how many were busy. The limit makes a window
    // that stays busy return 2000, which fails the check, instead of looping for good.
    auto settle = [&] {
        int ticks = 0;
        while (mw->OnTimer() && ticks < 2000)
            ticks++;
        return ticks;
    };
    EXPECT_LT(settle(), 2000) << "an idle connected window never settles";
    EXPECT_EQ(mw->OnTimer(), 0);

    const char text[] = "A wolf howls in the distance.\n";
    // One less than sizeof leaves the terminating zero byte out of what the server sends.
    ASSERT_EQ(write(server.peer, text, sizeof text - 1), ssize_t(sizeof text - 1));
    int busy = 0;
    // The text may take a moment to cross the socket, so up to 200 ticks are tried with 1 ms
    // between idle ones. The loop stops at the first busy tick.
    for (int i = 0; i < 200 && !busy; i++) {
        busy = mw->OnTimer();
        if (!busy)
            wxMilliSleep(1);
    }
    EXPECT_EQ(busy, 1) << "the tick that showed server text";
    EXPECT_NE(display_text().find("A wolf howls"), std::string::npos);
    EXPECT_LT(settle(), 2000);

    mw->main_display->start_newbie_demo_mode_flashing();
    EXPECT_EQ(mw->OnTimer(), 1) << "a flashing panel";
    EXPECT_LT(settle(), 2000);
    mw->delayed_write("Saved.");
    EXPECT_EQ(mw->OnTimer(), 1) << "delayed client text";
}

TEST_F(MainWindowTest, PingOnlyWhileLoggedIn) {
    connect_now();
    flush_socket();
    server.received();
    // The timer event is built by hand, so the test need not wait for the real ping interval.
    wxTimerEvent tick(mw->ping_timer);
    mw->PingTimer(tick);
    flush_socket();
    EXPECT_EQ(server.received(), "");
    mw->logged_in = 1;
    mw->PingTimer(tick);
    // Typed as a command without echo, the word puts the same line on the wire as the timer does,
    // hence two equal lines.
    mw->handle_async_control_command("tvping", 0);
    flush_socket();
    EXPECT_EQ(server.received(), "tvping\ntvping\n");
    mw->process_tagged_data("event", "tvpong", 6);
    // Zero is accepted too, since question and answer can fall within the same millisecond.
    EXPECT_GE(mw->last_ping_ms, 0);
}

TEST_F(MainWindowTest, DelayedWriteCutsAndShowsOnTheNextTick) {
    // 9000 characters go in and 7999 are kept, as with the login name.
    std::string big(9000, 'x');
    mw->delayed_write(big.c_str());
    EXPECT_EQ(strlen(mw->delayed_text.c_str()), 7999u);
    // Cleared so that the next text is compared alone and not behind the long one.
    mw->delayed_text.clear();
    mw->delayed_write(nullptr);
    EXPECT_STREQ(mw->delayed_text.c_str(), "(null)");
    mw->main_display->clear_scrollback();
    mw->OnTimer();
    EXPECT_EQ(mw->delayed_text_pending, 0);
    EXPECT_NE(display_text().find("(null)"), std::string::npos);
}

TEST_F(MainWindowTest, PartialLineIsForcedOnTheThirdTick) {
    mw->started = 1;  // no connection: its message would end the line
    // Text without a newline is held back as an unfinished line, and trigger_pending tells that
    // such a rest is waiting. Two ticks leave it there and the third forces it out.
    mw->main_display->write("prompt> ");
    ASSERT_TRUE(mw->main_display->trigger_pending());
    mw->OnTimer();
    mw->OnTimer();
    EXPECT_TRUE(mw->main_display->trigger_pending());
    mw->OnTimer();
    EXPECT_FALSE(mw->main_display->trigger_pending());
}

TEST_F(MainWindowTest, BrowserOpenerNeverGetsAnOption) {
    mw->delayed_text.clear();
    // A leading dash would make the opener program read the address as an option. The call returns
    // 0 and the message is in delayed_text when it returns, with no wait for the event loop.
    EXPECT_EQ(mw->http_fork("--help"), 0);
    EXPECT_NE(std::string(mw->delayed_text.c_str()).find("Sorry, but I can't seem open your browser.\n\n--help"),
              std::string::npos);
}

TEST_F(MainWindowTest, OpenUrlWaitsForTheTick) {
    std::string url(2000, 'u');
    mw->open_url(url.c_str());
    EXPECT_EQ(delayed_url_available, 1);
    // The address is cut from 2000 to 1023 characters when it is stored.
    EXPECT_EQ(strlen(delayed_url), 1023u);
    // The flag is global. Left at 1, it would leave an address waiting for a later tick.
    delayed_url_available = 0;
}

TEST_F(MainWindowTest, ShutdownCountdownEndsOnTheFourthTick) {
    voro_mw::system_shutdown_handler();
    for (int i = 0; i < 3; i++) {
        mw->socket_handler();
        // Destroying a wxWidgets frame puts it on wxPendingDelete and frees it later, when the
        // application is idle. That is why mw can still be examined after the last tick.
        EXPECT_FALSE(wxPendingDelete.Member(mw)) << "tick " << i + 1;
    }
    // Three ticks have passed, so one more would end the client. The new request must allow three
    // further ticks before the fourth destroys the window.
    voro_mw::system_shutdown_handler();  // a second request starts again
    for (int i = 0; i < 3; i++)
        mw->socket_handler();
    EXPECT_FALSE(wxPendingDelete.Member(mw));
    mw->socket_handler();
    EXPECT_TRUE(wxPendingDelete.Member(mw)) << "destroyed on the fourth tick";
    std::string cfg = (home->path / ".config/morvane/morvane.cfg").string();
    EXPECT_EQ(access(cfg.c_str(), F_OK), 0) << "the configuration is saved on the way out";
}

TEST_F(MainWindowTest, CloseIsVetoedUnlessTheCountdownStandsAtOne) {
    wxCloseEvent veto(wxEVT_CLOSE_WINDOW);
    // wxWidgets accepts a veto only on an event that allows one, and GetVeto could not turn true
    // otherwise.
    veto.SetCanVeto(true);
    mw->OnClose(veto);
    EXPECT_TRUE(veto.GetVeto());
    EXPECT_EQ(global_shutdown_flag, 5) << "not logged in: the countdown starts at once";
    EXPECT_FALSE(wxPendingDelete.Member(mw));

    // Stands for the end of the countdown. A fresh event follows because the first still carries
    // its veto.
    global_shutdown_flag = 1;
    wxCloseEvent final_close(wxEVT_CLOSE_WINDOW);
    final_close.SetCanVeto(true);
    mw->OnClose(final_close);
    EXPECT_FALSE(final_close.GetVeto());
    EXPECT_TRUE(wxPendingDelete.Member(mw));
}

TEST_F(MainWindowTest, EchoSwitchesFromTheServer) {
    // Telnet sequences: 255 starts a command, 254 is DONT, 253 is DO, and option 1 is echo. The
    // first turns the local echo off and the second turns it on again.
    const std::string off = "\xff\xfe\x01";
    mw->process_socket_data(off.data(), 3);
    EXPECT_EQ(mw->input_window->line_edit.echo_disabled, 1);
    const std::string on = "\xff\xfd\x01";
    mw->process_socket_data(on.data(), 3);
    EXPECT_EQ(mw->input_window->line_edit.echo_disabled, 0);
    log_in("Bob");
    mw->process_socket_data(off.data(), 3);
    EXPECT_EQ(mw->input_window->line_edit.echo_disabled, 0) << "no echo-off after a login";
}

TEST_F(MainWindowTest, AppendToUnknownPopupSaysSorryOnce) {
    mw->main_display->clear_scrollback();
    mw->process_tagged_data("append", "nosuch", 6);
    mw->process_socket_data("text", 4);
    std::string text = display_text();
    const std::string sorry = "Sorry, no popup window by that name has been defined.\n";
    EXPECT_NE(text.find(sorry), std::string::npos);
    // Equal first and last positions mean that the message appears exactly once, even though more
    // text came after the tag.
    EXPECT_EQ(text.find(sorry), text.rfind(sorry));
    EXPECT_NE(text.find("text"), std::string::npos) << "server text stays in the main display";
    EXPECT_EQ(mw->output_display, mw->main_display);
}

TEST_F(MainWindowTest, ColourFlashOnlyWhenEnabled) {
    TvConfig::SetColorFlash(0);
    mw->process_tagged_data("event", "colorflash 000000 ff0000 2", 26);
    EXPECT_EQ(mw->main_display->textctrl.flashes, nullptr);
    TvConfig::SetColorFlash(1);
    // Here the event word is in mixed case and still works, unlike the tag names. The payload has
    // 26 characters, the length passed.
    mw->process_tagged_data("event", "ColorFlash 000000 ff0000 2", 26);
    EXPECT_NE(mw->main_display->textctrl.flashes, nullptr);
}

TEST_F(MainWindowTest, HostileTagPayloadsAreSafe) {
    // Multiplying by 7 steps through all 256 byte values before the pattern repeats, so the
    // payload has line breaks, high bytes and zero bytes inside it. The first zero is at index 73,
    // since 73 * 7 + 1 is 512.
    std::string binary(14999, '\0');
    for (size_t i = 0; i < binary.size(); i++)
        binary[i] = static_cast<char>(i * 7 + 1);
    const char* names[] = {"login", "dirs", "event", "append", "divert", "undivert", "unappend",
                           "chdiv", "chudiv", "uuid", "votemenu1", "b3", "bf5", "hp", "group"};
    for (const char* name : names) {
        // Each tag gets a long binary payload, an empty one, and a null pointer with a length of
        // 1. Nothing is compared in this loop; a crash is what would make it fail.
        mw->process_tagged_data(name, binary.c_str(), static_cast<int>(binary.size()));
        mw->process_tagged_data(name, "", 0);
        mw->process_tagged_data(name, nullptr, 1);
    }
    mw->process_tagged_data("dirs", "on C", 4);
    mw->process_tagged_data("dirs", "on", 2);
    mw->process_tagged_data("dirs", "on CK", 5);
    // The mask comes from the last of the three payloads, so the one without letters before it
    // must not stop later updates.
    EXPECT_EQ(mw->last_exit_mask, 74);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, FocusReturnsToTheCommandLine) {
    EXPECT_EQ(transfer_focus_main(nullptr), 0);
    EXPECT_EQ(transfer_focus_main(mw->main_display), 1) << "a panel of the main window";
    // This frame is a child of the main window yet a top-level window itself, which is the case
    // that must keep its focus.
    wxFrame* floating = new wxFrame(mw, wxID_ANY, "float", wxDefaultPosition, wxDefaultSize,
                                    wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
    wxWindow* inside = new wxWindow(floating, wxID_ANY);
    EXPECT_EQ(transfer_focus_main(inside), 0) << "floating frames keep their focus";
    wxFrame* other = new wxFrame(nullptr, wxID_ANY, "other");
    wxWindow* child = new wxWindow(other, wxID_ANY);
    EXPECT_EQ(transfer_focus_main(child), 1) << "outside the main window: its parent";
    EXPECT_EQ(transfer_focus_main(other), 0) << "a window without parent";
    // This frame has no parent that would take it down, so the test destroys it itself.
    other->Destroy();
    floating->Destroy();
}

}  // namespace

namespace {

TEST_F(MainWindowTest, ServerClosingMidTagLeavesTheClientUsable) {
    connect_now();
    // The tag is opened and its payload begun but not closed, so the connection ends while the
    // parser is still inside it.
    const char cut[] = ";sgroup;Ann 10 2";
    ASSERT_EQ(write(server.peer, cut, sizeof(cut) - 1), static_cast<ssize_t>(sizeof(cut) - 1));
    close(server.peer);
    // The descriptor is closed already; -1 marks it as gone, so that the number is not used again.
    server.peer = -1;
    // Waits for at most 200 rounds of 2 ms, since the close reaches the client through the socket
    // and not at once.
    for (int i = 0; i < 200 && global_socket_fd != -1; i++) {
        mw->socket_handler();
        usleep(2000);
    }
    ASSERT_EQ(global_socket_fd, -1);
    std::string text = display_text();
    EXPECT_NE(text.find("Connection closed by foreign host."), std::string::npos);
    EXPECT_EQ(text.find("Ann"), std::string::npos) << "a cut tag shows nothing";

    mw->handle_async_control_command("connect", 1);
    ASSERT_NE(global_socket_fd, -1);
    ASSERT_TRUE(server.accept_client());
    ASSERT_EQ(write(server.peer, "hello", 5), 5);
    // If the parser still stood inside the cut tag, "hello" would be swallowed as payload and this
    // loop would run out.
    for (int i = 0; i < 200 && display_text().find("hello") == std::string::npos; i++) {
        mw->socket_handler();
        usleep(2000);
    }
    EXPECT_NE(display_text().find("hello"), std::string::npos)
        << "the new connection starts in the text state";
}

}  // namespace

namespace {

TEST_F(MainWindowTest, BrowserFailureIsReportedThroughDelayedText) {
    struct {
        const char* opener;
        bool fails;
    } cases[] = {
        {"true", false},
        {"false", true},                          // the opener reports failure
        {"/nonexistent/url-opener", true},        // it cannot be started
    };
    const char* saved = url_opener;
    for (const auto& c : cases) {
        url_opener = c.opener;
        mw->delayed_text.clear();
        mw->delayed_text_pending = 0;
        // A result of 0 means nothing was started and the wait below is skipped. For "true" no
        // message comes, so that row waits the full 150 rounds of 10 ms.
        int started = mw->http_fork("http://127.0.0.1/page");
        // The opener's end is reported through the event loop.
        for (int i = 0; i < 150 && started && !mw->delayed_text_pending; i++) {
            wxTheApp->Yield(true);
            usleep(10000);
        }
        std::string text = mw->delayed_text.c_str();
        EXPECT_EQ(text.find("Sorry, but I can't seem open your browser.\n\nhttp://127.0.0.1/page\n\n") !=
                      std::string::npos,
                  c.fails)
            << c.opener << ": " << text;
    }
    url_opener = saved;
}

}  // namespace

namespace {

// "sleep" as the opener makes the URL its duration: an opener that is
// still running for as long as the test needs.
TEST_F(MainWindowTest, UrlOpenerEndingAfterItsWindowIsGoneFreesItself) {
    const char* saved = url_opener;
    url_opener = "sleep";
    // The argument is the number of seconds to sleep, so the opener is still running when the
    // window is destroyed.
    ASSERT_EQ(mw->http_fork("0.3"), 1);
    // Can be restored right away, since the process has been started with the name it needed.
    url_opener = saved;
    EXPECT_EQ(url_opener_process::running_count(), 1);
    destroy_window();
    // Allows about 3 seconds for a process that sleeps 0.3. Yield lets the event loop notice its
    // end, which is what brings the count to zero.
    for (int i = 0; i < 300 && url_opener_process::running_count() > 0; i++) {
        wxTheApp->Yield(true);
        usleep(10000);
    }
    EXPECT_EQ(url_opener_process::running_count(), 0);
}

TEST_F(MainWindowTest, UrlOpenerStillRunningAtExitIsFreed) {
    // The opener outlives the client (a browser it started stays open); its
    // watcher must not. In a child process: after the exit path nothing of
    // it remains, and the leak check as that process ends stays clean.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a process of its own, where a failed expectation would not reach this one.
    // The conditions are therefore folded into the exit code: 0 only if the opener started, one
    // was counted before the release and none after.
    EXPECT_EXIT(
        {
            url_opener = "sleep";
            int started = mw->http_fork("3");
            int before = url_opener_process::running_count();
            url_opener_process::release_all();
            exit(started == 1 && before == 1 && url_opener_process::running_count() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

TEST(UrlOpener, DefaultOpenerIsInstalled) {
    // scripts/setup installs it; without it every click on a web address
    // ends in the browser-failure message.
    const char* path = getenv("PATH");
    ASSERT_NE(path, nullptr);
    std::string dirs = path;
    bool found = false;
    // "/a:/b" has size 5: the first entry is 0 to 2 and the second 3 to 5, after which start is 6
    // and the loop ends. With <= an empty entry at the end of PATH is visited too.
    for (size_t start = 0; start <= dirs.size() && !found;) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + settings::URL_OPENER;
        found = access(candidate.c_str(), X_OK) == 0;
        start = end + 1;
    }
    EXPECT_TRUE(found) << settings::URL_OPENER << " is not on PATH";
}

}  // namespace
