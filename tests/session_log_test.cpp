// Session logs: the log on its own (names, header, buffering, the day's
// change, failures) and with the main window (what reaches the file, the
// switch, the messages, the folder item).
#include <gtest/gtest.h>
#include <wx/app.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "main.h"
#include "menu_ids.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_lineedit.h"
#include "voro_main_window.h"
#include "voro_session_log.h"
#include "window_fixture.h"

namespace fs = std::filesystem;

namespace {

// Fri Dec 18 2026 and Sat Dec 19 2026, both at noon UTC.
const time_t DAY1 = 1797595200;
const time_t DAY2 = 1797681600;
const char* const HEADER1 = "=== Session log of Bob, started Fri Dec 18 12:00:00 2026 ===\n";

size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        n++;
    return n;
}

// Local time is UTC unless a test says otherwise.
class scoped_tz {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned, and
    // `had` keeps an unset TZ apart from an empty one. tzset makes the C library's local time
    // follow the change.
    explicit scoped_tz(const char* zone) {
        const char* old = getenv("TZ");
        had = old != nullptr;
        saved = old ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    // Objects may be nested: a zone set inside a test ends first and gives back the fixture's UTC.
    ~scoped_tz() {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    scoped_tz(const scoped_tz&) = delete;
    scoped_tz& operator=(const scoped_tz&) = delete;

private:
    bool had = false;
    std::string saved;
};

// Gives each test a log, a temporary home and UTC as local time. Member order matters: `logs` is
// built from `temp`, and `log`, declared last, is destroyed first, while the home and the zone are
// still in place. The tests pass the time in themselves, so the results do not depend on the
// clock.
class SessionLog : public ::testing::Test {
protected:
    scoped_tz utc{"UTC"};
    scoped_home temp;
    std::string logs = (temp.path / "logs").string();
    voro_session_log log;

    std::string day1_file(const std::string& folder = "Bob") { return logs + "/" + folder + "/2026-12-18.txt"; }
    void tap(const std::string& text) { log.tapped(text.data(), text.size()); }
};

}  // namespace

// POSIX zone strings count westward, so UTC-14 is 14 hours ahead and UTC+12 is 12 hours behind.
// With UTC+12, DAY1 is 00:00 on the 18th, and 12 hours and a second earlier is 11:59:59 on the
// 17th. 1798761605 is five seconds into 2027.
TEST_F(SessionLog, FileIsNamedAfterTheLocalDate) {
    const struct {
        const char* zone;
        time_t when;
        const char* name;
    } cases[] = {
        {"UTC", DAY1, "2026-12-18.txt"},
        {"UTC", 1798761605, "2027-01-01.txt"},
        {"UTC", 0, "1970-01-01.txt"},
        {"UTC-14", DAY1, "2026-12-19.txt"},  // 02:00 the next day there
        {"UTC+12", DAY1, "2026-12-18.txt"},
        {"UTC+12", DAY1 - 12 * 3600 - 1, "2026-12-17.txt"},
    };
    for (const auto& c : cases) {
        scoped_tz zone(c.zone);
        EXPECT_EQ(voro_session_log::file_name(c.when), c.name) << c.zone << " " << c.when;
    }
}

// Letters, digits, '-' and '_' are kept, and each other byte in these cases becomes one '_', so
// "../x" gives "___x". An empty name becomes "_", and 300 letters are cut to 64. The length given
// for "Bo\0b" keeps the zero byte inside the string instead of ending it there.
TEST_F(SessionLog, UnsafeCharacterNamesStayInsideTheLogsFolder) {
    const struct {
        std::string name;
        std::string folder;
    } cases[] = {
        {"Bob", "Bob"},
        {"Anne-Marie_2", "Anne-Marie_2"},
        {"../x", "___x"},
        {"a/b", "a_b"},
        {"", "_"},
        {".", "_"},
        {"..", "__"},
        {"/etc/passwd", "_etc_passwd"},
        {"tab\tnew\nline", "tab_new_line"},
        {"\x01\x7f\xe9", "___"},
        {std::string("Bo\0b", 4), "Bo_b"},
        {std::string(300, 'z'), std::string(64, 'z')},
    };
    fs::create_directories(logs);
    const fs::path root = fs::canonical(logs);
    for (const auto& c : cases) {
        EXPECT_EQ(voro_session_log::folder_name(c.name), c.folder) << c.name;
        ASSERT_TRUE(log.open(logs, c.name, DAY1)) << c.name << ": " << log.error_path();
        EXPECT_EQ(log.path(), day1_file(c.folder)) << c.name;
        EXPECT_EQ(fs::canonical(log.path()).parent_path().parent_path(), root) << c.name;
        // The header is one line whatever the name holds.
        log.close(DAY1);
        EXPECT_EQ(count_of(read_file(log.path()), "\n"), 1u) << c.name;
        // Several names can share a folder, as "" and "." both become "_"; a file left from the
        // first would already hold a header when the second is opened.
        fs::remove_all(logs + "/" + c.folder);
    }
}

TEST_F(SessionLog, HeaderAtTheStartAndTheTextExactlyOnTheFlush) {
    ASSERT_TRUE(log.open(logs, "Bob", DAY1));
    EXPECT_EQ(read_file(day1_file()), HEADER1);
    tap("one ");
    tap("two\n");
    tap("th\tree\x1b");
    EXPECT_TRUE(log.pending());
    EXPECT_EQ(read_file(day1_file()), HEADER1) << "text waits for the tick";
    EXPECT_TRUE(log.flush(DAY1));
    EXPECT_FALSE(log.pending());
    EXPECT_EQ(read_file(day1_file()), std::string(HEADER1) + "one two\nth\tree\x1b");
    tap("four\n");
    // close writes what still waits before it ends the log, so no flush is needed first.
    EXPECT_TRUE(log.close(DAY1));
    EXPECT_FALSE(log.is_open());
    // "four\n" is a literal of its own because \x1bf would be read as one longer hex escape.
    EXPECT_EQ(read_file(day1_file()), std::string(HEADER1) + "one two\nth\tree\x1b" + "four\n");
    // Text that arrives with no log open is dropped and does not count as a failure.
    tap("after the end\n");
    EXPECT_FALSE(log.pending());
    EXPECT_FALSE(log.failed());
}

// While text keeps coming (busy ticks), the log is written once enough
// gathered or a second went by; a quiet tick writes whatever waits.
TEST_F(SessionLog, BusyTicksWriteOnlyEnoughTextOrOnceASecond) {
    ASSERT_TRUE(log.open(logs, "Bob", DAY1));
    EXPECT_FALSE(log.due(DAY1, 1)) << "nothing waits";
    tap("one\n");
    ASSERT_TRUE(log.flush(DAY1));
    tap("two\n");
    // due only answers and leaves "two" waiting, so the rows do not affect each other. In the
    // second of the last write a busy tick waits and a quiet one writes; a second later a busy
    // tick writes too.
    const struct {
        time_t now;
        int quiet;
        bool due;
    } rows[] = {{DAY1, 0, false}, {DAY1, 1, true}, {DAY1 + 1, 0, true}};
    for (const auto& r : rows)
        EXPECT_EQ(log.due(r.now, r.quiet) != 0, r.due) << r.now - DAY1 << " " << r.quiet;
    tap(std::string(voro_session_log::WRITE_AT, 'x'));
    EXPECT_TRUE(log.due(DAY1, 0)) << "enough text waits";
}

// What the existing file ends with decides what goes before the header. An empty file or one
// ending in a newline gets the header directly, while the unfinished "earlier prompt> " gets a
// newline first, so that the header starts a line in each case.
TEST_F(SessionLog, ALaterSessionOfTheDayAppendsAfterAHeaderOnItsOwnLine) {
    const struct {
        const char* before;
        std::string after;
    } cases[] = {
        {"", HEADER1},
        {"earlier\n", std::string("earlier\n") + HEADER1},
        {"earlier prompt> ", std::string("earlier prompt> \n") + HEADER1},
    };
    for (const auto& c : cases) {
        write_file(day1_file(), c.before);
        ASSERT_TRUE(log.open(logs, "Bob", DAY1));
        log.close(DAY1);
        EXPECT_EQ(read_file(day1_file()), c.after) << c.before;
    }
}

TEST_F(SessionLog, TextAfterMidnightGoesToTheNewDaysFile) {
    ASSERT_TRUE(log.open(logs, "Bob", DAY1));
    tap("before\n");
    ASSERT_TRUE(log.flush(DAY1));
    // The day is judged at the write, not at the tap: "after " arrives while the old file is still
    // open, yet flush(DAY2) puts it in the new file, behind a header that says continued instead
    // of started.
    tap("after ");
    ASSERT_TRUE(log.flush(DAY2));
    tap("and on\n");
    ASSERT_TRUE(log.close(DAY2));
    EXPECT_EQ(read_file(day1_file()), std::string(HEADER1) + "before\n");
    EXPECT_EQ(read_file(logs + "/Bob/2026-12-19.txt"),
              "=== Session log of Bob, continued Sat Dec 19 12:00:00 2026 ===\nafter and on\n");
}

TEST_F(SessionLog, AFloodBeyondTheBufferIsWrittenWithoutWaitingForTheTick) {
    ASSERT_TRUE(log.open(logs, "Bob", DAY1));
    const std::string line = std::string(255, 'x') + "\n";
    std::string all;
    // Adds 256 bytes at a time until more than BUFFER_MAX has been tapped, with no flush in
    // between, so the text on disk afterwards was written by tapped itself.
    while (all.size() <= voro_session_log::BUFFER_MAX) {
        tap(line);
        all += line;
    }
    EXPECT_GE(fs::file_size(day1_file()), voro_session_log::BUFFER_MAX);
    tap("tail\n");
    ASSERT_TRUE(log.flush(DAY1));
    EXPECT_EQ(read_file(day1_file()), HEADER1 + all + "tail\n");
}

// Each case sets up one obstacle in an emptied place, then expects the same course: open returns
// false, the error number and path are kept for the message, later text is dropped, and flush
// returns false as well. clear_failure then forgets the error before the next case.
TEST_F(SessionLog, ALogThatCannotStartFailsOnceAndWritesNothing) {
    const struct {
        const char* what;
        void (*prepare)(const std::string& logs);
        std::string logs_folder;  // "" : the test's
        std::string path;         // relative to the test's logs folder, or absolute
        int error;
    } cases[] = {
        {"a file where the character's folder goes",
         [](const std::string& l) { write_file(l + "/Bob", "in the way"); }, "", "/Bob", ENOTDIR},
        {"a file where the logs folder goes", [](const std::string& l) { write_file(l, "in the way"); }, "", "/Bob",
         ENOTDIR},
        {"a folder where the day's file goes",
         [](const std::string& l) { fs::create_directories(l + "/Bob/2026-12-18.txt"); }, "", "/Bob/2026-12-18.txt",
         EISDIR},
        {"a full disk",
         [](const std::string& l) {
             fs::create_directories(l + "/Bob");
             // /dev/full opens normally and refuses each write with ENOSPC, so this failure comes
             // from writing the header, not from opening the file.
             fs::create_symlink("/dev/full", l + "/Bob/2026-12-18.txt");
         },
         "", "/Bob/2026-12-18.txt", ENOSPC},
        {"no configuration folder", [](const std::string&) {}, "-", "(no configuration folder)", ENOENT},
    };
    for (const auto& c : cases) {
        fs::remove_all(temp.path / "logs");
        c.prepare(logs);
        // "-" stands for an empty folder argument, since an empty string in the table already
        // means the test's own folder.
        std::string folder = c.logs_folder == "-" ? std::string() : logs;
        EXPECT_FALSE(log.open(folder, "Bob", DAY1)) << c.what;
        EXPECT_FALSE(log.is_open()) << c.what;
        ASSERT_TRUE(log.failed()) << c.what;
        EXPECT_EQ(log.error_number(), c.error) << c.what << ": " << strerror(log.error_number());
        EXPECT_EQ(log.error_path(), c.path[0] == '/' ? logs + c.path : c.path) << c.what;
        tap("text\n");
        EXPECT_FALSE(log.pending()) << c.what;
        EXPECT_FALSE(log.flush(DAY1)) << c.what;
        log.clear_failure();
        EXPECT_FALSE(log.failed()) << c.what;
    }
}

TEST_F(SessionLog, AWriteCutShortIsTakenBackSoNoLineIsLeftHalf) {
    ASSERT_TRUE(log.open(logs, "Bob", DAY1));
    tap("kept\n");
    ASSERT_TRUE(log.flush(DAY1));
    const std::string before = read_file(day1_file());
    {
        // Room for a few bytes of the next text only.
        scoped_file_size_limit limit(before.size() + 6);
        // Only "this l" fits, so the write stops part way with EFBIG. Cutting the file back to its
        // old length removes the fragment, and the log closes.
        tap("this line does not fit\nnor this one\n");
        EXPECT_FALSE(log.flush(DAY1));
    }
    ASSERT_TRUE(log.failed());
    EXPECT_EQ(log.error_number(), EFBIG);
    EXPECT_EQ(log.error_path(), day1_file());
    EXPECT_FALSE(log.is_open());
    EXPECT_EQ(read_file(day1_file()), before);
    // The limit is gone by now, so it is the closed log, not the disk, that keeps this text out.
    tap("later\n");
    EXPECT_FALSE(log.flush(DAY1));
    EXPECT_EQ(read_file(day1_file()), before);
}

// ---------------------------------------------------------------------------
// With the main window

namespace {

// Runs the log inside the main window: feed supplies server text, type enters commands, tick runs
// the window's timer handler, and read_file shows what reached the disk. The flags are set in the
// constructor so that they are in place before SetUp runs.
class SessionLogWindow : public MainWindowFixture {
protected:
    SessionLogWindow() { show_window = first_tick_connects = false; }

