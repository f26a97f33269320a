// The stream decoder fed the same bytes whole and cut at random points: every
// piece of output stays within its cap, and the cuts change nothing but
// where text runs break. No window and no toolkit: the decoder needs
// neither.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "voro_decoder.h"

namespace {

// Checks each call against the caps and writes it down in a form where
// consecutive text runs join.
class checking_sink : public voro_stream_sink {
public:
    std::string events;

    void display_socket_data(const char* text, int length) override {
        FUZZ_CHECK(length >= 1 && length <= TEXT_RUN_MAX);
        FUZZ_CHECK(text[length] == 0);
        if (!in_text)
            events += "\ntext:";
        in_text = true;
        events.append(text, size_t(length));
    }
    void process_tagged_data(const char* name, const char* data, int length) override {
        FUZZ_CHECK(strlen(name) <= size_t(TAG_NAME_MAX));
        FUZZ_CHECK(length >= 0 && length <= TAG_DATA_MAX && data[length] == 0);
        mark("tag:");
        events += name;
        events += '=';
        events.append(data, size_t(length));
    }
    void enable_local_echo() override { mark("echo on"); }
    void disable_local_echo() override { mark("echo off"); }
    // The bell rings at once while the text before it may still wait in
    // the run, so only the number of bells is compared, not their place.
    void ring_bell() override { bells++; }
    int bells = 0;

    // Ready for the next input; the record keeps its memory, so that an
    // input costs no allocations here.
    void restart() {
        events.clear();
        in_text = false;
        bells = 0;
    }

private:
    bool in_text = false;
    void mark(const char* what) {
        in_text = false;
        events += '\n';
        events += what;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte seeds the cut points.
    unsigned seed = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = int(size - 1);

    // Kept from input to input, so that an input allocates and clears
    // nothing here (a decoder holds a 15 KB tag buffer). reset() leaves
    // nothing of the last input that a decode reads.
    static checking_sink whole, cut;
    static voro_decoder whole_decoder, cut_decoder;
    whole.restart();
    cut.restart();
    whole_decoder.reset();
    cut_decoder.reset();

    whole_decoder.decode(text, length, whole);

    int pos = 0;
    while (pos < length) {
        seed = seed * 1103515245u + 12345u;
        int piece = 1 + int((seed >> 16) % 64u);
        if (piece > length - pos)
            piece = length - pos;
        cut_decoder.decode(text + pos, piece, cut);
        pos += piece;
    }
    FUZZ_CHECK(whole.events == cut.events);
    FUZZ_CHECK(whole.bells == cut.bells);
    return 0;
}
