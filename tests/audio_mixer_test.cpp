// The mixer and the sound sources, driven by hand one frame at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "voro_audio.h"
#include "voro_audio_base.h"

namespace {

// Reference samples of the noise tick, computed independently from its
// algorithm with Python's unbounded integers.
const short TICK_FIRST[12] = {-813, -574, -898, -140, -748, -1297, -1087, -742, -1651, -822, 53, -244};
const short TICK_LAST[4] = {-5, -5, -2, -1};
// These totals run over the whole tick, so they also cover the 336 samples between the first 12
// and the last 4, which are not compared one by one.
const long TICK_SUM = -2157;
const long TICK_ABS_SUM = 204603;

// Counts destroyed fixed_source objects only; SetUp resets it, and the sources that ship with the
// library do not show up in it.
int destroyed = 0;

// A source with fixed samples for a given number of frames; it can also end
// without writing anything.
class fixed_source : public voro_audio_object {
public:
    fixed_source(short l, short r, int frames, bool write_last = true)
        : l(l), r(r), frames(frames), write_last(write_last) {
        // The hand-over has to be the last step: with the output off, add_global already destroys
        // the object, so no member may be touched after it.
        add_global(this);
    }
    ~fixed_source() override { destroyed++; }
    int fetch_data(short* left, short* right) override {
        // With frames = 3 the results are 1, 1, 0 and each call writes a sample; the zero marks
        // the last sample, not a call after it. With write_last false that final call leaves left
        // and right untouched.
        frames--;
        if (frames > 0 || write_last) {
            *left = l;
            *right = r;
        }
        return frames > 0;
    }
    short l, r;
    int frames;
    bool write_last;
};

// The output "running" without a stream: frames are pulled by hand.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        voro_audio_object::global_audio_enabled = 1;
        destroyed = 0;
    }
    void TearDown() override {
        // The output must be off before the queues are cleared: while it is on, clear_queues frees
        // only finished sources and leaves those still playing on the play list.
        voro_audio_object::global_audio_enabled = 0;
        voro_audio_object::clear_queues();
        EXPECT_EQ(voro_audio_object::global_audio_play_list, nullptr);
        EXPECT_EQ(voro_audio_object::global_audio_delete_list, nullptr);
    }

    struct frame {
        short left, right;
    };
    static frame mix() {
        // The preset value is neither silence nor a sum used here, so a mixer that forgets to
        // write its output is noticed.
        frame f = {1234, 1234};
        voro_audio_object::fetch_channel_data(&f.left, &f.right);
        return f;
    }
    // Left samples until the play list is empty (at most `limit` frames).
    static std::vector<short> drain(int limit = 100000) {
        std::vector<short> out;
        // The list is checked before each pull, so a source of n frames yields exactly n samples:
        // it leaves the list during the mix that delivers its last one.
        while (voro_audio_object::global_audio_play_list && int(out.size()) < limit)
            out.push_back(mix().left);
        return out;
    }
    static int list_length(voro_audio_object* list) {
        int n = 0;
        for (; list; list = list->next)
            n++;
        return n;
    }
};

}  // namespace

TEST_F(Mixer, EmptyPlayListGivesSilence) {
    frame f = mix();
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.right, 0);
}

TEST_F(Mixer, SumsAreClippedSymmetrically) {
    const struct {
        short a, b;
        short expected;
    } rows[] = {
        {30000, 10000, 32767},    {-30000, -10000, -32767}, {-32768, 0, -32767}, {32767, 0, 32767},
        {20000, -25000, -5000},   {-32768, -32768, -32767}, {100, 23, 123},
    };
    // Only the first source feeds the right channel, which shows that the channels are summed
    // apart. On the left 30000 + 10000 = 40000 becomes 32767, and -32768 alone becomes -32767, so
    // the lowest short never comes out.
    for (const auto& row : rows) {
        new fixed_source(row.a, short(-row.a / 2), 2);
        new fixed_source(row.b, 0, 2);
        frame f = mix();
        EXPECT_EQ(f.left, row.expected) << row.a << " + " << row.b;
        EXPECT_EQ(f.right, short(-row.a / 2));
        // Plays out the second frame of both sources, so that the next row starts with an empty
        // play list.
        drain();
    }
}

