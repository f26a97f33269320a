// Session logs: the log on its own (names, header, buffering, the day's
// change, failures).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "test_support.h"
#include "voro_session_log.h"

namespace fs = std::filesystem;

namespace {

// Fri Dec 18 2026 and Sat Dec 19 2026, both at noon UTC.
const time_t DAY1 = 1797595200;
const time_t DAY2 = 1797681600;
const char* const HEADER1 = "=== Session log of Bob, started Fri Dec 18 12:00:00 2026 ===\n";

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

// Local time is UTC unless a test says otherwise.
class scoped_tz {
public:
    explicit scoped_tz(const char* zone) {
        const char* old = getenv("TZ");
        had = old != nullptr;
        saved = old ? old : "";
        setenv("TZ", zone, 1);
        tzset();
    }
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
    EXPECT_TRUE(log.close(DAY1));
    EXPECT_FALSE(log.is_open());
    EXPECT_EQ(read_file(day1_file()), std::string(HEADER1) + "one two\nth\tree\x1b" + "four\n");
    tap("after the end\n");
    EXPECT_FALSE(log.pending());
    EXPECT_FALSE(log.failed());
}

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
    while (all.size() <= voro_session_log::BUFFER_MAX) {
        tap(line);
        all += line;
    }
    EXPECT_GE(fs::file_size(day1_file()), voro_session_log::BUFFER_MAX);
    tap("tail\n");
    ASSERT_TRUE(log.flush(DAY1));
    EXPECT_EQ(read_file(day1_file()), HEADER1 + all + "tail\n");
}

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
             fs::create_symlink("/dev/full", l + "/Bob/2026-12-18.txt");
         },
         "", "/Bob/2026-12-18.txt", ENOSPC},
        {"no configuration folder", [](const std::string&) {}, "-", "(no configuration folder)", ENOENT},
    };
    for (const auto& c : cases) {
        fs::remove_all(temp.path / "logs");
        c.prepare(logs);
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
        tap("this line does not fit\nnor this one\n");
        EXPECT_FALSE(log.flush(DAY1));
    }
    ASSERT_TRUE(log.failed());
    EXPECT_EQ(log.error_number(), EFBIG);
    EXPECT_EQ(log.error_path(), day1_file());
    EXPECT_FALSE(log.is_open());
    EXPECT_EQ(read_file(day1_file()), before);
    tap("later\n");
    EXPECT_FALSE(log.flush(DAY1));
    EXPECT_EQ(read_file(day1_file()), before);
}
