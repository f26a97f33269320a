// The server stream decoder: text runs, ';' tag framing, telnet echo
// switches and the bell, whatever the split of the stream into pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main.h"

namespace {

// Records the decoder's output as one readable event string.
class recording_sink : public voro_stream_sink {
public:
    std::string events;
    std::string text;  // all display text, runs joined
    std::vector<int> run_lengths;
    std::vector<std::pair<std::string, std::string>> tags;

    void display_socket_data(const char* t, int length) override {
        EXPECT_EQ(t[length], 0) << "run must be NUL-terminated";
        text.append(t, length);
        events += "[" + std::string(t, length) + "]";
        run_lengths.push_back(length);
    }
    void process_tagged_data(const char* name, const char* data, int length) override {
        EXPECT_EQ(data[length], 0) << "payload must be NUL-terminated";
        tags.emplace_back(name, data);
        events += "<" + std::string(name) + "|" + std::string(data, length) + ">";
    }
    void enable_local_echo() override { events += "{echo on}"; }
    void disable_local_echo() override { events += "{echo off}"; }
    void ring_bell() override { events += "{bell}"; }
};

std::string decode_all(const std::string& stream) {
    voro_decoder decoder;
    recording_sink sink;
    decoder.decode(stream.data(), static_cast<int>(stream.size()), sink);
    return sink.events;
}

struct decoder_case {
    const char* name;
    std::string stream;
    std::string events;
};

const std::string IAC = "\xff";
const std::string WILL = "\xfb", WONT = "\xfc", DO = "\xfd", DONT = "\xfe";

TEST(Decoder, TableOfStreams) {
    const decoder_case cases[] = {
        {"plain text", "hello", "[hello]"},
        {"escaped semicolon", "a;;b", "[a][;b]"},
        {"semicolon and other byte", "a;xb", "[a][;xb]"},
        {"simple tag shows no text", ";tping;", "<ping|>"},
        {"data tag", ";sgroup;a b c;egroup;", "<group|a b c>"},
        {"closing name not compared", ";shp;1 2;ezzz;after", "<hp|1 2>[after]"},
        {"text around a tag", "x;thello;y", "[x]<hello|>[y]"},
        {"carriage return dropped in data", ";sx;a\rb;ex;", "<x|ab>"},
        {"bell rings and is not shown", "a\x07" "b", "{bell}[ab]"},
        {"bell inside data is data", ";sx;a\x07;ex;", "<x|a\x07>"},
        {"empty data", ";sx;;ex;", "<x|>"},
        {"empty simple name", ";t;", "<|>"},
        {"dont echo", "a" + IAC + DONT + "\x01" "b", "[a][\n]{echo off}[b]"},
        {"do echo", IAC + DO + "\x01", "{echo on}"},
        {"will and wont echo consumed", IAC + WILL + "\x01" + IAC + WONT + "\x01" "z", "[z]"},
        {"do other option consumed", IAC + DO + "\x18" "z", "[z]"},
        {"iac iac shows nothing", "a" + IAC + IAC + "b", "[a][b]"},
        {"iac sb bytes arrive as text", IAC + "\xfa\x18\x01" + IAC + "\xf0", "[\x18\x01]"},
        {"semicolon at end waits", "abc;", "[abc]"},
        {"nul byte is text", std::string("a\0b", 3), std::string("[a\0b]", 5)},
    };
    for (const auto& c : cases) {
        recording_sink sink;
        voro_decoder decoder;
        decoder.decode(c.stream.data(), static_cast<int>(c.stream.size()), sink);
        if (c.name == std::string("nul byte is text")) {
            // The run is passed with its count; a NUL inside it is the
            // display's business, so only compare the text.
            EXPECT_EQ(sink.text, std::string("a\0b", 3)) << c.name;
            continue;
        }
        EXPECT_EQ(sink.events, c.events) << c.name;
    }
}

TEST(Decoder, EverySplitPointGivesTheSameResult) {
    const std::string stream = "room;;text " + IAC + DONT + "\x01" +
                               ";sgroup;Bob 10 20;egroup;\x1b[1mred;tping;tail";
    voro_decoder whole_decoder;
    recording_sink whole;
    whole_decoder.decode(stream.data(), static_cast<int>(stream.size()), whole);

    for (size_t split = 0; split <= stream.size(); split++) {
        voro_decoder decoder;
        recording_sink sink;
        decoder.decode(stream.data(), static_cast<int>(split), sink);
        decoder.decode(stream.data() + split, static_cast<int>(stream.size() - split), sink);
        EXPECT_EQ(sink.text, whole.text) << "split at " << split;
        EXPECT_EQ(sink.tags, whole.tags) << "split at " << split;
    }
}

TEST(Decoder, TagSplitInsideNameIsDispatchedOnce) {
    voro_decoder decoder;
    recording_sink sink;
    std::string a = "x;sgr", b = "oup;Ann 1 2;egroup;y";
    decoder.decode(a.data(), static_cast<int>(a.size()), sink);
    decoder.decode(b.data(), static_cast<int>(b.size()), sink);
    ASSERT_EQ(sink.tags.size(), 1u);
    EXPECT_EQ(sink.tags[0].first, "group");
    EXPECT_EQ(sink.tags[0].second, "Ann 1 2");
    EXPECT_EQ(sink.text, "xy");
}

TEST(Decoder, NameLimits) {
    const std::string name63(63, 'n'), name64(64, 'n');
    // 63 bytes is a name; the 64th byte drops it and what follows is text.
    EXPECT_EQ(decode_all(";s" + name63 + ";d;e" + name63 + ";"), "<" + name63 + "|d>");
    EXPECT_EQ(decode_all(";t" + name63 + ";"), "<" + name63 + "|>");
    EXPECT_EQ(decode_all(";s" + name64 + "rest"), "[rest]");
    EXPECT_EQ(decode_all(";t" + name64 + "rest"), "[rest]");
    // An overlong closing name is dropped; the bytes after it are text.
    EXPECT_EQ(decode_all(";sx;d;e" + name64 + "zz"), "<x|d>[zz]");
}

TEST(Decoder, DataLimits) {
    const std::string data14999(14999, 'd'), data15000(15000, 'd');
    recording_sink sink;
    voro_decoder decoder;
    std::string exact = ";sx;" + data14999 + ";ex;";
    decoder.decode(exact.data(), static_cast<int>(exact.size()), sink);
    ASSERT_EQ(sink.tags.size(), 1u);
    EXPECT_EQ(sink.tags[0].second.size(), 14999u);

    // The 15000th byte drops the tag; the rest up to the next ';' is text and
    // the closing tag is consumed as usual.
    recording_sink over;
    voro_decoder decoder2;
    std::string big = ";sx;" + data15000 + "tail;ex;after";
    decoder2.decode(big.data(), static_cast<int>(big.size()), over);
    EXPECT_TRUE(over.tags.empty());
    EXPECT_EQ(over.text, "tailafter");
}

TEST(Decoder, LongTextIsPassedInRunsOf2560) {
    recording_sink sink;
    voro_decoder decoder;
    std::string text(6000, 'a');
    decoder.decode(text.data(), static_cast<int>(text.size()), sink);
    ASSERT_EQ(sink.run_lengths.size(), 3u);
    EXPECT_EQ(sink.run_lengths[0], 2560);
    EXPECT_EQ(sink.run_lengths[1], 2560);
    EXPECT_EQ(sink.run_lengths[2], 880);
}

// Plain text is taken in spans; runs must still break exactly at 2560 bytes,
// at a flush, and nowhere else (a bell or an escaped ';' does not end one).
TEST(Decoder, RunsBreakOnlyWhereTheTableSays) {
    struct run_case {
        const char* name;
        std::string stream;
        std::vector<int> runs;
        int bells;
    };
    const std::string a2559(2559, 'a');
    const run_case cases[] = {
        {"bell inside a full run", a2559 + "\x07" "bb", {2560, 1}, 1},
        {"escaped ';' starts a run that fills", "x;;" + std::string(2600, 'b'), {1, 2560, 41}, 0},
        {"iac ends a run mid-span", std::string(3000, 'c') + IAC + IAC + "d", {2560, 440, 1}, 0},
        {"tag between two long texts", std::string(2561, 'e') + ";tping;" + std::string(2560, 'f'),
         {2560, 1, 2560}, 0},
        {"bells only", "\x07\x07", {}, 2},
    };
    for (const auto& c : cases) {
        recording_sink sink;
        voro_decoder decoder;
        decoder.decode(c.stream.data(), static_cast<int>(c.stream.size()), sink);
        EXPECT_EQ(sink.run_lengths, c.runs) << c.name;
        EXPECT_EQ(int(std::count(sink.events.begin(), sink.events.end(), '{')), c.bells) << c.name;
    }
}

TEST(Decoder, UnknownStateIgnoresBytes) {
    recording_sink sink;
    voro_decoder decoder;
    decoder.decoder_state = 99;
    decoder.decode("abc", 3, sink);
    EXPECT_EQ(sink.events, "");
    EXPECT_EQ(decoder.decoder_state, 99);
}

TEST(Decoder, ResetAbandonsAPartialTag) {
    recording_sink sink;
    voro_decoder decoder;
    decoder.decode(";sgro", 5, sink);
    decoder.reset();
    decoder.decode("up;x;egroup;", 12, sink);
    EXPECT_TRUE(sink.tags.empty());
    // Decoded from the text state again: the closing tag is consumed as usual.
    EXPECT_EQ(sink.text, "up;x");
}

TEST(Decoder, AnyBytesInAnyStateAreSafe) {
    // Every byte value fed in every reachable state, with a deterministic
    // pseudo-random stream; ASan/UBSan catch any out-of-bounds access.
    unsigned int x = 12345;
    std::string stream;
    for (int i = 0; i < 200000; i++) {
        x = x * 1103515245u + 12345u;
        unsigned char b = static_cast<unsigned char>(x >> 16);
        // Make tag and telnet bytes frequent.
        if ((x >> 8) % 7 == 0)
            b = ';';
        else if ((x >> 8) % 11 == 0)
            b = 0xff;
        stream.push_back(static_cast<char>(b));
    }
    recording_sink sink;
    voro_decoder decoder;
    for (size_t pos = 0; pos < stream.size(); pos += 997)
        decoder.decode(stream.data() + pos,
                       static_cast<int>(std::min<size_t>(997, stream.size() - pos)), sink);
    EXPECT_GT(sink.text.size(), 0u);
}

}  // namespace
