// What the fuzz targets share: the toolkit under the virtual display, a
// throw-away HOME with the preferences loaded, and a reader that cuts one
// fuzz input into operations.
#ifndef TOVIC_FUZZ_SUPPORT_H
#define TOVIC_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Starts wxWidgets (a display is needed: run under Xvfb) and creates the
// application fonts. A toolkit assertion aborts, so libFuzzer reports it.
void fuzz_start_toolkit();

// Points HOME at a fresh temporary folder (removed at exit) and loads the
// preferences from it, giving the client its unnamed start-up record.
void fuzz_start_preferences();

// Runs pending toolkit events (paints, sizes, deletions) once.
void fuzz_run_events();

class voro_mw;

// A shown main window (after the two starts above) whose timers stand
// still and that never connects: the input drives every tick.
voro_mw* fuzz_new_main_window();

// For targets that drive real windows, from LLVMFuzzerInitialize: turns
// libFuzzer's leak check after each input off. The toolkit fills caches as
// it goes, so the check would run LeakSanitizer on nearly every input;
// the client's leaks are caught by the unit tests and scripts/soak.
void fuzz_window_target_flags(int* argc, char*** argv);

// Reads an input front to back; past the end every read gives zeros.
class fuzz_reader {
public:
    fuzz_reader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool done() const { return pos >= size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int number(int limit) { return limit > 0 ? int((byte() | (byte() << 8)) % unsigned(limit)) : 0; }
    // The next `length` bytes (fewer at the end).
    std::string bytes(size_t length) {
        size_t n = length < size - pos ? length : size - pos;
        std::string out(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return out;
    }
    std::string rest() { return bytes(size - pos); }
    // bytes() without the copy: where in the input the next `length` bytes
    // (fewer at the end: *got of them) are.
    const char* span(size_t length, size_t* got) {
        const char* at = reinterpret_cast<const char*>(data + pos);
        *got = length < size - pos ? length : size - pos;
        pos += *got;
        return at;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Stops the run with a message: a broken invariant is a finding.
#define FUZZ_CHECK(condition)                                                     \
    do {                                                                          \
        if (!(condition)) {                                                       \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__,      \
                    #condition);                                                  \
            abort();                                                              \
        }                                                                         \
    } while (0)

#endif
