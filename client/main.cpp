#include "main.h"

#include <cstring>

voro_mw* main_window = nullptr;
int mw_constructor_finished = 0;
int global_shutdown_flag = 0;
int global_socket_fd = -1;
int global_font_size = 10;
voro_font* global_font = nullptr;
voro_font* global_button_small_font = nullptr;
voro_font* global_button_large_font = nullptr;
voro_automap_frame* global_automap_frame = nullptr;
voro_automap_display* global_automap_display = nullptr;
int global_display_xsize = 640, global_display_ysize = 480;
int delayed_url_available = 0;
char delayed_url[1024] = {0};

// ---------------------------------------------------------------------------
// Stream decoder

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
};

const unsigned char TELNET_IAC = 255;
const unsigned char TELNET_WILL = 251;
const unsigned char TELNET_DONT = 254;
const unsigned char TELNET_DO = 253;
const unsigned char TELNET_ECHO = 1;
const char BELL = 7;

// Stores one name byte; a 64th byte drops the name. Returns 0 on overflow.
int store_name_byte(char* name, int& pos, char c) {
    name[pos++] = c;
    if (pos > TAG_NAME_MAX) {
        name[TAG_NAME_MAX] = 0;
        pos = 0;
        name[0] = 0;
        return 0;
    }
    return 1;
}

}  // namespace

void voro_decoder::decode(const char* data, int length, voro_stream_sink& sink) {
    text_run run;
    for (int i = 0; i < length; i++) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        const char c = static_cast<char>(b);
        switch (decoder_state) {
        case DECODER_TEXT:
            if (b == TELNET_IAC) {
                run.flush(sink);
                decoder_state = DECODER_AFTER_IAC;
            } else if (c == BELL) {
                sink.ring_bell();
            } else if (c == ';') {
                run.flush(sink);
                decoder_state = DECODER_AFTER_SEMICOLON;
            } else {
                run.add(c, sink);
            }
            break;
        case DECODER_AFTER_IAC:
            telnet_command = b;
            decoder_state = (b >= TELNET_WILL && b <= TELNET_DONT) ? DECODER_TELNET_OPTION
                                                                    : DECODER_TEXT;
            break;
        case DECODER_TELNET_OPTION:
            if (b == TELNET_ECHO) {
                run.flush(sink);
                if (telnet_command == TELNET_DONT) {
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
                run.add(';', sink);
                run.add(c, sink);
                decoder_state = DECODER_TEXT;
            }
            break;
        case DECODER_SIMPLE_TAG_NAME:
            if (c == ';') {
                tag_name[tag_pos] = 0;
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
                decoder_state = DECODER_AFTER_SEMICOLON;
            } else if (c == '\r') {
                // carriage returns inside data are dropped
            } else {
                tag_data[tag_pos++] = c;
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
    run.flush(sink);
}

// ---------------------------------------------------------------------------
// Application and main window (being built up)

bool voro_app::OnInit() {
    voro_mw* frame = new voro_mw("Morvane", wxDefaultPosition, wxSize(984, 728));
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}

voro_frame::voro_frame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style, title), debug_name("voro frame " + title) {}

wxBEGIN_EVENT_TABLE(voro_mw, voro_frame)
wxEND_EVENT_TABLE()

voro_mw::voro_mw(const wxString& title, const wxPoint& pos, const wxSize& size)
    : voro_frame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN) {
    main_window = this;
}

voro_mw::~voro_mw() {}

void voro_mw::display_socket_data(const char*, int) {}
void voro_mw::process_tagged_data(const char*, const char*, int) {}
void voro_mw::enable_local_echo() {}
void voro_mw::disable_local_echo() {}
void voro_mw::ring_bell() { wxBell(); }
