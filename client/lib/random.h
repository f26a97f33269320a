// The client's own random numbers: a lag-8 multiply-with-carry generator
// that can be seeded reproducibly and rewound to its seed.
#ifndef TOVIC_RANDOM_H
#define TOVIC_RANDOM_H

#include <cstdint>

class NRandom {
public:
    static const int LAGS = 8;
    static const uint32_t DEFAULT_SEED = 123456789;

    // constexpr so that the global generator is ready before any other
    // static initialiser could draw from it.
    constexpr NRandom() { init(DEFAULT_SEED); }

    // Sets the state from one seed; the saved state equals it.
    constexpr void init(unsigned seed) {
        uint32_t h = seed;
        lags[0] = h;
        for (int k = 1; k < LAGS; k++) {
            h = h * 69069u + 12345u;
            lags[k] = h;
        }
        carry = 0x159a5851u;
        index = 0;
        save();
    }

    void seed(int s);
    void seed(int a, int b, int c, int d, int e, int f);
    // Restores the state of the last seeding, so the same sequence follows.
    void reset();

    uint32_t iterate() {
        uint64_t t = uint64_t(lags[index]) * 809430660u + carry;
        lags[index] = uint32_t(t);
        carry = uint32_t(t >> 32);
        index = (index + 1) & (LAGS - 1);
        return uint32_t(t);
    }

    // Stirs v into the state.
    NRandom& operator<<(int v);

    int rnd() { return int(iterate()); }
    // 1..n for n up to 10000, 0..n-1 above.
    int rnd(int n);
    // [0, 1)
    float frnd();
    // Sum of count calls of rnd(n); 0 when count is not in 1..500.
    int dieroll(int count, int n);

    // The state is plain data: patterns seeded with a fixed value rely on it
    // being exactly reproducible.
    int32_t index = 0;
    int32_t saved_index = 0;
    uint32_t saved_lags[LAGS] = {};
    uint32_t lags[LAGS] = {};
    uint32_t saved_carry = 0;
    uint32_t carry = 0;

private:
    constexpr void save() {
        for (int k = 0; k < LAGS; k++)
            saved_lags[k] = lags[k];
        saved_carry = carry;
        saved_index = index;
    }
};

extern NRandom system_random_generator;

int xrand();
// 0..n-1
int xrand(int n);
float frand();
void xrand_stir(int v);
// Stirs in the current time; called once at start-up.
void xrand_initialize();
// Back to the state the client starts with, for reproducible tests.
void xrand_test_reset();

// n bytes from the operating system's random source (getrandom, else
// /dev/urandom); 0 when neither gives them all.
int system_random_bytes(unsigned char* out, int n);
// n bytes from a generator stirred with what tells two calls, two runs and
// two processes apart (the time in nanoseconds, the process id, a call
// count): the stand-in when the system has no random source.
void fallback_random_bytes(unsigned char* out, int n);
// The system's random bytes, or the stand-in's when it has none.
void unpredictable_bytes(unsigned char* out, int n);

#endif