    void SetUp() override {
        MainWindowFixture::SetUp();
        // A log is appended to the day's file, so one left by an earlier test would put its header
        // and text in front of this test's.
        fs::remove_all(logs());
    }
    // Every character a test logged in as starts the next test with the
    // switch off.
    void TearDown() override {
        MainWindowFixture::TearDown();
        for (tvconfig_node* n = TvConfig::Instance()->config_list; n; n = n->next)
            n->config->log_sessions = 0;
    }

    static std::string logs() { return std::string(global_config_directory_path) + "/logs"; }
    static std::string today_file(const std::string& folder = "Bob") {
        return logs() + "/" + folder + "/" + voro_session_log::file_name(time(nullptr));
    }
    void tick() { mw->OnTimer(); }
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(mw);
        mw->GetEventHandler()->ProcessEvent(event);
    }
    bool checked(int id) { return mw->menu_bar->IsChecked(id); }
    // A line typed into the command line and entered.
    void type(const char* line) {
        mw->input_window->line_edit.SetValue(line);
        mw->input_window->line_edit.handle_line_input();
    }
    // Logged in as Bob with the switch on and the output cleared.
    void log_in_logging(const char* name = "Bob") {
        connect_now();
        // The switch goes on before the login, after which the log must be open. Clearing the
        // output just before the login makes the display and the text after the header start at
        // the same point, so tests can compare the two directly.
        TvConfig::SetLogSessions(1);
        mw->main_display->clear_scrollback();
        log_in(name);
        ASSERT_TRUE(mw->session_log.is_open());
    }
    // The file's text after its first header.
    static std::string body(const std::string& file) {
        // " ===\n" has five characters, hence end + 5. The text "(no header)" keeps a missing
        // header apart from a log that has a header and no text.
        size_t end = file.find(" ===\n");
        return end == std::string::npos ? std::string("(no header)") : file.substr(end + 5);
    }
};

const std::string FAILURE = "Session log could not be written to '";

}  // namespace

