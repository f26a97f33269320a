/*
 * Checks the NRandom generator and the free functions that draw from one global instance of it.
 * The tests compare draws with fixed reference values, or set the generator's public state (index,
 * lags and carry) to force a chosen draw, so that the edges of a range are reached directly. Tests
 * on a local NRandom start from the default seed, while those on the global one reset it around
 * each test because they share it. The last test checks instead that the byte sources do not
 * repeat themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "random.h"

namespace {

// Reference outputs for the default seed 123456789, computed independently
// from the algorithm with Python's unbounded integers.
const uint32_t DEFAULT_LAGS[8] = {123456789u,  1526889226u, 2084976955u, 1314849656u,
                                  2562395985u, 3705901334u, 28277975u,   3216315236u};
// Read as fractions of 2^32, these also explain the small ranges further down: 3568278821 / 2^32
// is about 0.8308, so rnd(6) gives 1 + floor(4.98) = 5.
const uint32_t DEFAULT_OUTPUTS[10] = {3568278821u, 3917071026u, 1524314850u, 749932902u,
                                      2635352178u, 3595952593u, 3124705530u, 2750302474u,
                                      297566510u,  1157305840u};

std::vector<uint32_t> draw(NRandom& r, int count) {
    std::vector<uint32_t> out;
    for (int k = 0; k < count; k++)
        out.push_back(r.iterate());
    return out;
}

// Next iterate() returns `value` exactly: a zero lag adds nothing to the carry.
void force_next_output(NRandom& r, uint32_t value) {
    // With a zero lag the product is 0, so the low word is the carry itself and the new carry is
    // 0. The draw after it then depends on lags[1] alone, which the large-range test uses to
    // choose its second draw.
    r.index = 0;
    r.lags[0] = 0;
    r.carry = value;
}

// Lag 1 of this value times the multiplier leaves 0xFFFF0000 in the low word.
const uint32_t LAG_GIVING_FFFF0000 = 99074048u;

static_assert(NRandom().lags[1] == 1526889226u, "the default state is built at compile time");

class GlobalRandom : public ::testing::Test {
protected:
    void SetUp() override { xrand_test_reset(); }
    void TearDown() override { xrand_test_reset(); }
};

}  // namespace

TEST(NRandom, InitBuildsLagsFromSeed) {
    NRandom r;
    // The seed times 69069 plus 12345 is 8527036971786, whose low 32 bits are 1526889226.
    uint32_t expected_lag1 = uint32_t(uint64_t(123456789u) * 69069u + 12345u);
    EXPECT_EQ(r.lags[1], expected_lag1);
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(r.lags[k], DEFAULT_LAGS[k]) << "lag " << k;
        EXPECT_EQ(r.saved_lags[k], DEFAULT_LAGS[k]) << "saved lag " << k;
    }
    EXPECT_EQ(r.carry, 362436689u);
    EXPECT_EQ(r.saved_carry, 362436689u);
    EXPECT_EQ(r.index, 0);
}

TEST(NRandom, IterateMatchesReferenceSequence) {
    NRandom r;
    // The first value by hand: low word of lag0 * 809430660 + carry.
    uint64_t t = uint64_t(123456789u) * 809430660u + 362436689u;
    // The sum is 99929710564187429: its low word 3568278821 is the output, and its high word
    // 23266698 stays as the carry for the next draw.
    EXPECT_EQ(r.iterate(), uint32_t(t));
    EXPECT_EQ(r.carry, uint32_t(t >> 32));
    EXPECT_EQ(r.index, 1);

    NRandom fresh;
    std::vector<uint32_t> out = draw(fresh, 10);
    for (int k = 0; k < 10; k++)
        EXPECT_EQ(out[k], DEFAULT_OUTPUTS[k]) << "output " << k;
    // Ten draws wrap the lag index past 7.
    EXPECT_EQ(fresh.index, 2);
}

TEST(NRandom, DerivedValuesMatchReference) {
    NRandom r;
    const int rnd6[8] = {5, 6, 3, 2, 4, 6, 5, 4};
    for (int expected : rnd6)
        EXPECT_EQ(r.rnd(6), expected);

    // Back to the saved state, so the list starts at the first output again. Each value here uses
    // two draws, the second supplying the leading bits: 3917071026 * 20000 / 2^32 gives 18240.
    r.reset();
    const int rnd20000[6] = {18240, 3492, 16744, 12807, 5389, 18619};
    for (int expected : rnd20000)
        EXPECT_EQ(r.rnd(20000), expected);

    r.reset();
    const float frnd[4] = {0.8308046460151672f, 0.9120141863822937f, 0.35490721464157104f,
                           0.17460736632347107f};
    for (float expected : frnd)
        EXPECT_EQ(r.frnd(), expected);

    r.reset();
    // The raw output seen as int: 3568278821 is above INT_MAX and comes out as -726688475.
    EXPECT_EQ(r.rnd(), int(DEFAULT_OUTPUTS[0]));
}

TEST(NRandom, StirAndSixPartSeedMatchReference) {
    NRandom stirred;
    stirred << 42;
    EXPECT_EQ(draw(stirred, 3), (std::vector<uint32_t>{855428828u, 1219530514u, 2314274466u}));

    NRandom seeded;
    seeded.seed(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(draw(seeded, 3), (std::vector<uint32_t>{48868783u, 2012047920u, 2049284467u}));
    // The saved state is the one after stirring, not init(1).
    seeded.reset();
    EXPECT_EQ(seeded.iterate(), 48868783u);
}

TEST(NRandom, SameSeedSameSequenceAndResetRepeats) {
    NRandom a, b, c;
    a.seed(20240601);
    b.seed(20240601);
    c.seed(20240602);
    std::vector<uint32_t> first = draw(a, 50);
    EXPECT_EQ(first, draw(b, 50));
    EXPECT_NE(first, draw(c, 50));

    a.reset();
    EXPECT_EQ(draw(a, 50), first);
    // Reset does not move the saved state: a second reset repeats again.
    a.reset();
    EXPECT_EQ(draw(a, 50), first);
}

TEST(NRandom, RndSmallRangeIsOneToN) {
    NRandom r;
    int seen[7] = {};
    for (int k = 0; k < 6000; k++) {
        int v = r.rnd(6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen[v]++;
    }
    for (int face = 1; face <= 6; face++)
        EXPECT_GT(seen[face], 0) << "face " << face;

    // The extremes of a draw: 0xFFFFFFFF scales to just under 6 and becomes 6, while 0 becomes 1.
    // A range of 10000 still counts from 1, unlike 20000 in the next test.
    force_next_output(r, 0xFFFFFFFFu);
    EXPECT_EQ(r.rnd(6), 6);
    force_next_output(r, 0);
    EXPECT_EQ(r.rnd(6), 1);
    force_next_output(r, 0xFFFFFFFFu);
    EXPECT_EQ(r.rnd(10000), 10000);
}

TEST(NRandom, RndLargeRangeIsZeroToNMinusOne) {
    NRandom r;
    for (int k = 0; k < 20000; k++) {
        int v = r.rnd(20000);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 20000);
    }
    // Both draws zero: the bottom of the range.
    force_next_output(r, 0);
    r.lags[1] = 0;
    EXPECT_EQ(r.rnd(20000), 0);
    // hi = 0xFFFF and second draw 0xFFFF0000 give the largest mix 0xFFFFFFFF.
    force_next_output(r, 0xFFFFFFFFu);
    r.lags[1] = LAG_GIVING_FFFF0000;
    EXPECT_EQ(r.rnd(20000), 19999);
    force_next_output(r, 0xFFFFFFFFu);
    r.lags[1] = LAG_GIVING_FFFF0000;
    // 0xFFFFFFFF times INT_MAX, divided by 2^32, is about 2147483646.5 and is cut to INT_MAX - 1;
    // the product needs 64 bits.
    EXPECT_EQ(r.rnd(INT_MAX), INT_MAX - 1);
}

TEST(NRandom, FrndTopValueStaysBelowOne) {
    NRandom r;
    // A float holds 24 significant bits, so both values round up to 2^32 when converted whole, and
    // dividing by 2^32 would give exactly 1.0. 0xFFFFFF80 is the smallest such value, a tie that
    // rounds to even.
    for (uint32_t top : {0xFFFFFFFFu, 0xFFFFFF80u}) {
        force_next_output(r, top);
        float f = r.frnd();
        EXPECT_LT(f, 1.0f) << std::hex << top;
        EXPECT_GT(f, 0.999f);
    }
    force_next_output(r, 1);
    // The lowest bit alone counts for nothing: a draw of 1 gives exactly 0.
    EXPECT_EQ(r.frnd(), 0.0f);
    for (int k = 0; k < 10000; k++) {
        float f = r.frnd();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST(NRandom, DierollSumsAndRejectsBadCounts) {
    NRandom r;
    // The reference rnd(6) sequence starts 5, 6, 3, 2, 4.
    EXPECT_EQ(r.dieroll(3, 6), 5 + 6 + 3);
    EXPECT_EQ(r.dieroll(2, 6), 2 + 4);

    // 500 dice is the largest count accepted; above it, or at zero and below, the result is 0.
    for (int bad : {0, -1, 501, INT_MIN})
        EXPECT_EQ(r.dieroll(bad, 6), 0) << bad;
    int many = r.dieroll(500, 6);
    EXPECT_GE(many, 500);
    EXPECT_LE(many, 3000);
    EXPECT_EQ(r.dieroll(1, 1), 1);
}

TEST(NRandom, DierollOfHugeDieDoesNotOverflow) {
    NRandom r;
    // 500 such dice add up to about 5 * 10^11 on average, far beyond int, so a sum kept in an int
    // would wrap and could turn negative.
    for (int k = 0; k < 3; k++)
        EXPECT_GT(r.dieroll(500, INT_MAX), 0);
}

TEST_F(GlobalRandom, TestResetRestoresStartState) {
    EXPECT_EQ(xrand(), int(DEFAULT_OUTPUTS[0]));
    xrand_stir(7);
    xrand_test_reset();
    EXPECT_EQ(xrand(), int(DEFAULT_OUTPUTS[0]));
    EXPECT_EQ(xrand(), int(DEFAULT_OUTPUTS[1]));
}

TEST_F(GlobalRandom, XrandOfFourMatchesReferenceAndRange) {
    const int expected[8] = {2, 3, 0, 0, 1, 3, 0, 1};
    for (int v : expected)
        EXPECT_EQ(xrand(4), v);
    int seen[4] = {};
    for (int k = 0; k < 4000; k++) {
        int v = xrand(4);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        seen[v]++;
    }
    for (int v = 0; v < 4; v++)
        EXPECT_GT(seen[v], 0) << v;
}

TEST_F(GlobalRandom, XrandOfLargeRangeDoesNotOverflow) {
    for (int k = 0; k < 1000; k++) {
        int v = xrand(1000000);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1000000);
    }
    EXPECT_EQ(xrand(1), 0);
}

TEST_F(GlobalRandom, FrandAndStirUseTheGlobalGenerator) {
    NRandom local;
    EXPECT_EQ(frand(), local.frnd());
    xrand_test_reset();
    // Brings the local generator to the state that xrand_test_reset gave the global one, so the
    // same stir must lead both to the same value.
    local.init(NRandom::DEFAULT_SEED);
    xrand_stir(42);
    local << 42;
    EXPECT_EQ(xrand(), local.rnd());
    // Start-up stirring leaves the start state behind.
    xrand_test_reset();
    xrand_initialize();
    EXPECT_NE(system_random_generator.lags[0], DEFAULT_LAGS[0]);
}

TEST(UnpredictableBytes, DifferBetweenCallsFromEitherSource) {
    // The system's source, and the stand-in used when it has none: two
    // calls never give the same 28 bytes, even from the same generator state.
    using source = void (*)(unsigned char*, int);
    const source sources[] = {
        [](unsigned char* out, int n) { ASSERT_EQ(system_random_bytes(out, n), 1); },
        fallback_random_bytes,
        unpredictable_bytes,
    };
    for (source fill : sources) {
        std::set<std::string> seen;
        int nibbles[16] = {0};
        for (int round = 0; round < 64; round++) {
            // With the global generator put back each round, a source fed by it alone would repeat
            // the same 28 bytes and leave `seen` with one entry.
            xrand_test_reset();
            unsigned char bytes[28];
            fill(bytes, 28);
            seen.insert(std::string(reinterpret_cast<char*>(bytes), 28));
            for (unsigned char b : bytes)
                nibbles[b & 15]++;
        }
        EXPECT_EQ(seen.size(), 64u);
        for (int k = 0; k < 16; k++)
            EXPECT_GT(nibbles[k], 0) << "low four bits never " << k;
    }
}
