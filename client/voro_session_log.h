// The record of a session as it happens: the main output's text, appended
// to one plain-text file per character and day under the logs folder.
// Text is gathered in memory and written by flush(), once per poll tick.
#ifndef TOVIC_VORO_SESSION_LOG_H
#define TOVIC_VORO_SESSION_LOG_H

#include <cstddef>
#include <ctime>
#include <string>

#include "voro_text_tap.h"

class voro_session_log : public voro_text_tap {
public:
    // Text waiting beyond this is written at once, whatever the tick does.
    static constexpr size_t BUFFER_MAX = size_t(4) << 20;
    // Each write costs the same system calls however little it carries:
    // while text keeps coming, it waits until this much gathered.
    static constexpr size_t WRITE_AT = size_t(256) << 10;
    // A character's folder name is cut here.
    static constexpr size_t FOLDER_NAME_MAX = 64;

    voro_session_log() = default;
    ~voro_session_log() override;
    voro_session_log(const voro_session_log&) = delete;
    voro_session_log& operator=(const voro_session_log&) = delete;

    // --- names ---
    // The folder of a character's logs: its letters, digits, '-' and '_',
    // anything else as '_', at most FOLDER_NAME_MAX bytes, never empty. The name
    // comes from the server and must not lead out of the logs folder.
    static std::string folder_name(const std::string& character);
    // "YYYY-MM-DD.txt" of the local date at `when`.
    static std::string file_name(time_t when);
    // Makes the folder and the missing ones above it (mode 0700). 0 with
    // errno set when one cannot be made or is no folder.
    static int make_folders(const std::string& path);

    // --- the log ---
    // Starts the log of `character` (its bytes as the server sent them) in
    // `logs`/<folder>/<date of now>.txt, after a header line. 0 when the
    // file cannot be opened or written: failed() tells why.
    int open(const std::string& logs, const std::string& character, time_t now);
    int is_open() const { return fd >= 0; }
    const std::string& character() const { return name; }
    // The file written to now.
    const std::string& path() const { return file_path; }

    // voro_text_tap: keeps the text for the next flush.
    void tapped(const char* text, size_t length) override;
    int pending() const { return !buffer.empty(); }
    // Text waits that a tick should write now: a quiet tick (one that read
    // nothing) writes what waits, a busy one only WRITE_AT or more, or
    // after a second.
    int due(time_t now, int quiet) const {
        return !buffer.empty() && (quiet || buffer.size() >= WRITE_AT || now != written_at);
    }

    // Writes the waiting text. On a new day it goes to that day's file,
    // after a header saying the log continues. 1 when everything went out;
    // 0 on failure, which closes the log.
    int flush(time_t now);
    // Flushes and closes; 1 when everything went out.
    int close(time_t now);

    // --- failure: the log closed itself ---
    int failed() const { return error != 0; }
    const std::string& error_path() const { return failed_path; }
    int error_number() const { return error; }
    // The failure was reported: forget it.
    void clear_failure();

private:
    int open_file(time_t now, const char* started);
    // Writes all of `text` to the file, or nothing: a write cut short is
    // taken back, so no line stays cut in two.
    int write_whole(const char* text, size_t length);
    int write_buffer();
    void fail(const std::string& where, int number);
    void close_file();

    int fd = -1;
    std::string logs_folder;
    std::string name;
    std::string file_path;
    std::string day;  // file name of the open file
    std::string buffer;
    std::string failed_path;
    int error = 0;
    time_t written_at = 0;  // second of the last write
};

#endif
