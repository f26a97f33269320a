/*
 * Supplies the client's random numbers: a repeatable generator with one global instance, and bytes
 * from the operating system. The xrand functions and frand share that instance, so a draw by one
 * moves the sequence on for the others. unpredictable_bytes asks the system first and falls back
 * to a freshly stirred generator.
 */
#include "random.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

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
    // init saved the state of the first seed alone; saving again makes reset return to the state
    // after all six.
    save();
}

void NRandom::reset() {
    for (int k = 0; k < LAGS; k++)
        lags[k] = saved_lags[k];
    carry = saved_carry;
    index = saved_index;
}

NRandom& NRandom::operator<<(int v) {
    // Seventeen steps go round the eight lags twice, so lag 0 is reached early enough for its
    // change to pass on through the carry.
    lags[0] ^= uint32_t(v);
    for (int k = 0; k < STIR_ROUNDS; k++)
        iterate();
    return *this;
}

int NRandom::rnd(int n) {
    uint32_t hi = iterate() >> 16;
    // For n = 6 the highest draw, 65535, gives 393210 >> 16 = 5, plus 1 is 6.
    if (n <= SMALL_RANGE_MAX)
        return int((int64_t(hi) * n) >> 16) + 1;
    // Sixteen bits are too coarse for a large range, so a second draw supplies a full 32-bit
    // value.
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

namespace {

// Reads all n bytes from fd; 0 when it ends or fails first.
int read_fully(int fd, unsigned char* out, int n) {
    int got = 0;
    while (got < n) {
        ssize_t r = read(fd, out + got, size_t(n - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return 0;
        got += int(r);
    }
    return 1;
}

}  // namespace

int system_random_bytes(unsigned char* out, int n) {
    // Asking for 0 bytes succeeds, even with a null pointer.
    if (!out || n <= 0)
        return n == 0;
    int got = 0;
    while (got < n) {
        ssize_t r = getrandom(out + got, size_t(n - got), 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += int(r);
    }
    if (got == n)
        return 1;
    // Kernels without getrandom still have the device.
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Starts again at the first byte, over whatever getrandom had already delivered.
    int ok = read_fully(fd, out, n);
    close(fd);
    return ok;
}

void fallback_random_bytes(unsigned char* out, int n) {
    static int calls = 0;
    timespec now = {0, 0};
    clock_gettime(CLOCK_REALTIME, &now);
    NRandom g;
    g.seed(int(now.tv_sec), int(now.tv_nsec), int(getpid()), ++calls, xrand(),
           int(reinterpret_cast<uintptr_t>(&now)));
    for (int i = 0; i < n; i++)
        out[i] = static_cast<unsigned char>(g.iterate() >> 24);
}

void unpredictable_bytes(unsigned char* out, int n) {
    if (!system_random_bytes(out, n))
        fallback_random_bytes(out, n);
}
