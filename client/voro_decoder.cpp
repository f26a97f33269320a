/*
 * Runs a byte-at-a-time state machine over each piece of server data, with a fast path that copies
 * whole spans of plain text. Text gathers in a run local to the call, while the state, names,
 * payload and tag_pos live in the decoder and carry over to the next piece. The run is flushed
 * before a telnet sequence or a possible tag, so the sink gets earlier text before the echo switch
 * or tag that follows it.
 */
#include "voro_decoder.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// telnet_command and tag_data need no clearing: each is written again before it is read.
void voro_decoder::reset() {
    decoder_state = DECODER_TEXT;
    tag_name[0] = 0;
    end_tag_name[0] = 0;
    tag_pos = 0;
}

namespace {

// The text run collected within one decode call.
struct text_run {
    char text[TEXT_RUN_MAX + 1];
    int count = 0;

    // The terminator goes at text[count], which is why the array has one byte more than
    // TEXT_RUN_MAX. An empty run makes no call to the sink.
    void flush(voro_stream_sink& sink) {
        if (count == 0)
            return;
        text[count] = 0;
        sink.display_socket_data(text, count);
        count = 0;
    }
    void add(char c, voro_stream_sink& sink) {
        text[count++] = c;
        if (count >= TEXT_RUN_MAX)
            flush(sink);
    }
    // A span of plain text, handed on in full runs as it fills them.
    void add(const char* span, int length, voro_stream_sink& sink) {
        while (length > 0) {
            // Both add() functions flush as soon as the run is full, so there is room for at least
            // one byte here and the loop always advances.
            int n = std::min(length, TEXT_RUN_MAX - count);
            memcpy(text + count, span, size_t(n));
            count += n;
            span += n;
            length -= n;
            if (count >= TEXT_RUN_MAX)
                flush(sink);
        }
    }
};

const unsigned char TELNET_IAC = 255;
const unsigned char TELNET_WILL = 251;
const unsigned char TELNET_DONT = 254;
const unsigned char TELNET_DO = 253;
const unsigned char TELNET_ECHO = 1;
const char BELL = 7;

// Stores one name byte; a 64th byte drops the name. Returns 0 on overflow.
int store_name_byte(char* name, int& pos, char c) {
    // The byte is stored before the check, so the buffer must hold one more than TAG_NAME_MAX:
    // with pos at 63 the write lands on index 63, pos becomes 64 and the name is dropped.
    name[pos++] = c;
    if (pos > TAG_NAME_MAX) {
        name[TAG_NAME_MAX] = 0;
        pos = 0;
        name[0] = 0;
        return 0;
    }
    return 1;
}

// Length of the plain text at p (at most n bytes): up to the first byte that
// the text state acts on, IAC, BEL or ';'. Sixteen bytes at a time where the
// processor allows.
int plain_text_length(const char* p, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i iac = _mm_set1_epi8(static_cast<char>(TELNET_IAC));
    const __m128i bell = _mm_set1_epi8(BELL);
    const __m128i semicolon = _mm_set1_epi8(';');
    // Only whole blocks inside the n bytes are loaded; the scalar loop below finishes the last 15
    // or fewer.
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, iac), _mm_cmpeq_epi8(v, bell)),
                                   _mm_cmpeq_epi8(v, semicolon));
        // Bit k of the mask stands for byte k, so the lowest set bit is the first hit. A ';' at
        // offset 21 is found with i = 16 and mask 0x20, giving 16 + 5. A zero mask must be skipped
        // because __builtin_ctz(0) is undefined.
        int mask = _mm_movemask_epi8(hit);
        if (mask)
            return i + __builtin_ctz(unsigned(mask));
    }
#endif
    for (; i < n; i++) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        if (b == TELNET_IAC || b == BELL || b == ';')
            break;
    }
    return i;
}

}  // namespace

