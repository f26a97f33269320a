/*
 * Appends a character's session text to one file per local day. Text from tapped() gathers in
 * `buffer`; flush() writes it out, first moving to a new file when the date has changed, and
 * open() must come before either has an effect. Errors from opening and writing end in fail(),
 * which keeps the first error, drops the waiting text and closes the file. A descriptor of 0 or
 * more is what marks the log as open.
 */
#include "voro_session_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// The header's names, not the locale's: a log reads the same wherever the
// client ran.
const char* const DAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The name as the header shows it: one line whatever the server sent.
const size_t HEADER_NAME_MAX = 100;

std::string header_line(const std::string& character, const char* verb, time_t when) {
    std::string shown;
    // Counted in bytes, so a character of several bytes shows as several '?'. A newline becomes
    // '?' too, which keeps the header on one line.
    for (unsigned char c : character) {
        if (shown.size() >= HEADER_NAME_MAX)
            break;
        shown += (c >= 32 && c < 127) ? char(c) : '?';
    }
    tm t = {};
    localtime_r(&when, &t);
    char stamp[64];
    // The double remainder keeps the index inside the table even for a negative field: -1 gives
    // (-1 + 7) % 7 = 6.
    snprintf(stamp, sizeof stamp, "%s %s %d %02d:%02d:%02d %d", DAYS[(t.tm_wday % 7 + 7) % 7],
             MONTHS[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return "=== Session log of " + shown + ", " + verb + " " + stamp + " ===\n";
}

// One folder: there already, or made now.
int make_folder(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return 1;
        // stat() succeeded and so set no errno; the caller reports errno, so it is set here.
        errno = ENOTDIR;
        return 0;
    }
    if (errno != ENOENT)
        return 0;
    if (mkdir(path.c_str(), 0700) == 0)
        return 1;
    // Made by someone else meanwhile.
    int number = errno;
    if (number == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return 1;
    // The second stat() may have replaced errno; the caller needs the one from mkdir().
    errno = number;
    return 0;
}

}  // namespace

// No time is at hand here, so the rest goes to the file already open, even if the day has changed.
voro_session_log::~voro_session_log() {
    if (is_open())
        write_buffer();
    close_file();
}

// ---------------------------------------------------------------------------
// Names

std::string voro_session_log::folder_name(const std::string& character) {
    // Dots and slashes become '_', so "../Bo" gives "___Bo". Different names can share a folder:
    // "a.b" and "a b" both give "a_b".
    std::string out;
    for (unsigned char c : character) {
        if (out.size() >= FOLDER_NAME_MAX)
            break;
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_';
        out += kept ? char(c) : '_';
    }
    return out.empty() ? std::string("_") : out;
}

std::string voro_session_log::file_name(time_t when) {
    tm t = {};
    localtime_r(&when, &t);
    char name[64];
    snprintf(name, sizeof name, "%04d-%02d-%02d.txt", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return name;
}

int voro_session_log::make_folders(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return 0;
    }
    // Each prefix that ends before a '/' or at the end is made in turn: "/a/b" makes "/a" at i = 2
    // and "/a/b" at i = 4. Starting at 1 skips the root.
    for (size_t i = 1; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/')
            continue;
        if (path[i - 1] == '/')
            continue;  // "a//b", or a trailing '/'
        if (!make_folder(path.substr(0, i)))
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The log

int voro_session_log::open(const std::string& logs, const std::string& character, time_t now) {
    if (is_open())
        close(now);
    clear_failure();
    buffer.clear();
    logs_folder = logs;
    name = character;
    if (logs_folder.empty()) {
        // No home folder: nowhere the player would look for it.
        fail("(no configuration folder)", ENOENT);
        return 0;
    }
    return open_file(now, "started");
}

int voro_session_log::open_file(time_t now, const char* started) {
    std::string folder = logs_folder + "/" + folder_name(name);
    if (!make_folders(folder)) {
        fail(folder, errno);
        return 0;
    }
    std::string file = file_name(now);
    std::string path = folder + "/" + file;
    // Read as well, to see how the day's file ends.
    int f = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (f < 0) {
        fail(path, errno);
        return 0;
    }
    // Set before the header is written, because write_whole() and fail() work on these members.
    fd = f;
    file_path = path;
    day = file;
    // An earlier session of the day that ended inside a line gets its end.
    std::string head;
    struct stat st;
    // Starts as a newline so that an empty, irregular or unreadable file gets no extra line end.
    char last = '\n';
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 &&
        last != '\n')
        head = "\n";
    head += header_line(name, started, now);
    // The header bypasses `buffer`, so text waiting in flush() lands after it.
    return write_whole(head.data(), head.size());
}

void voro_session_log::tapped(const char* text, size_t length) {
    if (!is_open() || !text || !length)
        return;
    buffer.append(text, length);
    // A flood the tick cannot keep up with is written now rather than
    // held without end.
    if (buffer.size() >= BUFFER_MAX)
        write_buffer();
}

int voro_session_log::flush(time_t now) {
    if (!is_open()) {
        buffer.clear();
        // A log that never opened counts as success; one that closed itself on an error does not.
        return !failed();
    }
    if (buffer.empty())
        return 1;
    // All waiting text goes to the new day's file, including what arrived just before midnight.
    if (file_name(now) != day) {
        close_file();
        if (!open_file(now, "continued"))
            return 0;
    }
    written_at = now;
    return write_buffer();
}

int voro_session_log::close(time_t now) {
    int ok = flush(now);
    close_file();
    return ok;
}

void voro_session_log::clear_failure() {
    error = 0;
    failed_path.clear();
}

int voro_session_log::write_buffer() {
    int ok = write_whole(buffer.data(), buffer.size());
    buffer.clear();
    return ok;
}

int voro_session_log::write_whole(const char* text, size_t length) {
    struct stat st;
    // The size before writing is the point to return to. If the file has 500 bytes and 40 of 100
    // go out before the disk fills, it is cut back to 500.
    if (fstat(fd, &st) != 0) {
        fail(file_path, errno);
        return 0;
    }
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, text + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved before ftruncate() can change errno. A write of 0 bytes sets no errno, so EIO
            // stands in.
            int number = n < 0 ? errno : EIO;
            if (done > 0 && S_ISREG(st.st_mode) && ftruncate(fd, st.st_size) != 0) {
                // The cut text stays; the failure is reported all the same.
            }
            fail(file_path, number);
            return 0;
        }
        done += size_t(n);
    }
    return 1;
}

void voro_session_log::fail(const std::string& where, int number) {
    if (!error) {
        // Never 0, since failed() tells a failure by a nonzero `error`.
        error = number ? number : EIO;
        failed_path = where;
    }
    buffer.clear();
    close_file();
}

void voro_session_log::close_file() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