TEST_F(Mixer, SourceEndingWithoutSampleAddsNothing) {
    // Its only call brings frames to 0 and writes nothing, so the 7 and 9 of the other source must
    // come through unchanged.
    new fixed_source(500, 500, 1, false);
    new fixed_source(7, 9, 3);
    frame f = mix();
    EXPECT_EQ(f.left, 7);
    EXPECT_EQ(f.right, 9);
    EXPECT_EQ(list_length(voro_audio_object::global_audio_play_list), 1);
}

TEST_F(Mixer, FinishedSourcesWaitForTheGuiThreadToFreeThem) {
    new fixed_source(1, 1, 1);
    new fixed_source(1, 1, 3);
    mix();
    EXPECT_EQ(destroyed, 0) << "the audio thread must not free";
    EXPECT_EQ(list_length(voro_audio_object::global_audio_play_list), 1);
    EXPECT_EQ(list_length(voro_audio_object::global_audio_delete_list), 1);
    // With the output on this frees just the finished one-frame source; the other still has two of
    // its three frames to play.
    voro_audio_object::clear_queues();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list_length(voro_audio_object::global_audio_play_list), 1);
    // Adding a source frees what has finished meanwhile.
    mix();
    mix();
    // The two mixes before used up the three-frame source, which then waited on the delete list
    // until this add_global call freed it.
    new fixed_source(1, 1, 5);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(Mixer, SourceCreatedWhileSoundIsOffIsFreedAtOnce) {
    voro_audio_object::global_audio_enabled = 0;
    new fixed_source(1000, 1000, 10);
    new voro_audio_noise_tick;
    // One and not two, because the noise tick does not count itself in destroyed.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(voro_audio_object::global_audio_play_list, nullptr);
    EXPECT_EQ(mix().left, 0);
}

TEST_F(Mixer, NoiseTickSampleForSample) {
    new voro_audio_noise_tick;
    std::vector<short> samples;
    int results_of_one = 0;
    // The cast holds because the tick is the only source on the play list; it stays there, since
    // it is fetched directly and not through the mixer.
    voro_audio_noise_tick* tick = static_cast<voro_audio_noise_tick*>(voro_audio_object::global_audio_play_list);
    EXPECT_EQ(tick->remaining, 352);
    EXPECT_EQ(tick->seed, 689052);
    // The bound lies above the expected 352, so a tick that never ends fails the size check below
    // and does not hang the test.
    for (int i = 0; i < 400; i++) {
        short l = 0, r = 0;
        int more = tick->fetch_data(&l, &r);
        EXPECT_EQ(l, r);
        samples.push_back(l);
        if (!more)
            break;
        results_of_one++;
    }
    // Has to stop the test on failure, since the loops below index up to sample 351. The last
    // sample comes with a result of zero, hence 351 results of one.
    ASSERT_EQ(samples.size(), 352u);
    EXPECT_EQ(results_of_one, 351);
    long sum = 0, abs_sum = 0;
    for (short s : samples) {
        sum += s;
        abs_sum += s < 0 ? -s : s;
    }
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(samples[i], TICK_FIRST[i]) << "sample " << i;
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(samples[348 + i], TICK_LAST[i]) << "sample " << 348 + i;
    EXPECT_EQ(sum, TICK_SUM);
    EXPECT_EQ(abs_sum, TICK_ABS_SUM);
}

