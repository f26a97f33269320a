// A real main window for tests: a throw-away HOME with the preferences
// loaded once per suite, the game's address on a loopback server, and a
// window whose timers stand still so that the test drives every tick.
#ifndef TOVIC_WINDOW_FIXTURE_H
#define TOVIC_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <wx/app.h>

#include "main.h"
#include "socket.h"
#include "test_support.h"
#include "voro_ansi_display.h"
#include "voro_main_window.h"

// The main window at the program's size, its timers stopped. `started`
// counts it as past its first tick, which would open a connection.
template <class Window = voro_mw>
Window* new_main_window(bool shown = false, bool started = false) {
    Window* w = new Window("Morvane", wxDefaultPosition, wxSize(984, 728));
    w->poll_timer.Stop();
    w->ping_timer.Stop();
    w->save_timer.Stop();
    if (started)
        w->started = 1;
    if (shown) {
        w->Show();
        wxYield();
    }
    return w;
}

// A window that closed itself is already on its way out.
inline void destroy_main_window(voro_mw* w) {
    if (!wxPendingDelete.Member(w))
        w->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

class MainWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_suite(false); }
    static void TearDownTestSuite() {
        reset_preferences();  // they remember this folder: the next suite must not write there
        delete home;
        home = nullptr;
    }
    // `in_memory`: HOME on the memory file system, for suites that save very often.
    static void start_suite(bool in_memory) {
        reset_preferences();  // an earlier suite's folder is gone
        home = new scoped_home(in_memory);
        create_global_fonts();
        load_system_config();
    }

    // A derived fixture that changes the preferences or the screen before
    // the window is built does so in its SetUp, then calls this one.
    void SetUp() override {
        connect_address = "127.0.0.1";
        connect_port = server.port;
        global_shutdown_flag = 0;
        mw = new_window();
    }
    void TearDown() override {
        if (global_socket_fd != -1) {
            socket_close(global_socket_fd);
            global_socket_fd = -1;
        }
        socket_clear_all_queues();
        destroy_window();
        connect_address = saved_address;
        connect_port = saved_port;
        url_opener = saved_opener;
        global_shutdown_flag = 0;
    }

    template <class Window = voro_mw>
    Window* new_window(bool shown) {
        return new_main_window<Window>(shown, !first_tick_connects);
    }
    template <class Window = voro_mw>
    Window* new_window() {
        return new_window<Window>(show_window);
    }
    void destroy_window() {
        if (!mw)
            return;
        destroy_main_window(mw);
        mw = nullptr;
    }

    // Server text through the stream's parser.
    void feed(const std::string& bytes) { mw->process_socket_data(bytes.data(), int(bytes.size())); }
    void tag(const std::string& name, const std::string& payload) {
        feed(";s" + name + ";" + payload + ";e" + name + ";");
    }
    void log_in(const std::string& name = "Bob") {
        mw->process_tagged_data("login", name.c_str(), int(name.size()));
    }

    // Connected to the loopback server; a later tick must not connect again.
    void connect_now() {
        mw->started = 1;
        ASSERT_TRUE(mw->socket_connect(nullptr));
        ASSERT_TRUE(server.accept_client());
    }
    void flush_socket() {
        for (int i = 0; i < 20 && socket_write_offset > 0; i++)
            poll_socket(global_socket_fd);
    }
    // What reached the server since the last look.
    std::string sent() {
        flush_socket();
        return server.received();
    }

    static std::string text_of(voro_ansi_display* d) {
        FILE* f = tmpfile();
        d->render_text_to_file(f);
        std::string text;
        rewind(f);
        for (int c; (c = fgetc(f)) != EOF;)
            text.push_back(static_cast<char>(c));
        fclose(f);
        return text;
    }
    // Everything written to the main output since its last clear.
    std::string display_text() { return text_of(mw->main_display); }

    // How new_window() builds; a derived fixture may change them in its constructor.
    bool show_window = true;          // false: left hidden, as the constructor leaves it
    bool first_tick_connects = true;  // false: counts as started, so no tick connects

    static inline scoped_home* home = nullptr;
    loopback_server server;
    voro_mw* mw = nullptr;

private:
    const char* saved_address = connect_address;
    int saved_port = connect_port;
    const char* saved_opener = url_opener;
};

#endif
