// Fetches single files from the game's web site into the configuration
// directory. Downloads wait in a queue served by one detached worker
// thread, started when a download is queued and ended when the queue is
// empty: one transfer at a time, and one thread however many wait.
#ifndef TOVIC_VORO_DOWNLOAD_H
#define TOVIC_VORO_DOWNLOAD_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

// Keys are relative paths ("soundpack/" + name + ".ogg"): the same path
// names the file on the web site and below the configuration directory.
const int DOWNLOAD_KEY_MAX = 99;
// Bodies larger than this are refused: no sound file comes near it.
const long DOWNLOAD_BODY_MAX = 8L * 1024 * 1024;
// Status line and headers of a response.
const int HTTP_HEADER_MAX = 16384;
// Download threads alive at once. Transfers run one at a time anyway, and
// an unreachable site would park every further thread for good.
const int DOWNLOAD_THREADS_MAX = 1;

// One queued download: the key and what it needs of the settings, copied
// on the GUI thread when the download is asked for.
struct download_job {
    char key[DOWNLOAD_KEY_MAX + 1];
    std::string host;
    std::string directory;
};

class voro_download {
public:
    // Results: 0 success, 1 failure. Called on the download thread, with no
    // lock of the downloader held.
    typedef void (*callback_function)(void* user_data, int result);

    struct node {
        char key[DOWNLOAD_KEY_MAX + 1];
        node* next;
        callback_function callback;
        void* user_data;
    };

    static voro_download* Instance();

    // Queues the key for the worker, starting it when none runs; 0 (doing
    // nothing) when the key is queued or has failed in this run, or while
    // shutting down.
    static int download(const char* key, callback_function callback, void* user_data);
    static int try_queue_download(const char* key, callback_function callback, void* user_data);
    static int is_queued(const char* key);
    static int has_failed(const char* key);
    // The transfer, on the worker thread. `host` is "name" or
    // "name:port", `directory` the configuration directory.
    static void load_from_http(const char* key, const char* host, const char* directory);
    // Creates every folder of the path before its last '/'; 0 (creating
    // nothing more) at a ".." right before a '/'.
    static int create_dirs(const char* path);
    // Reads an HTTP response from the socket and writes its body to the
    // file; 1 only when the whole body of a 2xx answer arrived.
    static int store_response(int socket, int file);
    static void move_to_failed_list(const char* key);
    static void remove_from_queued_list(const char* key);
    static node* remove_from_queued_list_unlocked(const char* key);

    // Asks the running download and the queued ones to give up (they
    // fail) and waits up to timeout_ms for the worker to end; 1 when none
    // is left. New downloads are refused until then.
    static int shutdown(int timeout_ms);
    // Waits up to timeout_ms until no download is queued and no worker
    // runs; 1 when idle.
    static int wait_idle(int timeout_ms);
    static int shutdown_requested();
    // Forgets the failed keys (tests).
    static void forget_failures();

    // How long a transfer waits for the site: between connection attempts,
    // for one connection, and for the next byte of a response.
    static int retry_interval_ms;
    static int connect_timeout_ms;
    static int stall_timeout_ms;

    node* queued;
    node* failed;
    std::mutex mutex;       // guards both lists
    std::mutex http_mutex;  // held for a whole transfer; never taken under `mutex`

private:
    voro_download() : queued(nullptr), failed(nullptr) {}
    static voro_download* instance;

    // Takes the next job for a worker; 0 when there is none, and then the
    // worker is counted as ended.
    int next_job(download_job* job);

    // The jobs not yet taken, the worker threads alive, and the request to
    // end them. `jobs_mutex` is never held while another lock is taken.
    std::mutex jobs_mutex;
    std::condition_variable threads_done;
    std::deque<download_job> jobs;
    int threads_running = 0;
    std::atomic<int> stopping{0};
    friend class http_thread;
};

// The worker: runs queued jobs in order until none is left.
class http_thread {
public:
    int Entry();
    // Starts a detached worker; 0 when it could not be started.
    static int Run();
};

#endif
