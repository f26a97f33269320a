// The ANSI parser without a window: rows of (server bytes, the text runs,
// colours and resets it hands on).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "voro_ansi_parser.h"
#include "voro_color.h"

namespace {

// Writes every call down: "p:" a printable run, "t:" any other run,
// "c:rrggbb/code/attributes" a colour, "reset" an ESC c.
class recording_parser : public voro_ansi_parser {
public:
    // Starts like the display, with the reset colours applied.
    recording_parser() { reset_colors(); }

    std::vector<std::string> calls;

    void feed(const std::string& bytes) { parse(bytes.data(), int(bytes.size())); }
    std::string joined() const {
        std::string out;
        for (const std::string& c : calls)
            out += (out.empty() ? "" : " | ") + c;
        return out;
    }

protected:
    void ansi_text(const char* text, size_t length, int printable) override {
        calls.push_back((printable ? "p:" : "t:") + std::string(text, length));
    }
    void ansi_color(int rgb, int code, int attrs) override {
        char line[40];
        snprintf(line, sizeof line, "c:%06x/%x/%d", rgb, code, attrs);
        calls.push_back(line);
    }
    void ansi_reset() override { calls.push_back("reset"); }
};

class AnsiParser : public ::testing::Test {
protected:
    void SetUp() override {
        saved_palette = ansi_palette;
        ansi_palette = ansi_color_default;
    }
    void TearDown() override { ansi_palette = saved_palette; }

