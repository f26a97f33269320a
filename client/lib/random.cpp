#include "random.h"

#include <climits>
#include <cmath>
#include <ctime>

NRandom system_random_generator;

namespace {

const int SMALL_RANGE_MAX = 10000;
const int DIEROLL_MAX = 500;
const int STIR_ROUNDS = 17;

}  // namespace

void NRandom::seed(int s) {
    init(unsigned(s));
}

void NRandom::seed(int a, int b, int c, int d, int e, int f) {
    init(unsigned(a));
    *this << b << c << d << e << f;
    save();
}

void NRandom::reset() {
    for (int k = 0; k < LAGS; k++)
        lags[k] = saved_lags[k];
    carry = saved_carry;
    index = saved_index;
}

NRandom& NRandom::operator<<(int v) {
    lags[0] ^= uint32_t(v);
    for (int k = 0; k < STIR_ROUNDS; k++)
        iterate();
    return *this;
}

int NRandom::rnd(int n) {
    uint32_t hi = iterate() >> 16;
    if (n <= SMALL_RANGE_MAX)
        return int((int64_t(hi) * n) >> 16) + 1;
    uint32_t w = hi ^ iterate();
    return int(double(n) * double(w) / 4294967296.0);
}

float NRandom::frnd() {
    float f = float(double(iterate() >> 1) * (1.0 / 2147483648.0));
    // The top 31-bit values round up to 1.0f in single precision.
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

int NRandom::dieroll(int count, int n) {
    if (count < 1 || count > DIEROLL_MAX)
        return 0;
    // 500 rolls of a huge die do not fit in an int.
    int64_t sum = 0;
    for (int k = 0; k < count; k++)
        sum += rnd(n);
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return int(sum);
}

int xrand() {
    return system_random_generator.rnd();
}

int xrand(int n) {
    // 64-bit product: n * 0xFFFF overflows an int for n above 32768.
    return int((int64_t(n) * (system_random_generator.rnd() & 0xFFFF)) >> 16);
}

float frand() {
    return system_random_generator.frnd();
}

void xrand_stir(int v) {
    system_random_generator << v;
}

void xrand_initialize() {
    xrand_stir(int(time(nullptr)));
}

void xrand_test_reset() {
    system_random_generator.init(NRandom::DEFAULT_SEED);
}
