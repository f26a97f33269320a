// The downloader against a local HTTP server: files land below the
// configuration directory only when the whole body of a 2xx answer
// arrived, and no download keeps the program from ending.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "http_test_server.h"
#include "test_support.h"
#include "util.h"
#include "voro_download.h"

namespace {

// The worker thread writes these fields while the test reads them, hence the atomics. A result of
// -1 means the callback never ran; 0 is success and 1 is failure.
struct outcome {
    std::atomic<int> calls{0};
    std::atomic<int> result{-1};
};

// Callback given to download(), with the outcome as user_data. The outcome must outlive the
// download, so the tests wait for idle or shut down before it goes out of scope.
void record(void* user_data, int result) {
    outcome* o = static_cast<outcome*>(user_data);
    // Stored before the count goes up, so whoever sees calls at 1 also sees the final result.
    o->result = result;
    o->calls++;
}

// Threads of this process, as the system counts them.
int live_threads() {
    // The count covers the whole process, main thread included, so it is only useful as a
    // difference between two calls.
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        n++;
    return n;
}

// The key doubles as the server path once a slash is put in front. Two tests use the same keys,
// which is one reason SetUp forgets earlier failures.
std::string numbered_key(int i) { return "soundpack/many/" + std::to_string(i) + ".ogg"; }

// Each test gets a fresh home and server, but the downloader's settings are globals shared by the
// whole process. SetUp shortens them and TearDown must put them back, or later tests would run
// with this fixture's timeouts.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        dir = home.path / "cfg";
        std::filesystem::create_directories(dir);
        // Released before it is overwritten, since the pointer to the old string would otherwise
        // be lost.
        free_string(&global_config_directory_path);
        global_config_directory_path = copy_string(dir.c_str());
        web_host = server.host.c_str();
        // A key that failed once is refused for the rest of the run, so the memory of an earlier
        // test has to be wiped first.
        voro_download::forget_failures();
        // Short limits keep the failing cases quick: a stalled body ends after half a second
        // instead of 30 seconds.
        voro_download::retry_interval_ms = 200;
        voro_download::connect_timeout_ms = 1000;
        voro_download::stall_timeout_ms = 500;
    }
    void TearDown() override {
        // Comes first, because a worker still running would use the directory string and the
        // settings that are taken away below.
        EXPECT_TRUE(voro_download::wait_idle(10000)) << "a download thread is still running";
        voro_download::retry_interval_ms = 5000;
        voro_download::connect_timeout_ms = 10000;
        voro_download::stall_timeout_ms = 30000;
        web_host = settings::DEFAULT_WEB_HOST;
        free_string(&global_config_directory_path);
    }
    // Starts the download and waits for its end.
    int fetch(const char* key, outcome* o) {
        // download() returns 1 when it takes the key and 0 when the key is already queued or has
        // failed before. That answer says nothing about success, which is in the outcome once the
        // queue is idle.
        int started = voro_download::download(key, record, o);
        EXPECT_TRUE(voro_download::wait_idle(10000));
        return started;
    }

    scoped_home home;
    http_test_server server;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(Download, StoresTheBodyAndCreatesTheFolders) {
    server.set("/soundpack/forest/owl.ogg", 200, "OggS owl data");
    outcome o;
    EXPECT_EQ(fetch("soundpack/forest/owl.ogg", &o), 1);
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(read_file(dir / "soundpack/forest/owl.ogg"), "OggS owl data");
    EXPECT_FALSE(voro_download::is_queued("soundpack/forest/owl.ogg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "soundpack/forest/owl.ogg.part"));
}

// With no length announced, the closing connection is the only sign that the body is complete, so
// it must count as success here.
TEST_F(Download, BodyWithoutLengthEndsWithTheConnection) {
    server.set("/soundpack/rain.ogg", 200, std::string(100000, 'r'), http_test_server::NO_LENGTH);
    outcome o;
    fetch("soundpack/rain.ogg", &o);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(read_file(dir / "soundpack/rain.ogg"), std::string(100000, 'r'));
}

// Writing 3 bytes over a file of 5000 without shortening it would leave 4997 old bytes behind the
// new ones.
TEST_F(Download, ReplacedFileIsNoLongerThanTheNewData) {
    write_file(dir / "soundpack/bell.ogg", std::string(5000, 'o'));
    server.set("/soundpack/bell.ogg", 200, "new");
    outcome o;
    fetch("soundpack/bell.ogg", &o);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(read_file(dir / "soundpack/bell.ogg"), "new");
}

// A 404 page, a cut or stalled body or an endless one never becomes the
// sound file: the old file stays, nothing half-written is left, and the
// key is not tried again in this run.
TEST_F(Download, FailedAnswerNeverReplacesTheFile) {
    // The 301 row shows that a redirect counts as a failure like any other answer outside 2xx.
    const struct {
        const char* key;
        int status;
        http_test_server::mode how;
    } rows[] = {
        {"soundpack/a404.ogg", 404, http_test_server::WHOLE},
        {"soundpack/a500.ogg", 500, http_test_server::WHOLE},
        {"soundpack/a301.ogg", 301, http_test_server::WHOLE},
        {"soundpack/cut.ogg", 200, http_test_server::CUT},
        {"soundpack/stall.ogg", 200, http_test_server::STALL},
        {"soundpack/endless.ogg", 200, http_test_server::ENDLESS},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // An old file is put in place first, so that a failure which truncates or removes it is
        // noticed.
        write_file(dir / row.key, "old file");
        server.set(std::string("/") + row.key, row.status, std::string(20000, 'n'), row.how);
        outcome o;
        auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(fetch(row.key, &o), 1);
        // Half of the ten seconds fetch() would wait, so the downloader has to end the transfer by
        // its own limits.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(read_file(dir / row.key), "old file");
        EXPECT_FALSE(std::filesystem::exists(dir / (std::string(row.key) + ".part")));
        EXPECT_TRUE(voro_download::has_failed(row.key));
        outcome again;
        // A key that failed is turned away with 0 and its callback is not run. A caller must
        // therefore not wait for the callback after a 0.
        EXPECT_EQ(voro_download::download(row.key, record, &again), 0);
        EXPECT_EQ(again.calls, 0);
    }
}

// The stalled body keeps the first request in the queue for about the 500 ms stall limit, long
// enough for the second one to meet it there. The second caller gets 0 and no callback, and the
// server sees one request.
TEST_F(Download, SecondRequestForAQueuedKeyStartsNothing) {
    server.set("/soundpack/slow.ogg", 200, std::string(20000, 's'), http_test_server::STALL);
    outcome first, second;
    EXPECT_EQ(voro_download::download("soundpack/slow.ogg", record, &first), 1);
    EXPECT_TRUE(voro_download::is_queued("soundpack/slow.ogg"));
    EXPECT_EQ(voro_download::download("soundpack/slow.ogg", record, &second), 0);
    EXPECT_TRUE(voro_download::wait_idle(10000));
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(server.request_count("/soundpack/slow.ogg"), 1);
}

// Nothing may be written outside the configuration directory, whatever
// the key: such keys fail without any traffic. Keys with an empty part
// were once fetched although the notes said they were refused.
TEST_F(Download, KeysLeavingTheDirectoryOrWithAnEmptyPartAreRefusedWithoutTraffic) {
    // The keys all differ, so none is turned away because of an earlier failure. Each has to be
    // refused for its own form and still report result 1 through the callback.
    const char* keys[] = {
        "soundpack/../../escape.ogg", "../escape.ogg", "soundpack/a/..", "/etc/escape.ogg", "soundpack/./x.ogg", "",
        "soundpack//escape.ogg", "soundpack/", "/", "//escape.ogg", "soundpack/a//b.ogg", "soundpack///x.ogg",
    };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        outcome o;
        fetch(key, &o);
        EXPECT_EQ(o.calls, 1);
        EXPECT_EQ(o.result, 1);
    }
    // An empty request list shows that the key is checked before the site is contacted, not after
    // the answer.
    EXPECT_TRUE(server.requests().empty());
    // From cfg, the key soundpack/../../escape.ogg would climb two levels and land here, beside
    // the configuration directory.
    EXPECT_FALSE(std::filesystem::exists(home.path / "escape.ogg"));
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "escape.ogg"));
}

