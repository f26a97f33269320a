// The ANSI parser of server text, apart from any window: a state machine
// over the bytes that hands on text in runs and the colour the SGR codes
// choose from the palette in use. What text and colours become is up to the
// class that implements its three calls (ansi_text, ansi_color,
// ansi_reset): the display stores and shows them, a test records them.
#ifndef TOVIC_VORO_ANSI_PARSER_H
#define TOVIC_VORO_ANSI_PARSER_H

#include <cstddef>

class voro_ansi_parser {
public:
    // Text is handed on in runs of at most this many characters (one more
    // when a newline ends the run).
    static constexpr int PIECE_MAX = 256;
    // Parser states.
    static constexpr int STATE_TEXT = 1;
    static constexpr int STATE_ESCAPE = 2;
    // A parameter stops growing here; every value that means something is
    // far smaller.
    static constexpr int CSI_VALUE_MAX = 0x7FFFFFF;
    // Attribute values; they replace each other.
    static constexpr int ATTR_NONE = 0;
    static constexpr int ATTR_BLINK = 2;
    static constexpr int ATTR_BOLD = 4;
    static constexpr int ATTR_DIM = 8;
    static constexpr int ATTR_REVERSE = 16;

    // Starts in the text state with no colour applied. A derived class
    // that wants the starting colours handed on calls reset_colors() in its
    // own constructor: the calls below reach it only once it is built.
    voro_ansi_parser();
    virtual ~voro_ansi_parser() {}

    int parse_state;
    int in_csi;
    int csi_value;
    int attributes;
    int applied_attributes;
    int color_code;
    int applied_color_code;

    // Server text in any pieces: a sequence cut between two calls goes on
    // where it stopped.
    void parse(const char* data, int length);
    void process_ansi_code(int value, char final_byte);
    void process_ansi_code(char c);
    void process_ansi_color();
    // Two SGR values in turn.
    void set_color(int a, int b);
    void reset_colors();
    void resync_colors();

protected:
    // Text holds only bytes 32..126, and at most a newline last.
    enum { PRINTABLE = 1 };
    // A run of text: bytes 9, 10 and 28..126 (a byte from 128 on arrives
    // as '.', the other control bytes and 127 are dropped), at most
    // PIECE_MAX + 1 of them, a newline only last. printable is PRINTABLE
    // or 0.
    virtual void ansi_text(const char* text, size_t length, int printable) = 0;
    // Text from now on is in this colour (0xRRGGBB), chosen by the colour
    // code and attributes given.
    virtual void ansi_color(int rgb, int code, int attrs) = 0;
    // ESC c, after the colours were reset.
    virtual void ansi_reset() = 0;

private:
    void flush_piece(char* piece, int* count);
    void text_state_byte(unsigned char c, char* piece, int* count);
    int write_run_in_place(const char* data, int length, int* i, int n);
    void start_escape();
    int escape_bytes(const unsigned char* bytes, int i, int length);
    void escape_state_byte(unsigned char c);
};

#endif