    const int* saved_palette = nullptr;
};

struct parse_case {
    std::string in;
    std::string calls;
};

TEST_F(AnsiParser, StartsWithTheResetColours) {
    recording_parser p;
    EXPECT_EQ(p.joined(), "c:aa8800/33/0 | c:a0a0a0/37/0");
    EXPECT_EQ(p.parse_state, voro_ansi_parser::STATE_TEXT);
    EXPECT_EQ(p.applied_color_code, 0x37);
}

TEST_F(AnsiParser, HandsOnRunsAndColours) {
    const std::string x256(256, 'x'), x44(44, 'x');
    const parse_case cases[] = {
        {"plain text", "p:plain text"},
        {"one\ntwo\n", "p:one\n | p:two\n"},
        // Parameters are read as hexadecimal digits: "31" is 0x31.
        {"\x1b[1m\x1b[31mX", "c:ffffff/37/4 | c:ff5555/31/4 | p:X"},
        {"\x1b[2m\x1b[32mX", "c:606060/37/8 | c:005500/32/8 | p:X"},
        {"\x1b[5m", "c:a0a0a0/37/2"},
        {"\x1b[7m", "c:a0a0a0/37/16"},
        {"\x1b[1m\x1b[2m", "c:ffffff/37/4 | c:606060/37/8"},
        {"\x1b[33m\x1b[1m", "c:aa8800/33/0 | c:ffff55/33/4"},
        {"\x1b[0m", "c:a0a0a0/0/0"},
        {"\x1b[22m", "c:a0a0a0/0/0"},
        {"\x1b[31mred\x1b[0mplain", "c:aa0000/31/0 | p:red | c:a0a0a0/0/0 | p:plain"},
        // An unchanged colour is not handed on again.
        {"\x1b[31m\x1b[31m", "c:aa0000/31/0"},
        // Codes without a colour, and other final bytes, do nothing.
        {"\x1b[30m\x1b[38m\x1b[44m\x1b[31H", ""},
        {"\x1b[999999999999999999999999999999mX", "p:X"},
        // One parameter per sequence: ';' ends it and the rest is text.
        {"\x1b[1;31mX", "p:31mX"},
        // An ESC inside a sequence ends it; what follows is text.
        {"\x1b[3\x1b[31mX", "p:[31mX"},
        {"\x1b(B", "p:B"},
        {"\x1b" "c", "c:aa8800/33/0 | c:a0a0a0/37/0 | reset"},
        // Control bytes: CR and most others dropped, high bytes as dots.
        {"a\rb", "t:ab"},
        {"\xe9\x80\xff", "t:..."},
        {"a\tb", "t:a\tb"},
        {"\x01\x08\x0b\x1a\x7fX\x1c", "t:X\x1c"},
        // Runs end at PIECE_MAX characters, a newline joins the last.
        {std::string(300, 'x'), "p:" + x256 + " | p:" + x44},
        {std::string(300, 'x') + "\n", "p:" + x256 + " | p:" + x44 + "\n"},
        {std::string(150, '\t') + std::string(150, '.'),
         "t:" + std::string(150, '\t') + std::string(106, '.') + " | p:" + std::string(44, '.')},
    };
    for (const parse_case& c : cases) {
        recording_parser p;
        p.calls.clear();
        p.feed(c.in);
        EXPECT_EQ(p.joined(), c.calls) << "input: " << c.in;
        EXPECT_EQ(p.parse_state, voro_ansi_parser::STATE_TEXT) << "input: " << c.in;
    }
}

TEST_F(AnsiParser, PaletteInUseGivesTheColour) {
    ansi_palette = ansi_color_zmud;
    recording_parser p;
    p.calls.clear();
    p.feed("\x1b[1m\x1b[34m");
    EXPECT_EQ(p.joined(), "c:ffffff/37/4 | c:0000ff/34/4");
}

struct state_case {
    std::string in;
    int parse_state, in_csi, csi_value;
};

TEST_F(AnsiParser, KeepsAnUnfinishedSequenceForTheNextPiece) {
    const int TEXT = voro_ansi_parser::STATE_TEXT, ESCAPE = voro_ansi_parser::STATE_ESCAPE;
    const state_case cases[] = {
        {"abc", TEXT, 0, 0},
        {"\x1b", ESCAPE, 0, 0},
        {"\x1b[", ESCAPE, 1, 0},
        {"\x1b[3", ESCAPE, 1, 0x3},
        {"\x1b[31", ESCAPE, 1, 0x31},
        {"\x1b[31m", TEXT, 1, 0x31},
        {"\x1b[99999999999", ESCAPE, 1, voro_ansi_parser::CSI_VALUE_MAX},
    };
    for (const state_case& c : cases) {
        recording_parser p;
        p.feed(c.in);
        EXPECT_EQ(p.parse_state, c.parse_state) << "input: " << c.in;
        EXPECT_EQ(p.in_csi, c.in_csi) << "input: " << c.in;
        EXPECT_EQ(p.csi_value, c.csi_value) << "input: " << c.in;
    }
}

// The calls with consecutive text runs joined: cuts only move where a run
// breaks.
std::string merged(const std::vector<std::string>& calls) {
    std::string out;
    bool in_text = false;
    for (const std::string& c : calls) {
        bool text = c[0] == 'p' || c[0] == 't';
        if (!(text && in_text))
            out += text ? "\ntext:" : "\n" + c;
        if (text)
            out += c.substr(2);
        in_text = text;
    }
    return out;
}

TEST_F(AnsiParser, CutsAnywhereGiveTheSameCalls) {
    const std::string stream =
        "\x1b[1m\x1b[31mThe Guard\x1b[0m says, 'Halt!'\n\ta\x01" "b\xe9\x1b[36m\x1b[2mdim\x1b" "c\n"
        "\x1b[1;31mx\x1b[3\x1b[33my\x1b(Bz\x1b[999999999999m\r\n";
    recording_parser whole;
    whole.feed(stream);
    for (size_t cut = 0; cut <= stream.size(); cut++) {
        recording_parser two;
        two.feed(stream.substr(0, cut));
        two.feed(stream.substr(cut));
        EXPECT_EQ(merged(two.calls), merged(whole.calls)) << "cut at " << cut;
    }
    recording_parser bytes;
    for (char c : stream)
        bytes.feed(std::string(1, c));
    EXPECT_EQ(merged(bytes.calls), merged(whole.calls));
}

}  // namespace