// The test is for two dots directly before a slash, so even the harmless name in /a/b../x is
// refused, while /a/..b/c and a trailing b.. pass. The last part of a path is taken as the file
// name and is not created: /a/b/c.ogg makes a and a/b only.
TEST_F(Download, CreateDirsRefusesDotDotBeforeASlash) {
    const struct {
        const char* path;
        int result;
    } rows[] = {
        {"/../x", 0}, {"/a/../x", 0}, {"/a/b../x", 0}, {"/a/b/c.ogg", 1}, {"/a/..b/c", 1}, {"/a/b..", 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(voro_download::create_dirs((dir.string() + row.path).c_str()), row.result) << row.path;
    EXPECT_EQ(voro_download::create_dirs("../x"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a/b/c.ogg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a/b/c"));
}

// The site is retried while it cannot be reached, but a shutdown ends the
// waiting thread at once (no hang at exit) and the key fails.
TEST_F(Download, UnreachableSiteIsRetriedUntilShutdown) {
    loopback_server closed;
    // The port number stays known but nobody listens on it, so connecting fails.
    closed.stop_listening();
    std::string host = "127.0.0.1:" + std::to_string(closed.port);
    web_host = host.c_str();
    // Longer than the one second allowed below, so the shutdown passes only if it wakes the thread
    // out of its pause between two tries.
    voro_download::retry_interval_ms = 5000;
    outcome o;
    EXPECT_EQ(voro_download::download("soundpack/never.ogg", record, &o), 1);
    EXPECT_FALSE(voro_download::wait_idle(300)) << "gave up instead of retrying";
    EXPECT_EQ(o.calls, 0);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(voro_download::shutdown(2000), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.result, 1);
    // Once everything has ended, downloads run again.
    web_host = server.host.c_str();
    server.set("/soundpack/after.ogg", 200, "x");
    outcome after;
    EXPECT_EQ(fetch("soundpack/after.ogg", &after), 1);
    EXPECT_EQ(after.result, 0);
}

TEST_F(Download, ShutdownCutsARunningTransfer) {
    // Raised so that the stall limit cannot end the transfer within the test; only the shutdown
    // can.
    voro_download::stall_timeout_ms = 30000;
    server.set("/soundpack/hang.ogg", 200, std::string(20000, 'h'), http_test_server::STALL);
    outcome o;
    EXPECT_EQ(voro_download::download("soundpack/hang.ogg", record, &o), 1);
    // Gives the worker time to connect and receive the first bytes, so that the shutdown meets a
    // transfer under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(voro_download::shutdown(2000), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
    EXPECT_EQ(o.result, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "soundpack/hang.ogg"));
}

// Only the request is encoded, the space as %20 and the percent sign as %25. The file on disk
// keeps the key's own characters.
TEST_F(Download, WebHostPortIsUsedAndOddBytesAreEncoded) {
    server.set("/soundpack/a%20b%25.ogg", 200, "odd");
    outcome o;
    fetch("soundpack/a b%.ogg", &o);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(read_file(dir / "soundpack/a b%.ogg"), "odd");
}

TEST_F(Download, QueuedDownloadsAreAllServedInTurn) {
    const int KEYS = 20;
    for (int i = 0; i < KEYS; i++)
        server.set("/" + numbered_key(i), 200, "sound " + std::to_string(i));
    // One slot per key, at an address that stays put while the workers write to it.
    std::unique_ptr<outcome[]> outcomes(new outcome[KEYS]);
    for (int i = 0; i < KEYS; i++)
        EXPECT_EQ(voro_download::download(numbered_key(i).c_str(), record, &outcomes[i]), 1) << i;
    EXPECT_TRUE(voro_download::wait_idle(10000));
    for (int i = 0; i < KEYS; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_EQ(outcomes[i].result, 0);
        // The number in each body shows that no answer was stored under another key.
        EXPECT_EQ(read_file(dir / numbered_key(i)), "sound " + std::to_string(i));
        EXPECT_EQ(server.request_count("/" + numbered_key(i)), 1);
        EXPECT_FALSE(voro_download::is_queued(numbered_key(i).c_str()));
    }
}

// Found by review: while the site could not be reached, every distinct
// missing sound parked a thread of its own, without bound.
TEST_F(Download, UnreachableSiteParksOneThreadNotOnePerKey) {
    // The two sites fail at different points: the closed port refuses the connection, while the
    // silent one accepts it and leaves the worker waiting for an answer.
    loopback_server closed;
    closed.stop_listening();
    loopback_server silent;  // the system accepts for it; nothing answers
    const struct {
        const char* site;
        int port;
    } rows[] = {{"closed port", closed.port}, {"silent listener", silent.port}};
    voro_download::retry_interval_ms = 5000;
    // Keeps a worker on the silent site waiting past the 200 ms pause, so that the thread count is
    // taken while the site still holds it.
    voro_download::stall_timeout_ms = 30000;
    const int KEYS = 200;
    std::string host;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.site);
        voro_download::forget_failures();
        host = "127.0.0.1:" + std::to_string(row.port);
        web_host = host.c_str();
        const int before = live_threads();
        std::unique_ptr<outcome[]> outcomes(new outcome[KEYS]);
        for (int i = 0; i < KEYS; i++)
            EXPECT_EQ(voro_download::download(numbered_key(i).c_str(), record, &outcomes[i]), 1) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // 200 keys may add no more threads than the limit; the remaining keys wait in the queue,
        // as the checks of the first and last key show.
        EXPECT_LE(live_threads(), before + DOWNLOAD_THREADS_MAX);
        EXPECT_TRUE(voro_download::is_queued(numbered_key(0).c_str()));
        EXPECT_TRUE(voro_download::is_queued(numbered_key(KEYS - 1).c_str()));
        auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(voro_download::shutdown(2000), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
        int failed_once = 0;
        for (int i = 0; i < KEYS; i++) {
            // Adds 1 for a key only if all four conditions hold: one callback, result 1, out of
            // the queue and remembered as failed. A key that shutdown forgot or reported twice
            // makes the sum fall short of 200.
            failed_once += outcomes[i].calls == 1 && outcomes[i].result == 1 &&
                           !voro_download::is_queued(numbered_key(i).c_str()) &&
                           voro_download::has_failed(numbered_key(i).c_str());
        }
        EXPECT_EQ(failed_once, KEYS);
    }
}

// Found by review: a FIFO left under the partial file's name blocked the
// worker opening it for writing, where no shutdown could reach it.
TEST_F(Download, LeftoverPartFileThatIsAFifoDoesNotBlock) {
    // Opening a FIFO for writing normally blocks until someone opens it for reading, and nobody
    // does so here.
    std::filesystem::path part = dir / "soundpack/owl.ogg.part";
    std::filesystem::create_directories(part.parent_path());
    ASSERT_EQ(mkfifo(part.c_str(), 0644), 0);
    server.set("/soundpack/owl.ogg", 200, "owl");
    outcome o;
    EXPECT_EQ(voro_download::download("soundpack/owl.ogg", record, &o), 1);
    EXPECT_TRUE(voro_download::wait_idle(3000)) << "blocked opening it";
    // A reader frees a worker blocked there, so that the suite goes on.
    int reader = -1;
    // Not entered when the download has ended. Otherwise the first round opens the read end,
    // without blocking itself, and the following rounds wait for the worker to finish.
    while (!voro_download::wait_idle(50)) {
        if (reader < 0)
            reader = open(part.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (reader >= 0)
        close(reader);
    EXPECT_EQ(o.result, 0);
    // Checked by type, because moving the FIFO to the final name would also make something exist
    // there.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "soundpack/owl.ogg"));
    EXPECT_EQ(read_file(dir / "soundpack/owl.ogg"), "owl");
    EXPECT_FALSE(std::filesystem::exists(part));
}
