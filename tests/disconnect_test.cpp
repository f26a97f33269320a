// A recorded practice session cut off after every byte offset of its first
// 20 KB (and at a sample of offsets beyond): whatever state the decoder,
// the dispatcher and the display were in, the client shows the disconnect
// banner, still runs the player's commands and connects again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "main.h"
#include "socket.h"
#include "test_support.h"
#include "voro_main_window.h"
#include "window_fixture.h"

namespace {

const size_t EVERY_OFFSET_UP_TO = 20 * 1024;
const size_t SAMPLE_STEP_BEYOND = 509;

std::string recorded_session() {
    std::ifstream in(std::string(TOVIC_TEST_DATA_DIR) + "/practice-session.bin", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DisconnectAtEveryOffset : public MainWindowFixture {
protected:
    static void SetUpTestSuite() { start_suite(true); }  // the session's identifier tag saves each time
    DisconnectAtEveryOffset() { show_window = first_tick_connects = false; }

    // The last rows of the main display, joined by newlines.
    std::string tail_rows(int count) {
        voro_textctrl& t = mw->main_display->textctrl;
        std::string out;
        for (int line = t.last_line - count + 1; line <= t.last_line; line++)
            out += t.get_line_text(line) + "\n";
        return out;
    }

    // The server sends `bytes` and closes its side; the client polls as its
    // timer would until it has noticed. Returns whether it had logged in.
    bool serve_and_close(const std::string& bytes) {
        fcntl(server.peer, F_SETFL, O_NONBLOCK);
        size_t sent = 0;
        int polls = 0;
        while (sent < bytes.size() && polls < 100000) {
            ssize_t n = write(server.peer, bytes.data() + sent, bytes.size() - sent);
            if (n > 0)
                sent += size_t(n);
            mw->socket_handler();
            polls++;
        }
        for (int i = 0; i < 5; i++)
            mw->socket_handler();  // what is still on its way arrives
        bool was_logged_in = mw->logged_in;
        shutdown(server.peer, SHUT_WR);
        while (global_socket_fd != -1 && polls < 100000) {
            mw->socket_handler();
            polls++;
        }
        return was_logged_in;
    }
};

TEST_F(DisconnectAtEveryOffset, BannerCommandsAndReconnectAfterEveryCut) {
    const std::string session = recorded_session();
    ASSERT_GT(session.size(), EVERY_OFFSET_UP_TO) << "the recorded session is too short";
    // The login tag acts at the ';' that ends its name.
    const size_t login_end = session.find(';', session.find(";slogin;") + strlen(";slogin;")) + 1;
    int failures = 0;
    for (size_t cut = 0; cut <= session.size() && failures < 5;
         cut += cut < EVERY_OFFSET_UP_TO ? 1 : SAMPLE_STEP_BEYOND) {
        mw->main_display->clear_scrollback();
        ASSERT_EQ(mw->socket_connect(nullptr), 1) << "cut " << cut << ": no new connection";
        ASSERT_TRUE(server.accept_client()) << "cut " << cut;
        bool logged_in = serve_and_close(session.substr(0, cut));
        EXPECT_EQ(logged_in, cut >= login_end) << "cut " << cut << ": the bytes before it were read";
        const std::string banner = tail_rows(7);
        bool ok = global_socket_fd == -1 && mw->logged_in == 0 &&
                  banner.find("Connection closed by foreign host.\n") != std::string::npos &&
                  banner.find("To exit this program, type 'exit' or 'quit'.\n") != std::string::npos;
        mw->handle_async_control_command("//echo still here", 0);
        ok = ok && tail_rows(1) == "still here\n";
        if (!ok) {
            failures++;
            ADD_FAILURE() << "cut after " << cut << " bytes; the display ends with:\n" << tail_rows(9);
        }
    }
    EXPECT_EQ(mw->socket_connect(nullptr), 1) << "the client connects again at the end";
}

}  // namespace