void voro_decoder::decode(const char* data, int length, voro_stream_sink& sink) {
    text_run run;
    int i = 0;
    while (i < length) {
        if (decoder_state == DECODER_TEXT) {
            // Plain text joins the run as a whole span; only the byte that
            // ends it goes through the table.
            int n = plain_text_length(data + i, length - i);
            run.add(data + i, n, sink);
            i += n;
            // Without this, a piece that ends in plain text would read one byte past its end
            // below.
            if (i == length)
                break;
        }
        const unsigned char b = static_cast<unsigned char>(data[i++]);
        const char c = static_cast<char>(b);
        switch (decoder_state) {
        case DECODER_TEXT:
            if (b == TELNET_IAC) {
                run.flush(sink);
                decoder_state = DECODER_AFTER_IAC;
            } else if (c == BELL) {
                sink.ring_bell();
            } else if (c == ';') {
                // Flushed before it is known whether a tag follows, so "a;;b" reaches the sink as
                // "a" and then ";b".
                run.flush(sink);
                decoder_state = DECODER_AFTER_SEMICOLON;
            } else {
                run.add(c, sink);
            }
            break;
        case DECODER_AFTER_IAC:
            telnet_command = b;
            // Commands 251 to 254 are followed by an option byte; after any other command the next
            // byte is text again.
            decoder_state = (b >= TELNET_WILL && b <= TELNET_DONT) ? DECODER_TELNET_OPTION
                                                                    : DECODER_TEXT;
            break;
        case DECODER_TELNET_OPTION:
            // Other options are swallowed without a call to the sink.
            if (b == TELNET_ECHO) {
                run.flush(sink);
                if (telnet_command == TELNET_DONT) {
                    // Sent straight to the sink, which keeps its place only because the run was
                    // flushed just above.
                    sink.display_socket_data("\n", 1);
                    sink.disable_local_echo();
                } else if (telnet_command == TELNET_DO) {
                    sink.enable_local_echo();
                }
            }
            decoder_state = DECODER_TEXT;
            break;
        case DECODER_AFTER_SEMICOLON:
            if (c == ';') {
                run.add(';', sink);
                decoder_state = DECODER_TEXT;
            } else if (c == 't' || c == 's') {
                tag_pos = 0;
                tag_name[0] = 0;
                end_tag_name[0] = 0;
                decoder_state = (c == 't') ? DECODER_SIMPLE_TAG_NAME : DECODER_DATA_TAG_NAME;
            } else if (c == 'e') {
                tag_pos = 0;
                end_tag_name[0] = 0;
                decoder_state = DECODER_CLOSING_NAME;
            } else {
                // Not a tag after all: the held-back ';' is put back, so ";x" is shown unchanged.
                run.add(';', sink);
                run.add(c, sink);
                decoder_state = DECODER_TEXT;
            }
            break;
        case DECODER_SIMPLE_TAG_NAME:
            if (c == ';') {
                tag_name[tag_pos] = 0;
                // A tag without data, such as ";tfoo;", is complete at its second ';' and is
                // reported with an empty payload.
                sink.process_tagged_data(tag_name, "", 0);
                tag_pos = 0;
                tag_name[0] = 0;
                decoder_state = DECODER_TEXT;
            } else if (!store_name_byte(tag_name, tag_pos, c)) {
                decoder_state = DECODER_TEXT;
            }
            break;
        case DECODER_DATA_TAG_NAME:
            if (c == ';') {
                tag_name[tag_pos] = 0;
                // tag_pos now counts payload bytes; left at the name's length, the data would
                // start in the middle of tag_data.
                tag_pos = 0;
                decoder_state = DECODER_TAG_DATA;
            } else if (!store_name_byte(tag_name, tag_pos, c)) {
                decoder_state = DECODER_TEXT;
            }
            break;
        case DECODER_TAG_DATA:
            if (c == ';') {
                tag_data[tag_pos] = 0;
                sink.process_tagged_data(tag_name, tag_data, tag_pos);
                // This ';' also opens the closing part. In ";sfoo;bar;efoo;" the sink gets "foo"
                // with "bar" here, before the 'e' and the closing name are read.
                decoder_state = DECODER_AFTER_SEMICOLON;
            } else if (c == '\r') {
                // carriage returns inside data are dropped
            } else {
                tag_data[tag_pos++] = c;
                // A payload may hold 14999 bytes. The 15000th fills the last element, leaving no
                // room for a terminator, so the whole tag is dropped and what follows is decoded
                // as text.
                if (tag_pos > TAG_DATA_MAX) {
                    tag_data[0] = 0;
                    end_tag_name[0] = 0;
                    tag_pos = 0;
                    decoder_state = DECODER_TEXT;
                }
            }
            break;
        case DECODER_CLOSING_NAME:
            if (c == ';') {
                // The closing name is discarded without being compared with tag_name, since the
                // tag has already been delivered.
                end_tag_name[tag_pos] = 0;
                tag_pos = 0;
                end_tag_name[0] = 0;
                tag_name[0] = 0;
                decoder_state = DECODER_TEXT;
            } else if (!store_name_byte(end_tag_name, tag_pos, c)) {
                decoder_state = DECODER_TEXT;
            }
            break;
        default:
            break;
        }
    }
    // No text waits for the next piece, so a line split over two reads arrives in two calls.
    run.flush(sink);
}