TEST_F(SessionLogWindow, TheOutputReachesTheFileOnTheTickAsThePlainTextLogHasIt) {
    log_in_logging();
    feed("You see a \x1b[1m\x1b[33mlantern\x1b[0m here.\r\nA bell\x07 rings \xe9t\xe9.\r\n");
    type("take lantern");
    mw->display_write("\nA message of the client.\n");
    EXPECT_EQ(body(read_file(today_file())), "") << "written on the tick";
    EXPECT_EQ(mw->tick_session_log(1), 1);
    EXPECT_EQ(mw->tick_session_log(1), 0) << "nothing left: a quiet tick";
    std::string file = read_file(today_file());
    EXPECT_EQ(file.rfind("=== Session log of Bob, started ", 0), 0u) << file;
    EXPECT_EQ(body(file), display_text());
    EXPECT_NE(file.find("You see a lantern here.\n"), std::string::npos) << file;
    EXPECT_NE(file.find(">take lantern<"), std::string::npos) << file;
    EXPECT_NE(file.find("A message of the client."), std::string::npos) << file;
    EXPECT_EQ(file.find('\x1b'), std::string::npos) << "no colour codes";
}

TEST_F(SessionLogWindow, AHiddenPasswordNeverReachesTheFile) {
    TvConfig::SetLogSessions(1);
    connect_now();
    feed("By what name are you known? ");
    type("Bob");
    feed("\xff\xfb\x01Password: ");  // the server will echo: the field hides the input
    type("sEcReT-42");
    feed("\xff\xfc\x01\r\n");
    log_in("Bob");
    feed("Welcome back, Bob.\r\n");
    type("score");
    tick();
    // Without this check and the two positive ones below, a password never typed or a log never
    // written would also pass the last line.
    EXPECT_NE(sent().find("sEcReT-42"), std::string::npos) << "the password went to the server";
    std::string file = read_file(today_file());
    EXPECT_NE(file.find("Welcome back, Bob."), std::string::npos) << file;
    EXPECT_NE(file.find(">score<"), std::string::npos) << file;
    EXPECT_EQ(file.find("sEcReT"), std::string::npos) << file;
}

