// The server stream decoder: telnet bytes, the bell and the ';' framing of
// tags, split from the text that goes on to a display. It needs no window,
// so tests, benchmarks and fuzz targets drive it with a sink of their own.
#ifndef TOVIC_VORO_DECODER_H
#define TOVIC_VORO_DECODER_H

// Capacities of the decoder's tag buffers (names and payloads from the wire).
const int TAG_NAME_MAX = 63;
const int TAG_DATA_MAX = 14999;
// A text run is handed on when it reaches this many bytes.
const int TEXT_RUN_MAX = 2560;
// Socket data is decoded in pieces of at most this many bytes.
const int SOCKET_PIECE_MAX = 10000;

// Decoder states (the stored values of decoder_state).
enum voro_decoder_state_value {
    DECODER_TEXT = 1,
    DECODER_AFTER_IAC = 10,
    DECODER_TELNET_OPTION = 11,
    DECODER_AFTER_SEMICOLON = 20,
    DECODER_DATA_TAG_NAME = 21,
    DECODER_CLOSING_NAME = 22,
    DECODER_TAG_DATA = 23,
    DECODER_SIMPLE_TAG_NAME = 30,
};

// What the decoder produces, in stream order. The main window is the real
// receiver; tests and benchmarks record or count.
class voro_stream_sink {
public:
    virtual ~voro_stream_sink() {}
    virtual void display_socket_data(const char* text, int length) = 0;
    virtual void process_tagged_data(const char* name, const char* data, int length) = 0;
    virtual void enable_local_echo() = 0;
    virtual void disable_local_echo() = 0;
    virtual void ring_bell() = 0;
};

// The decoder's state: it survives between pieces, so a tag or telnet
// sequence split over two reads is decoded correctly.
struct voro_decoder {
    int decoder_state = DECODER_TEXT;
    unsigned char telnet_command = 0;
    char tag_name[TAG_NAME_MAX + 2] = {0};
    char end_tag_name[TAG_NAME_MAX + 2] = {0};
    int tag_pos = 0;
    char tag_data[TAG_DATA_MAX + 1] = {0};

    void reset();
    // Splits one piece into text runs, telnet echo switches, bells and tags.
    // Flushes the pending text run at the end of the piece.
    void decode(const char* data, int length, voro_stream_sink& sink);
};

#endif
