// Fixtures shared by the tests: a temporary HOME, the application fonts
// stood aside, and a loopback listener standing in for the game server.
#ifndef TOVIC_TEST_SUPPORT_H
#define TOVIC_TEST_SUPPORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "main.h"
#include "settings.h"
#include "socket.h"
#include "tvconfig.h"

// A whole file as bytes; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes text as the whole file, making the folders on its way.
inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Points HOME at a fresh temporary folder for its lifetime, then restores
// HOME (or its absence) and removes the folder. `in_memory` puts it on the
// memory file system where there is one, for tests that save very often.
class scoped_home {
public:
    explicit scoped_home(bool in_memory = false) {
        const char* old = getenv("HOME");
        had_home = old != nullptr;
        saved = old ? old : "";
        std::string pattern = in_memory && access("/dev/shm", W_OK) == 0 ? "/dev/shm/tovic-home-XXXXXX"
                                                                          : "/tmp/tovic-home-XXXXXX";
        if (mkdtemp(&pattern[0]))
            path = pattern;
        setenv("HOME", path.c_str(), 1);
    }
    ~scoped_home() {
        if (had_home)
            setenv("HOME", saved.c_str(), 1);
        else
            unsetenv("HOME");
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    scoped_home(const scoped_home&) = delete;
    scoped_home& operator=(const scoped_home&) = delete;

    std::filesystem::path path;

private:
    bool had_home = false;
    std::string saved;
};

// Loading preferences applies a record's fonts to the three application
// fonts: tests that load keep the real ones out of reach and get them back.
class scoped_fonts_aside {
public:
    scoped_fonts_aside()
        : fonts{global_font, global_button_small_font, global_button_large_font},
          size(global_font_size) {
        global_font = global_button_small_font = global_button_large_font = nullptr;
    }
    ~scoped_fonts_aside() {
        global_font = fonts[0];
        global_button_small_font = fonts[1];
        global_button_large_font = fonts[2];
        global_font_size = size;
    }
    scoped_fonts_aside(const scoped_fonts_aside&) = delete;
    scoped_fonts_aside& operator=(const scoped_fonts_aside&) = delete;

private:
    voro_font* fonts[3];
    int size;
};

// The preferences as at program start: no records, no directory, no
// identifier, no voting data, the default servers, the main window's screen.
inline void reset_preferences() {
    TvConfig* t = TvConfig::Instance();
    while (t->config_list) {
        tvconfig_node* next = t->config_list->next;
        delete t->config_list->config;
        delete t->config_list;
        t->config_list = next;
    }
    t->reindex();
    t->current = nullptr;
    t->system_audio_enable = 1;
    loaded_config_name = "NO_NAME";
    global_uuid[0] = 0;
    global_uuid_create_time = 0;
    free_string(&global_config_directory_path);
    for (voting_url& v : voting_urls) {
        free_string(&v.name);
        free_string(&v.url);
    }
    global_voting_reminder_enable = 1;
    global_last_voting_time = 0;
    global_last_voting_reminder_time = 0;
    connect_address = settings::DEFAULT_GAME_HOST;
    connect_port = settings::DEFAULT_GAME_PORT;
    web_host = settings::DEFAULT_WEB_HOST;
    info_host = settings::DEFAULT_INFO_HOST;
    tvconfig_set_screen(nullptr);
}

// While it lives, this process cannot make a file longer than `bytes`:
// writes beyond fail (EFBIG) as they do on a full disk.
class scoped_file_size_limit {
public:
    explicit scoped_file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~scoped_file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
    }
    scoped_file_size_limit(const scoped_file_size_limit&) = delete;
    scoped_file_size_limit& operator=(const scoped_file_size_limit&) = delete;

private:
    rlimit saved;
    void (*old_handler)(int);
};

// A listening socket on 127.0.0.1 with an ephemeral port, and the one
// connection it accepted last.
class loopback_server {
public:
    loopback_server() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a;
        memset(&a, 0, sizeof(a));
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(listener, 8);
        socklen_t len = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~loopback_server() {
        if (peer >= 0)
            close(peer);
        if (listener >= 0)
            close(listener);
    }
    loopback_server(const loopback_server&) = delete;
    loopback_server& operator=(const loopback_server&) = delete;

    // Stops listening: connections to the port are refused from now on.
    void stop_listening() {
        close(listener);
        listener = -1;
    }
    bool accept_client(int timeout_ms = 2000) {
        pollfd p = {listener, POLLIN, 0};
        if (listener < 0 || poll(&p, 1, timeout_ms) <= 0)
            return false;
        if (peer >= 0)
            close(peer);
        peer = accept(listener, nullptr, nullptr);
        return peer >= 0;
    }
    // Everything that arrives until the connection is quiet for the timeout.
    std::string received(int quiet_ms = 100) {
        std::string all;
        char buf[65536];
        for (;;) {
            pollfd p = {peer, POLLIN, 0};
            if (peer < 0 || poll(&p, 1, quiet_ms) <= 0)
                break;
            ssize_t n = read(peer, buf, sizeof(buf));
            if (n <= 0)
                break;
            all.append(buf, n);
        }
        return all;
    }

    int listener = -1;
    int peer = -1;
    int port = 0;
};

#endif