TEST_F(SessionLogWindow, SwitchingOffWritesTheRestAndStopsUntilSwitchedOnAgain) {
    log_in_logging();
    feed("first\r\n");
    command(MENU_LOG_SESSIONS);
    EXPECT_FALSE(checked(MENU_LOG_SESSIONS));
    EXPECT_EQ(TvConfig::GetLogSessions(), 0);
    EXPECT_FALSE(mw->session_log.is_open());
    const std::string at_off = read_file(today_file());
    EXPECT_EQ(body(at_off), display_text()) << "written when switched off, without a tick";

    // Shown while the switch is off and not caught up later: the log that starts again holds only
    // "third".
    feed("second\r\n");
    tick();
    EXPECT_EQ(read_file(today_file()), at_off);

    command(MENU_LOG_SESSIONS);
    EXPECT_TRUE(checked(MENU_LOG_SESSIONS));
    feed("third\r\n");
    tick();
    std::string file = read_file(today_file());
    // The old part must be unchanged, because the new part is cut off by the old length; it then
    // begins with a header of its own.
    ASSERT_EQ(file.substr(0, at_off.size()), at_off);
    std::string again = file.substr(at_off.size());
    EXPECT_EQ(again.rfind("=== Session log of Bob, started ", 0), 0u) << again;
    EXPECT_EQ(body(again), "third\n");
}

