// The sound pack: the "sound" payload, the effect states with files on disk
// and downloads from a local web server, and the version file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "http_test_server.h"
#include "test_support.h"
#include "util.h"
#include "voro_audio.h"
#include "voro_download.h"
#include "voro_soundpack.h"

namespace {

// Samples are read from here and never written; tests copy them into the temporary configuration
// directory or hand their bytes to the local server.
const std::filesystem::path SOUNDS = std::filesystem::path(TOVIC_TEST_DATA_DIR) / "sound";
// tone.ogg: 0.25 s at 44100 Hz.
const long TONE_BYTES = 11025 * 2;

void put_sound(const std::filesystem::path& p, const char* sample) {
    write_file(p, read_file(SOUNDS / sample));
}

// Runs `call` on a thread of its own; true when it returned within ms. A
// call still blocked then fails the test instead of hanging the suite:
// `unblock` is run until the call returns.
bool returns_within(int ms, const std::function<void()>& call, const std::function<void()>& unblock) {
    // The worker thread sets the flag while this thread polls it, hence the atomic. Capturing it
    // by reference holds because the thread is joined before this function returns.
    std::atomic<bool> done{false};
    std::thread thread([&] {
        call();
        done = true;
    });
    // The steady clock cannot jump, so a change of the system time neither shortens nor stretches
    // the limit.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sampled before any unblocking: a call that returns only thanks to `unblock` must still count
    // as late.
    bool in_time = done;
    // Repeated because one unblock can come too early, before the call has reached its blocking
    // open, or the call may block more than once. There is no deadline here, so `unblock` must
    // really be able to free the call.
    while (!done) {
        unblock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A std::thread that is destroyed while still joinable ends the process, so the join comes
    // before every return.
    thread.join();
    return in_time;
}

// Frees a reader blocked opening the FIFO: a writer comes and goes.
void visit_as_writer(const std::filesystem::path& fifo) {
    // With O_NONBLOCK a write-only open of a FIFO that has no reader fails at once instead of
    // waiting for one. A negative descriptor is therefore normal here, and the caller simply tries
    // again.
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        close(fd);
}

// Counts the playouts by walking the global list under its mutex. The result covers everything
// still listed, including playouts started earlier in the same test.
int playing() {
    int n = 0;
    std::lock_guard<std::mutex> lock(voro_audio_object::play_mutex);
    for (voro_audio_object* s = voro_audio_object::global_audio_play_list; s; s = s->next)
        n++;
    return n;
}

// Gives each test an empty configuration directory in a temporary home, a local web server and a
// freshly reset pack. The pack, the audio lists and the download settings are process-wide, so
// whatever SetUp redirects has to be put back in TearDown.
class SoundPack : public ::testing::Test {
protected:
    void SetUp() override {
        dir = home.path / "cfg";
        std::filesystem::create_directories(dir);
        // The global owns its string: the old one is freed and a copy is stored, because the
        // characters behind dir.c_str() die with the fixture.
        free_string(&global_config_directory_path);
        global_config_directory_path = copy_string(dir.c_str());
        // Borrows the server's own buffer without copying it. TearDown runs before the members are
        // destroyed, so the pointer is redirected while the buffer still exists.
        web_host = server.host.c_str();
        // A failed download is remembered beyond a pack reset; without this a failure in one test
        // could suppress a fetch in the next.
        voro_download::forget_failures();
        // Half a second lets a stalled transfer give up well within the 10000 ms that wait_idle is
        // granted; the usual 30000 ms would outlast that wait.
        voro_download::stall_timeout_ms = 500;
        pack = voro_soundpack::Instance();
        pack->reset();
        voro_audio_object::global_audio_enabled = 1;
    }
    void TearDown() override {
        // Must come first: downloads run on their own threads, and the lines below change the
        // pack, the host and the directory path they work with.
        EXPECT_TRUE(voro_download::wait_idle(10000));
        voro_audio_object::global_audio_enabled = 0;
        // Playouts left in the list would be counted by playing() in the next test, which expects
        // to start from zero.
        voro_audio_object::clear_queues();
        pack->reset();
        voro_download::stall_timeout_ms = 30000;
        web_host = settings::DEFAULT_WEB_HOST;
        free_string(&global_config_directory_path);
    }
    // A request, then the end of any download it started.
    voro_sound_effect* request(const char* name, int version) {
        // The pointer is what the pack returned before the download ended. To see the outcome of a
        // download, a test reads state() or asks a second time.
        voro_sound_effect* e = pack->get_sound_data(name, version);
        EXPECT_TRUE(voro_download::wait_idle(10000));
        return e;
    }
    // Builds the key under which the pack files an effect: "door" becomes "soundpack/door.ogg".
    // The same key names the file below the configuration directory and the path on the server.
    int state(const char* name) { return pack->effect_state((std::string("soundpack/") + name + ".ogg").c_str()); }

    scoped_home home;
    http_test_server server;
    std::filesystem::path dir;
    voro_soundpack* pack = nullptr;
};

}  // namespace

// The version defaults to 1 when the second word is missing or is no number. The preload word
// counts only after the version, in either case, with other words allowed between. A ".." is
// refused only as a whole path part, so "a/../b" fails while "a..b/c" and "x.." pass.
TEST(SoundPayload, NameVersionAndPreload) {
    const struct {
        const char* payload;
        int ok;
        const char* name;
        int version;
        int preload;
    } rows[] = {
        {"door 3 preload", 1, "door", 3, 1},
        {"door 3", 1, "door", 3, 0},
        {"door", 1, "door", 1, 0},
        {"door x", 1, "door", 1, 0},
        {"door preload", 1, "door", 1, 0},  // the second word is the version
        {"door 2 loud PRELOAD", 1, "door", 2, 1},
        {"  forest/owl\t7", 1, "forest/owl", 7, 0},
        {"door -4", 1, "door", -4, 0},
        {"", 0, "", 1, 0},
        {"   ", 0, "", 1, 0},
        {"../../etc/passwd 2", 0, "../../etc/passwd", 1, 0},
        {"a/../b", 0, "a/../b", 1, 0},
        {"a..b/c", 1, "a..b/c", 1, 0},
        {"x..", 1, "x..", 1, 0},
    };
    for (const auto& row : rows) {
        sound_request r;
        EXPECT_EQ(parse_sound_payload(row.payload, &r), row.ok) << row.payload;
        // For refused payloads only the return value is checked; the name, version and preload
        // columns of those rows are not compared.
        if (!row.ok)
            continue;
        EXPECT_STREQ(r.name, row.name) << row.payload;
        EXPECT_EQ(r.version, row.version) << row.payload;
        EXPECT_EQ(r.preload, row.preload) << row.payload;
    }
}

// An overlong name is not an error: the parser still reports success and keeps the first
// SOUND_NAME_MAX characters.
TEST(SoundPayload, LongNamesAreCut) {
    static sound_request r;
    std::string name(20000, 'n');
    EXPECT_EQ(parse_sound_payload(name.c_str(), &r), 1);
    EXPECT_EQ(strlen(r.name), size_t(SOUND_NAME_MAX));
}

TEST_F(SoundPack, LocalFileIsDecodedAndPlayed) {
    put_sound(dir / "soundpack/door.ogg", "tone.ogg");
    // Asking for the data decodes the file but plays nothing; the playout counted below comes from
    // parse_audio_tag.
    voro_sound_effect* e = request("door", 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->state, SOUND_LOADED);
    EXPECT_EQ(e->channels, 1);
    // The size is in bytes, not samples: 11025 samples of two bytes make 22050.
    EXPECT_EQ(e->size, TONE_BYTES);
    EXPECT_TRUE(server.requests().empty());
    pack->parse_audio_tag("door");
    EXPECT_EQ(playing(), 1);
    // The tone is not silent.
    long energy = 0;
    // A thousand fetches cover only the start of the 11025 samples, so the tone is still running
    // throughout the sum.
    short l, r;
    for (int i = 0; i < 1000; i++) {
        voro_audio_object::fetch_channel_data(&l, &r);
        energy += l < 0 ? -l : l;
    }
    // The sum of a thousand magnitudes must pass 1000000, which means an average above 1000 on a
    // 16-bit scale.
    EXPECT_GT(energy, 1000 * 1000);
}

TEST_F(SoundPack, PreloadPlaysNothingAndNameAloneAsksForVersionOne) {
    put_sound(dir / "soundpack/door.ogg", "tone.ogg");
    pack->parse_audio_tag("door 3 preload");
    EXPECT_EQ(playing(), 0);
    EXPECT_EQ(state("door"), SOUND_LOADED);
    // A preload records the requested version just as a played request does.
    EXPECT_EQ(pack->recorded_version("soundpack/door.ogg"), 3);
    pack->parse_audio_tag("door 3");
    EXPECT_EQ(playing(), 1);
    pack->parse_audio_tag("door");
    EXPECT_EQ(pack->recorded_version("soundpack/door.ogg"), 3) << "3 is recorded: 1 is outdated there";
}

// The custom file is found by its last path part: "forest/owl" is overridden by custom/owl.ogg.
// Version 1 is recorded and 3 and 4 are requested, which would make an official file outdated, yet
// nothing is fetched and the record stays at 1.
TEST_F(SoundPack, CustomFileOverridesAndIsNeverUpdated) {
    put_sound(dir / "soundpack/custom/owl.ogg", "tone.ogg");
    pack->update_sound_version("soundpack/forest/owl.ogg", 1);
    voro_sound_effect* e = request("forest/owl", 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->state, SOUND_CUSTOM);
    EXPECT_EQ(request("forest/owl", 4), e);
    EXPECT_EQ(e->state, SOUND_CUSTOM);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(pack->recorded_version("soundpack/forest/owl.ogg"), 1);
}

// Only mono 44100 Hz Vorbis below ten seconds is usable; anything else in
// the folder is silence, never a crash.
TEST_F(SoundPack, UnusableFilesAreSilent) {
    // The rows fail at different points: wrong channel count, wrong rate, too long, no data, no
    // Vorbis, a file cut after 200 bytes, and one a single byte over the size limit.
    const struct {
        const char* name;
        std::string content;
    } rows[] = {
        {"stereo", read_file(SOUNDS / "stereo.ogg")},
        {"rate22k", read_file(SOUNDS / "rate22k.ogg")},
        {"toolong", read_file(SOUNDS / "toolong.ogg")},
        {"empty", ""},
        {"text", "this is not a sound file\n"},
        {"truncated", read_file(SOUNDS / "tone.ogg").substr(0, 200)},
        {"enormous", std::string(SOUND_FILE_MAX + 1, 'O')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write_file(dir / "soundpack" / (std::string(row.name) + ".ogg"), row.content);
        voro_sound_effect* e = request(row.name, 1);
        EXPECT_EQ(state(row.name), SOUND_UNUSABLE);
        pack->parse_audio_tag(row.name);
        EXPECT_EQ(playing(), 0);
        // The first request may return either no effect or one without channels, and both are
        // silent. Once the state is unusable, the next request must return null.
        EXPECT_TRUE(e == nullptr || e->channels == 0);
        EXPECT_EQ(request(row.name, 1), nullptr);
    }
    // A folder occupies the name, so the sound is not missing and no download is started for it.
    std::filesystem::create_directories(dir / "soundpack/folder.ogg");
    voro_sound_effect* folder = request("folder", 1);
    EXPECT_TRUE(folder == nullptr || folder->channels == 0);
    EXPECT_EQ(state("folder"), SOUND_UNUSABLE);
    // A file that exists but cannot be used is not fetched from the server as a replacement.
    EXPECT_TRUE(server.requests().empty());
}

// Found by review: a FIFO named like a sound blocked the GUI thread when it
// was opened for reading. It is silent now, like a folder; a device is
// never opened; a FIFO in the custom folder overrides nothing.
TEST_F(SoundPack, SoundFileThatIsAFifoDoesNotBlock) {
    const struct {
        const char* name;
        const char* special;  // below the sound folder
        bool fifo;            // else a link to a device
        bool official;        // with tone.ogg as the official file
        // The expected state belongs to the official key. In the last row the FIFO sits in the
        // custom folder, so the official file beside it must load as usual.
        int state;
    } rows[] = {
        {"pipe", "pipe.ogg", true, false, SOUND_UNUSABLE},
        {"null", "null.ogg", false, false, SOUND_UNUSABLE},
        {"forest/lark", "custom/lark.ogg", true, true, SOUND_LOADED},
    };
    // Nothing fetches samples in this test, so playouts stay listed and the expected count
    // accumulates: 0, 0, then 1.
    int played = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::path special = dir / "soundpack" / row.special;
        std::filesystem::create_directories(special.parent_path());
        if (row.fifo)
            ASSERT_EQ(mkfifo(special.c_str(), 0644), 0);
        else
            std::filesystem::create_symlink("/dev/null", special);
        if (row.official)
            put_sound(dir / "soundpack" / (std::string(row.name) + ".ogg"), "tone.ogg");
        // The tag is handled on a helper thread that has been joined by the time this returns, so
        // the state can be read directly afterwards.
        EXPECT_TRUE(returns_within(3000, [&] { pack->parse_audio_tag(row.name); }, [&] { visit_as_writer(special); }))
            << "blocked opening it";
        EXPECT_EQ(state(row.name), row.state);
        played += row.state == SOUND_LOADED;
        EXPECT_EQ(playing(), played);
    }
    EXPECT_TRUE(voro_download::wait_idle(10000));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SoundPack, CutTailOfAFileDecodesToWhatIsThere) {
    std::string tone = read_file(SOUNDS / "tone.ogg");
    // Two thirds of the file may still hold decodable audio, unlike the 200-byte cut in
    // UnusableFilesAreSilent, which must be refused. That is why both outcomes are accepted here.
    write_file(dir / "soundpack/half.ogg", tone.substr(0, tone.size() * 2 / 3));
    voro_sound_effect* e = request("half", 1);
    // Either refused or shorter; never longer than announced.
    if (e && e->channels == 1)
        EXPECT_LE(e->size, TONE_BYTES);
    else
        EXPECT_EQ(state("half"), SOUND_UNUSABLE);
}

TEST_F(SoundPack, MissingFileIsDownloadedAndPlayedOnTheNextRequest) {
    server.set("/soundpack/bell.ogg", 200, read_file(SOUNDS / "tone.ogg"));
    // The first request finds no file, starts the download and returns without playing; it does
    // not wait for the data.
    pack->parse_audio_tag("bell 2");
    EXPECT_EQ(playing(), 0);
    EXPECT_TRUE(voro_download::wait_idle(10000));
    // Downloaded means the file is on disk but not yet decoded. The next request decodes it, moves
    // the state to loaded and plays it.
    EXPECT_EQ(state("bell"), SOUND_DOWNLOADED);
    EXPECT_EQ(pack->recorded_version("soundpack/bell.ogg"), 2);
    EXPECT_EQ(read_file(dir / "soundpack/bell.ogg"), read_file(SOUNDS / "tone.ogg"));
    pack->parse_audio_tag("bell 2");
    EXPECT_EQ(state("bell"), SOUND_LOADED);
    EXPECT_EQ(playing(), 1);
    EXPECT_EQ(server.request_count("/soundpack/bell.ogg"), 1);
}

TEST_F(SoundPack, OutdatedFilePlaysFirstThenIsUpdated) {
    put_sound(dir / "soundpack/gong.ogg", "tone.ogg");
    server.set("/soundpack/gong.ogg", 200, read_file(SOUNDS / "long5s.ogg"));
    // Recording version 2 makes the file outdated for the requests for version 3 below.
    pack->update_sound_version("soundpack/gong.ogg", 2);
    voro_sound_effect* e = request("gong", 3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, TONE_BYTES) << "the local file plays first";
    // The request has already waited for downloads to end, so an empty list shows that the first
    // request started none. The update begins with the second one.
    EXPECT_TRUE(server.requests().empty());
    // A playout of the old samples is still running when the update lands.
    pack->parse_audio_tag("gong 3");
    // The update runs on its own thread: on a busy machine it may have
    // landed before this looks.
    int now = state("gong");
    EXPECT_TRUE(now == SOUND_UPDATING || now == SOUND_DOWNLOADED) << now;
    EXPECT_TRUE(voro_download::wait_idle(10000));
    EXPECT_EQ(server.request_count("/soundpack/gong.ogg"), 1);
    EXPECT_EQ(state("gong"), SOUND_DOWNLOADED);
    EXPECT_EQ(pack->recorded_version("soundpack/gong.ogg"), 3);
    e = request("gong", 3);
    ASSERT_NE(e, nullptr);
    // The third request decodes the replacement: 5 s at 44100 samples of two bytes is 441000
    // bytes, against 22050 before.
    EXPECT_EQ(e->size, 5L * 44100 * 2);
    short l, r;
    // 20000 fetches run past the end of the old tone's 11025 samples, so its playout has to finish
    // correctly although the effect now holds new data.
    for (int i = 0; i < 20000; i++)
        voro_audio_object::fetch_channel_data(&l, &r);
    EXPECT_EQ(server.request_count("/soundpack/gong.ogg"), 1);
}

// Two requests are needed, since an outdated file is updated only on the second. The record then
// drops from 1000 to the requested 3 without any download.
TEST_F(SoundPack, VersionOfAThousandIsNeverDownloaded) {
    put_sound(dir / "soundpack/wind.ogg", "tone.ogg");
    pack->update_sound_version("soundpack/wind.ogg", 1000);
    EXPECT_NE(request("wind", 3), nullptr);
    EXPECT_NE(request("wind", 3), nullptr);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(pack->recorded_version("soundpack/wind.ogg"), 3);
}

// The server was given no content for this name. After the one failed fetch even a higher version
// does not start another, and no file is left behind.
TEST_F(SoundPack, FailedDownloadIsNeverRetried) {
    EXPECT_EQ(request("missing", 4), nullptr);
    EXPECT_EQ(state("missing"), SOUND_UNUSABLE);
    EXPECT_EQ(request("missing", 4), nullptr);
    EXPECT_EQ(request("missing", 5), nullptr);
    EXPECT_EQ(server.request_count("/soundpack/missing.ogg"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "soundpack/missing.ogg"));
}

// A 404 page or a cut body must neither replace the sound file nor be
// recorded as its new version.
TEST_F(SoundPack, FailedUpdateKeepsTheFileAndItsVersion) {
    const http_test_server::mode modes[] = {http_test_server::WHOLE, http_test_server::CUT};
    for (http_test_server::mode how : modes) {
        // Both rounds use the same name, so the effect state and the remembered failure of the
        // first would otherwise keep the second from fetching.
        pack->reset();
        voro_download::forget_failures();
        put_sound(dir / "soundpack/horn.ogg", "tone.ogg");
        server.set("/soundpack/horn.ogg", how == http_test_server::WHOLE ? 404 : 200, std::string(3000, 'p'), how);
        pack->update_sound_version("soundpack/horn.ogg", 2);
        // The first request serves the local file; the second starts the update that fails.
        EXPECT_NE(request("horn", 3), nullptr);
        request("horn", 3);
        // After a failed update the effect counts as unusable, although the old file and its
        // recorded version are intact on disk.
        EXPECT_EQ(state("horn"), SOUND_UNUSABLE);
        EXPECT_EQ(pack->recorded_version("soundpack/horn.ogg"), 2);
        EXPECT_EQ(read_file(dir / "soundpack/horn.ogg"), read_file(SOUNDS / "tone.ogg"));
    }
    // The server counts across both rounds: one attempt for each mode.
    EXPECT_EQ(server.request_count("/soundpack/horn.ogg"), 2);
}

// Three names, three outcomes: the ".." name is refused by the parser, the absolute one gives a
// key with a double slash and is marked unusable, and the long one is cut and does reach the
// server, as the single request.
TEST_F(SoundPack, BadNamesStayInsideTheConfigurationDirectory) {
    pack->parse_audio_tag("../../escape 2");
    pack->parse_audio_tag("/abs/escape 2");
    std::string longname(500, 'n');
    pack->parse_audio_tag(longname.c_str());
    EXPECT_TRUE(voro_download::wait_idle(10000));
    std::vector<std::string> paths = server.requests();
    for (const std::string& p : paths)
        EXPECT_EQ(p.find(".."), std::string::npos) << p;
    // "/abs/escape" makes a key with an empty part: refused, silent.
    EXPECT_EQ(paths.size(), 1u);
    EXPECT_EQ(server.request_count("/soundpack//abs/escape.ogg"), 0);
    EXPECT_EQ(pack->effect_state("soundpack//abs/escape.ogg"), SOUND_UNUSABLE);
    // The key is "soundpack/" (10 characters) plus the name, cut to 99 in total. That leaves 89 of
    // the 500 letters and no room for ".ogg".
    EXPECT_EQ(server.request_count("/soundpack/" + std::string(89, 'n')), 1) << "key cut to 99";
}

// ---------------------------------------------------------------------------
// The version file

TEST_F(SoundPack, VersionFileIsWrittenExactly) {
    // New records go to the front of the list and the file follows list order, so the second name
    // is written first. Markup characters in names are escaped.
    pack->update_sound_version("soundpack/a.ogg", 2);
    pack->update_sound_version("soundpack/x<y>&z.ogg", 1000);
    voro_soundpack::save_version_info();
    EXPECT_EQ(read_file(dir / "sound_version.cfg"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "\n"
              "<comment>\n"
              "\tThis file contains version info for offical Morvane sound effects.\n"
              "\tTo create a custom sound pack, create a folder named 'custom' in the\n"
              "\t'soundpack' folder and place your .ogg files directly in the 'custom'\n"
              "\tfolder.\n"
              "</comment>\n"
              "\n"
              "<version_info>\n"
              "    <filename>soundpack/x&lt;y&gt;&amp;z.ogg</filename>\n"
              "    <version>1000</version>\n"
              "</version_info>\n"
              "<version_info>\n"
              "    <filename>soundpack/a.ogg</filename>\n"
              "    <version>2</version>\n"
              "</version_info>\n");
}

// Writing keeps the list order and reading puts each record in front of the last, so one round
// trip reverses the list: it was x, b, a in memory and comes back as a, b, x. A negative version
// survives.
TEST_F(SoundPack, SavedVersionsReadBackInReverseOrder) {
    pack->update_sound_version("soundpack/a.ogg", 2);
    pack->update_sound_version("soundpack/b/c.ogg", 7);
    pack->update_sound_version("soundpack/x<y>&z.ogg", -3);
    voro_soundpack::save_version_info();
    pack->reset();
    pack->load_version_info();
    std::vector<std::pair<std::string, int>> got;
    for (sound_version* v = pack->versions; v; v = v->next)
        got.push_back({v->filename, v->version});
    std::vector<std::pair<std::string, int>> want = {
        {"soundpack/a.ogg", 2}, {"soundpack/b/c.ogg", 7}, {"soundpack/x<y>&z.ogg", -3}};
    EXPECT_EQ(got, want);
}

TEST_F(SoundPack, VersionFileReaderTakesOnlyValidRecords) {
    const struct {
        const char* text;
        // A record counts only with a non-empty name and a version other than 0; unknown tags are
        // skipped. A file that ends inside the version still yields its record, as in "k=9;", but
        // one that ends inside the name does not. Later records come first.
        const char* expected;  // "key=version;" in list order
    } rows[] = {
        {"", ""},
        {"<?xml?>\n", ""},
        {"<?xml?>\n<version_info><filename>k</filename><version>3</version></version_info>", "k=3;"},
        {"<?xml?>\n<version_info><filename>k</filename><version>0</version></version_info>", ""},
        {"<?xml?>\n<version_info><filename></filename><version>4</version></version_info>", ""},
        {"<?xml?>\n<version_info><version>4</version></version_info>", ""},
        {"<?xml?>\n<comment>\n\tx\n</comment>\n<version_info><odd>1</odd><filename>k</filename>"
         "<version>5</version></version_info><other><version_info/></other>",
         "k=5;"},
        {"<?xml?>\n<version_info><filename>a</filename><version>1</version></version_info>"
         "<version_info><filename>b</filename><version>2</version></version_info>",
         "b=2;a=1;"},
        {"<?xml?>\n<version_info><filename>k</filename><version>9", "k=9;"},
        {"<?xml?>\n<version_info><filename>k", ""},
    };
    for (const auto& row : rows) {
        pack->reset();
        std::string text = row.text;
        // The extra byte is the string's terminating zero. It gives the empty row a buffer of one
        // byte instead of none, and the reader meets that zero at the end of each row.
        FILE* f = fmemopen(&text[0], text.size() + 1, "rb");
        ASSERT_NE(f, nullptr);
        pack->read_version_info(f);
        fclose(f);
        std::string got;
        for (sound_version* v = pack->versions; v; v = v->next)
            got += std::string(v->filename) + "=" + std::to_string(v->version) + ";";
        EXPECT_EQ(got, row.expected) << row.text;
    }
    pack->reset();
    std::string text = "<?xml?>\n<version_info><filename>" + std::string(300, 'f') +
                       "</filename><version>2</version></version_info>";
    FILE* f = fmemopen(&text[0], text.size(), "rb");
    pack->read_version_info(f);
    fclose(f);
    ASSERT_NE(pack->versions, nullptr);
    // A name of 300 characters is cut to the key limit, and the record is kept.
    EXPECT_EQ(strlen(pack->versions->filename), size_t(SOUND_KEY_MAX));
}

// Found by review: a FIFO in the version file's place blocked the GUI
// thread at start-up. It reads as no file, and the next save replaces it.
TEST_F(SoundPack, VersionFileThatIsAFifoDoesNotBlock) {
    std::filesystem::path file = dir / "sound_version.cfg";
    ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    EXPECT_TRUE(returns_within(3000, [&] { pack->load_version_info(); }, [&] { visit_as_writer(file); }))
        << "blocked opening it";
    // The FIFO yields no records, the same as having no version file.
    EXPECT_EQ(pack->versions, nullptr);
    pack->update_sound_version("soundpack/a.ogg", 2);
    // Saving must put a regular file in the FIFO's place; the load below could not return version
    // 2 otherwise.
    voro_soundpack::save_version_info();
    pack->reset();
    pack->load_version_info();
    EXPECT_EQ(pack->recorded_version("soundpack/a.ogg"), 2);
}

// Found by review: a FIFO left under the temporary name blocked the GUI
// thread at every save.
TEST_F(SoundPack, LeftoverTemporaryVersionFileThatIsAFifoDoesNotBlock) {
    std::filesystem::path temp = dir / "sound_version.cfg.tmp";
    ASSERT_EQ(mkfifo(temp.c_str(), 0644), 0);
    pack->update_sound_version("soundpack/a.ogg", 2);
    int reader = -1;
    EXPECT_TRUE(returns_within(3000, [] { voro_soundpack::save_version_info(); },
                               [&] {
                                   // Opening a FIFO for writing waits for a reader, so this lambda
                                   // supplies one. It runs repeatedly but opens only once, and the
                                   // descriptor stays open until the save has returned, because a
                                   // write to a FIFO without readers raises SIGPIPE.
                                   if (reader < 0)
                                       reader = open(temp.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                               }))
        << "blocked opening it";
    if (reader >= 0)
        close(reader);
    pack->reset();
    pack->load_version_info();
    EXPECT_EQ(pack->recorded_version("soundpack/a.ogg"), 2);
    // The temporary name must be gone after a save, whatever occupied it before.
    EXPECT_FALSE(std::filesystem::exists(temp));
}

// Found by the fuzz target: a name of 99 characters with an '&' near its end
// was cut short when read back, its escape taking more room in the file.
TEST_F(SoundPack, EscapedNameAtTheCapReadsBackWhole) {
    // 10 + 80 + 3 + 6 characters make exactly 99. In the file "&<>" becomes "&amp;&lt;&gt;", 13
    // characters instead of 3, so the name takes 109 there. The limit must therefore apply to the
    // unescaped name.
    std::string name = "soundpack/" + std::string(80, 'J') + "&<>" + std::string(6, 'J');
    ASSERT_EQ(name.size(), size_t(SOUND_KEY_MAX));
    pack->update_sound_version(name.c_str(), 2);
    voro_soundpack::save_version_info();
    pack->reset();
    pack->load_version_info();
    ASSERT_NE(pack->versions, nullptr);
    EXPECT_EQ(std::string(pack->versions->filename), name);
}