TEST_F(Mixer, NoiseTickSoundsTheSameEveryTimeThroughTheMixer) {
    new voro_audio_noise_tick;
    std::vector<short> first = drain();
    // A second tick made after the first has played out must start from the same seed again and
    // not carry on with the old state.
    new voro_audio_noise_tick;
    std::vector<short> second = drain();
    ASSERT_EQ(first.size(), 352u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], TICK_FIRST[0]);
    EXPECT_EQ(first[351], TICK_LAST[3]);
}

TEST_F(Mixer, WallBumpIsATriangleOf661Samples) {
    new voro_audio_wall_bump;
    std::vector<short> s = drain();
    // Each step is 74: after 110 steps the value is 8140, still under 8192, and the 111th gives
    // 8214 at index 110, where the direction turns.
    ASSERT_EQ(s.size(), 661u);
    EXPECT_EQ(s[0], 74);
    EXPECT_EQ(s[1], 148);
    EXPECT_EQ(s[2], 222);
    // Rises to the first value of 8192 or more, then falls.
    EXPECT_EQ(s[110], 8214);
    EXPECT_EQ(s[111], 8140);
    short low = 0, high = 0;
    for (short v : s) {
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    EXPECT_EQ(high, 8214);
    EXPECT_EQ(low, -8214);
}

TEST_F(Mixer, MemoryPlayoutsStopAtTheLastWholeSample) {
    const short samples[6] = {100, -200, 300, -400, 500, -600};
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(samples);
    // A mono frame takes two bytes and a stereo frame four; a remainder is dropped. Mono size 5
    // gives two samples, stereo size 10 gives two frames.
    const struct {
        bool stereo;
        long size;
        std::vector<short> left, right;
    } rows[] = {
        {false, 0, {}, {}},
        {false, 1, {}, {}},
        {false, 2, {100}, {100}},
        {false, 5, {100, -200}, {100, -200}},
        {false, 12, {100, -200, 300, -400, 500, -600}, {100, -200, 300, -400, 500, -600}},
        {true, 3, {}, {}},
        {true, 4, {100}, {-200}},
        {true, 7, {100}, {-200}},
        {true, 10, {100, 300}, {-200, -400}},
        {true, 12, {100, 300, 500}, {-200, -400, -600}},
    };
    for (const auto& row : rows) {
        voro_audio_object* p;
        if (row.stereo)
            p = new voro_audio_playout_stereo_memory(bytes, row.size);
        else
            p = new voro_audio_playout_mono_memory(bytes, row.size);
        std::vector<short> left, right;
        short l = 0, r = 0;
        // Unlike the noise tick, a playout returns nonzero with its last sample too, so the call
        // that returns zero adds nothing here. The size limit ends the loop if the playout never
        // does.
        while (p->fetch_data(&l, &r) && left.size() < 10) {
            left.push_back(l);
            right.push_back(r);
        }
        EXPECT_EQ(left, row.left) << (row.stereo ? "stereo " : "mono ") << row.size;
        EXPECT_EQ(right, row.right) << (row.stereo ? "stereo " : "mono ") << row.size;
        // No mixing took the playout off the play list, so the output is switched off for a moment
        // to let clear_queues drop it; p must not be used after that.
        voro_audio_object::global_audio_enabled = 0;
        voro_audio_object::clear_queues();
        voro_audio_object::global_audio_enabled = 1;
    }
}

TEST_F(Mixer, ManySourcesMixTogether) {
    // The sources last 10 to 41 frames, and 32 * 1000 stays just below the clipping limit.
    for (int i = 0; i < 32; i++)
        new fixed_source(1000, -1000, 10 + i);
    EXPECT_EQ(mix().left, 32000);
    // This is a second frame, so 41 - 2 = 39 remain for drain, and at the end only the longest
    // source is left to give 1000.
    EXPECT_EQ(mix().right, -32000);
    std::vector<short> rest = drain();
    EXPECT_EQ(rest.size(), 39u);
    EXPECT_EQ(rest.back(), 1000);
    voro_audio_object::clear_queues();
    EXPECT_EQ(destroyed, 32);
}