TEST_F(SessionLogWindow, ALogThatCannotBeWrittenSaysSoOnceAndSwitchesOff) {
    connect_now();
    log_in("Bob");
    // A plain file takes the place of Bob's folder, so switching on fails with ENOTDIR, whose text
    // is "Not a directory". Several ticks follow to show that the message is not repeated on each
    // of them.
    write_file(logs() + "/Bob", "a file in the way");
    command(MENU_LOG_SESSIONS);
    for (int i = 0; i < 5; i++)
        tick();
    std::string shown = display_text();
    EXPECT_EQ(count_of(shown, FAILURE), 1u) << shown;
    EXPECT_NE(shown.find("\n" + FAILURE + logs() + "/Bob': Not a directory.\nSession logging is off.\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(TvConfig::GetLogSessions(), 0);
    EXPECT_FALSE(checked(MENU_LOG_SESSIONS));

    feed("The game goes on.\r\n");
    tick();
    shown = display_text();
    EXPECT_NE(shown.find("The game goes on."), std::string::npos);
    EXPECT_EQ(count_of(shown, FAILURE), 1u);
    EXPECT_EQ(read_file(logs() + "/Bob"), "a file in the way");
}

TEST_F(SessionLogWindow, AFullDiskMidSessionKeepsWholeLinesAndSaysSoOnce) {
    log_in_logging();
    feed("kept line\r\n");
    tick();
    const std::string before = read_file(today_file());
    ASSERT_NE(before.find("kept line\n"), std::string::npos);
    {
        // Five bytes of room stop the write after "this ", and the fragment is taken back. The
        // tick after the block runs without the limit and still adds nothing, since the failure
        // switched logging off.
        scoped_file_size_limit limit(before.size() + 5);
        feed("this line does not fit\r\nnor this one\r\n");
        tick();
    }
    tick();
    EXPECT_EQ(read_file(today_file()), before);
    std::string shown = display_text();
    EXPECT_EQ(count_of(shown, FAILURE), 1u) << shown;
    EXPECT_NE(shown.find(FAILURE + today_file() + "': File too large.\n"), std::string::npos) << shown;
    EXPECT_EQ(TvConfig::GetLogSessions(), 0);
    EXPECT_FALSE(checked(MENU_LOG_SESSIONS));
}

TEST_F(SessionLogWindow, TheDisconnectIsTheLastThingInTheLog) {
    log_in_logging();
    feed("last words\r\n");
    // The disconnect writes and closes the log without a tick, with its own message included; the
    // line displayed afterwards reaches the window only.
    mw->socket_disconnect("Connection closed by the server.");
    EXPECT_FALSE(mw->session_log.is_open());
    std::string file = read_file(today_file());
    EXPECT_EQ(body(file), display_text());
    EXPECT_NE(file.find("last words\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Connection closed by the server."), std::string::npos) << file;
    mw->display_write("\nafter the end\n");
    tick();
    EXPECT_EQ(read_file(today_file()), file);
}

TEST_F(SessionLogWindow, ClosingTheWindowWritesTheRest) {
    log_in_logging();
    feed("goodbye\r\n");
    // Destroying the window writes the waiting line without a tick. The display is gone by then,
    // hence the literal text in the comparison.
    destroy_window();
    EXPECT_EQ(body(read_file(today_file())), "goodbye\n");
}

TEST_F(SessionLogWindow, AnotherCharacterLoggingInGetsItsOwnLog) {
    log_in_logging();
    feed("Bob's text\r\n");
    // The switch comes over with those settings, so logging goes on in a new file. Bob's waiting
    // text still lands in his own file, although the tick comes only after the second login.
    log_in("Alda");  // a new record starts from Bob's settings
    feed("Alda's text\r\n");
    tick();
    std::string bob = read_file(today_file("Bob"));
    std::string alda = read_file(today_file("Alda"));
    EXPECT_NE(bob.find("Bob's text"), std::string::npos) << bob;
    EXPECT_EQ(bob.find("Alda's text"), std::string::npos) << bob;
    EXPECT_EQ(alda.rfind("=== Session log of Alda, started ", 0), 0u) << alda;
    EXPECT_EQ(body(alda), "Alda's text\n");
}

TEST_F(SessionLogWindow, OpenLogFolderMakesTheFolderAndHandsItToTheOpener) {
    const std::string opened_log = (home->path / "opened.txt").string();
    const std::string script = (home->path / "opener.sh").string();
    // The script appends its first argument as one line to opened.txt, so the folders handed to
    // the opener can be read back in order.
    write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_log + "'\n");
    chmod(script.c_str(), 0755);
    url_opener = script.c_str();
    fs::remove(opened_log);
    // The opener is a separate process, so this polls for up to 300 rounds of 10 ms, about 3
    // seconds, and lets wx handle events meanwhile. On a timeout it returns what there is, and the
    // comparison shows the difference.
    auto wait_opened = [&](size_t lines) {
        std::string text;
        for (int i = 0; i < 300 && count_of(text, "\n") < lines; i++) {
            wxTheApp->Yield(true);
            usleep(10000);
            text = read_file(opened_log);
        }
        return text;
    };

    command(MENU_OPEN_LOG_FOLDER);
    EXPECT_EQ(wait_opened(1), logs() + "\n") << "before a login: the logs folder";
    EXPECT_TRUE(fs::is_directory(logs()));

    connect_now();
    // The folder handed over is the converted one: "../Eve" becomes "___Eve", one '_' each for the
    // two dots and the slash.
    log_in("../Eve");
    command(MENU_OPEN_LOG_FOLDER);
    EXPECT_EQ(wait_opened(2), logs() + "\n" + logs() + "/___Eve\n");
    EXPECT_TRUE(fs::is_directory(logs() + "/___Eve"));
    for (int i = 0; i < 300 && url_opener_process::running_count() > 0; i++) {
        wxTheApp->Yield(true);
        usleep(10000);
    }
    EXPECT_EQ(url_opener_process::running_count(), 0);
    tick();  // a failure would be told here
    EXPECT_EQ(display_text().find("Sorry"), std::string::npos) << "the opener did not fail";
}
