// The real output stream: PortAudio plays into a clocked dummy JACK server
// that the suite starts itself (about 43 callbacks of 1024 frames a
// second), so the callback, the mixer and the freeing run as in the client.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "audio_driver_pa.h"
#include "test_support.h"
#include "voro_audio.h"
#include "voro_audio_base.h"

extern char** environ;

namespace {

const char* const JACKD = "/usr/bin/jackd";

std::atomic<int> probe_frames{0};
std::atomic<int> probes_destroyed{0};

// Counts the frames the mixer pulled; its fields are set before it is
// handed over, so the audio thread never sees it half made.
class probe : public voro_audio_object {
public:
    explicit probe(int frames) : left(frames) { add_global(this); }
    ~probe() override { probes_destroyed++; }
    int fetch_data(short* l, short* r) override {
        probe_frames++;
        *l = 100;
        *r = -100;
        return --left > 0;
    }
    int left;
};

template <class Predicate>
bool wait_until(Predicate done, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int open_descriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    while (readdir(d))
        n++;
    closedir(d);
    return n;
}

class AudioStream : public ::testing::Test {
protected:
    // One dummy server for the suite, under a name of its own so that
    // suites running at the same time do not meet.
    static void SetUpTestSuite() {
        server_name = "tovic-test-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", server_name.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        if (access(JACKD, X_OK) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {JACKD, "-n", server_name.c_str(), "--no-realtime", "-d", "dummy",
                              "-r", "44100", "-p", "1024", nullptr};
        if (posix_spawn(&jackd, JACKD, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            jackd = -1;
        posix_spawn_file_actions_destroy(&actions);
        std::string socket_path = "/dev/shm/jack_" + server_name + "_" + std::to_string(getuid()) + "_0";
        ready = jackd > 0 && wait_until([&] { return access(socket_path.c_str(), F_OK) == 0; }, 10000);
    }
    static void TearDownTestSuite() {
        if (jackd > 0) {
            kill(jackd, SIGTERM);
            int status;
            if (!wait_until([] { return waitpid(jackd, &status_holder, WNOHANG) == jackd; }, 5000)) {
                kill(jackd, SIGKILL);
                waitpid(jackd, &status, 0);
            }
        }
        jackd = -1;
        unsetenv("JACK_DEFAULT_SERVER");
        unsetenv("JACK_NO_AUDIO_RESERVATION");
    }
    void SetUp() override {
        ASSERT_TRUE(ready) << "the dummy JACK server did not start (scripts/setup installs jackd2)";
        probe_frames = 0;
        probes_destroyed = 0;
    }
    void TearDown() override {
        stop_audio();
        voro_audio_object::clear_queues();
    }
    // Starts the output and waits for its first callback.
    static bool start_and_wait() {
        if (!start_audio())
            return false;
        return wait_until([] { return voro_audio_object::global_audio_starting == 0; }, 3000);
    }

    scoped_home home;  // no ALSA configuration of the user's
    static std::string server_name;
    static pid_t jackd;
    static bool ready;
    static int status_holder;
};

std::string AudioStream::server_name;
pid_t AudioStream::jackd = -1;
bool AudioStream::ready = false;
int AudioStream::status_holder = 0;

}  // namespace

TEST_F(AudioStream, NoiseTickAndSourcesArePlayedByTheCallback) {
    ASSERT_TRUE(start_and_wait());
    EXPECT_EQ(voro_audio_object::global_audio_enabled, 1);
    new voro_audio_noise_tick;
    new probe(5000);
    // Both leave the play list only through the callback's mixing.
    EXPECT_TRUE(wait_until([] {
        std::lock_guard<std::mutex> lock(voro_audio_object::play_mutex);
        return voro_audio_object::global_audio_play_list == nullptr;
    }, 3000));
    EXPECT_EQ(probe_frames, 5000);
    EXPECT_EQ(probes_destroyed, 0) << "the audio thread must not free";
    {
        std::lock_guard<std::mutex> lock(voro_audio_object::delete_mutex);
        int finished = 0;
        for (voro_audio_object* s = voro_audio_object::global_audio_delete_list; s; s = s->next)
            finished++;
        EXPECT_EQ(finished, 2);
    }
    // The GUI thread frees them when the next source arrives.
    new probe(1);
    EXPECT_EQ(probes_destroyed, 1);
    EXPECT_EQ(stop_audio(), 1);
    EXPECT_EQ(probes_destroyed, 2);
    EXPECT_EQ(voro_audio_object::global_audio_play_list, nullptr);
}

TEST_F(AudioStream, StartingAndStoppingAHundredTimesLeaksNothing) {
    ASSERT_TRUE(start_and_wait());
    ASSERT_EQ(stop_audio(), 1);
    int descriptors = open_descriptors();
    for (int i = 0; i < 100; i++) {
        ASSERT_TRUE(start_and_wait()) << "cycle " << i;
        new probe(2000);
        ASSERT_EQ(stop_audio(), 1) << "cycle " << i;
        // PortAudio is shut down in between, not merely idle.
        ASSERT_LT(Pa_GetDeviceCount(), 0) << "cycle " << i;
    }
    EXPECT_EQ(probes_destroyed, 100);
    EXPECT_EQ(open_descriptors(), descriptors);
}

TEST_F(AudioStream, SourceAddedWhileTheOutputIsOffIsFreedAtOnce) {
    ASSERT_TRUE(start_and_wait());
    ASSERT_EQ(stop_audio(), 1);
    EXPECT_EQ(stop_audio(), 0) << "already off";
    new probe(1000);
    new voro_audio_wall_bump;
    EXPECT_EQ(probes_destroyed, 1);
    EXPECT_EQ(voro_audio_object::global_audio_play_list, nullptr);
    EXPECT_EQ(probe_frames, 0);
}

TEST_F(AudioStream, SecondStartWhileRunningFails) {
    ASSERT_TRUE(start_and_wait());
    EXPECT_EQ(start_audio(), 0);
    EXPECT_EQ(voro_audio_object::global_audio_enabled, 1);
}

TEST_F(AudioStream, WithoutAnyDeviceStartFailsAndPortAudioIsShutDown) {
    setenv("JACK_DEFAULT_SERVER", "tovic-test-nobody-listens", 1);
    int started = start_audio();
    setenv("JACK_DEFAULT_SERVER", server_name.c_str(), 1);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(voro_audio_object::global_audio_enabled, 0);
    EXPECT_EQ(voro_audio_object::global_audio_starting, 0);
    EXPECT_LT(Pa_GetDeviceCount(), 0);
    new probe(10);
    EXPECT_EQ(probes_destroyed, 1);
}

// Off and on again before the first callback of the previous start: the
// start reports a failure and opens nothing.
TEST_F(AudioStream, StartWhileTheFirstCallbackIsPendingFails) {
    voro_audio_object::global_audio_starting = 1;
    EXPECT_EQ(start_audio(), 0);
    EXPECT_EQ(voro_audio_object::global_audio_enabled, 0);
    EXPECT_LT(Pa_GetDeviceCount(), 0);
    voro_audio_object::global_audio_starting = 0;
    EXPECT_TRUE(start_and_wait());
}
