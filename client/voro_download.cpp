/*
 * Fetches files over plain HTTP into a local directory on a background thread. A request is
 * entered in the queued list, which refuses duplicates, and then pushed as a job; a detached
 * worker takes jobs until none is left. For each job it checks the key, creates the folders,
 * connects, sends a GET and stores the body in a partial file that is renamed over the target when
 * complete. The outcome takes the key off the queued list, records a failure if there was one, and
 * runs the callback. `mutex` guards the two lists and `jobs_mutex` the jobs and the worker count,
 * while network waits poll the shutdown flag in short slices.
 */
#include "voro_download.h"

#include <fcntl.h>
#include <pthread.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "tvconfig.h"
#include "util.h"

namespace {

const int HTTP_DEFAULT_PORT = 80;
const int HOST_NAME_MAX_LENGTH = 255;
// Every wait is cut into slices this long, so a shutdown is seen promptly.
const int WAIT_SLICE_MS = 50;
// The partial file sits beside its target, so the final rename stays within one folder and can
// replace the old file in a single step.
const char* const PARTIAL_SUFFIX = ".part";

int stop_requested() { return voro_download::Instance()->shutdown_requested(); }

// Sleeps up to ms; 0 when a shutdown cut it short.
int interruptible_sleep(int ms) {
    // Counts slices rather than reading a clock, so a wait is rounded up to whole slices: 120 ms
    // becomes three sleeps of 50 ms.
    for (int waited = 0; waited < ms; waited += WAIT_SLICE_MS) {
        if (stop_requested())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(WAIT_SLICE_MS));
    }
    return !stop_requested();
}

// Waits up to timeout_ms for the socket to become ready for `events`; 0 on
// a timeout or a shutdown.
int wait_for(int fd, short events, int timeout_ms) {
    // An interrupted poll still uses up a slice, so signals can shorten the total wait. A timeout
    // of 0 returns 0 without polling at all.
    for (int waited = 0; waited < timeout_ms; waited += WAIT_SLICE_MS) {
        if (stop_requested())
            return 0;
        pollfd p = {fd, events, 0};
        int r = poll(&p, 1, WAIT_SLICE_MS);
        // poll also reports errors and hang-ups here, whatever `events` asked for; the caller
        // learns which it was from its next send, recv or getsockopt.
        if (r > 0)
            return 1;
        if (r < 0 && errno != EINTR)
            return 0;
    }
    return 0;
}

// "name" or "name:port".
int split_host(const char* web_host, char* name, int* port) {
    *port = HTTP_DEFAULT_PORT;
    // Splits at the last colon: "name:8080" gives a length of 4 and port 8080. The length check
    // leaves room for the terminating null in a buffer of HOST_NAME_MAX_LENGTH + 1.
    const char* colon = strrchr(web_host, ':');
    size_t length = colon ? size_t(colon - web_host) : strlen(web_host);
    if (length == 0 || length > size_t(HOST_NAME_MAX_LENGTH))
        return 0;
    memcpy(name, web_host, length);
    name[length] = 0;
    if (!colon)
        return 1;
    long value = 0;
    const char* digits = colon + 1;
    for (const char* p = digits; *p; p++) {
        // A sixth digit is refused, so value stays at 99999 or less before the range check.
        if (*p < '0' || *p > '9' || p - digits >= 5)
            return 0;
        value = value * 10 + (*p - '0');
    }
    // Also catches "name:" with nothing after the colon, where value is still 0.
    if (value < 1 || value > 65535)
        return 0;
    *port = int(value);
    return 1;
}

// A non-blocking connection to the web site; -1 when it cannot be made
// within the connect timeout.
int connect_to(const char* name, int port) {
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    char service[8];
    snprintf(service, sizeof service, "%d", port);
    addrinfo* found = nullptr;
    if (getaddrinfo(name, service, &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Tries the addresses in the order the resolver gave them and stops at the first that
    // connects. The connect timeout applies to each address separately, not to the whole loop.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int error = 0;
        socklen_t length = sizeof error;
        bool connected = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        // A non-blocking connect normally reports EINPROGRESS. The socket turns writable on
        // failure as well as on success, so SO_ERROR has to be read to tell the two apart.
        if (!connected && errno == EINPROGRESS && wait_for(fd, POLLOUT, voro_download::connect_timeout_ms))
            connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        if (!connected) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

int send_all(int fd, const char* data, size_t length) {
    while (length > 0) {
        // The stall timeout starts again for each piece sent, so it limits a pause in progress and
        // not the length of the whole transfer.
        if (!wait_for(fd, POLLOUT, voro_download::stall_timeout_ms))
            return 0;
        // Without MSG_NOSIGNAL, a connection closed by the other side would raise SIGPIPE, which
        // ends the process by default; with it, send just returns an error.
        ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return 0;
        data += n;
        length -= size_t(n);
    }
    return 1;
}

// Bytes of the response, or 0 at its end and -1 on an error, a stall or a
// shutdown.
ssize_t receive(int fd, char* buffer, size_t size) {
    // Loops because a socket reported as ready can still have nothing to read; such a wake-up
    // starts a new wait with the full stall timeout.
    for (;;) {
        if (!wait_for(fd, POLLIN, voro_download::stall_timeout_ms))
            return -1;
        ssize_t n = recv(fd, buffer, size, 0);
        if (n >= 0)
            return n;
        if (errno != EAGAIN && errno != EINTR)
            return -1;
    }
}

// The request line's path: "/" + key, with every byte outside the plain
// path characters percent-encoded.
void request_path(Buffer& out, const char* key) {
    static const char HEX[] = "0123456789ABCDEF";
    out.append('/');
    // Reads the key as unsigned bytes so that values above 127 give valid indexes into HEX: byte
    // 0xE9 becomes "%E9", and a space becomes "%20". The '/' stays as it is, which keeps the
    // folder structure of the key.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p; p++) {
        unsigned char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '.' || c == '-' || c == '_' || c == '~';
        if (plain) {
            out.append(char(c));
        } else {
            out.append('%');
            out.append(HEX[c >> 4]);
            out.append(HEX[c & 15]);
        }
    }
}

// What the head of a response says about its body.
struct response_head {
    int status = 0;
    long content_length = -1;  // -1: until the connection closes
};

int parse_head(const char* head, response_head* out) {
    if (strncmp(head, "HTTP/", 5) != 0)
        return 0;
    const char* space = strchr(head, ' ');
    // The digits are tested from left to right and the test stops at the first mismatch, so a head
    // that ends early is not read past its null. "HTTP/1.0 200 OK" yields 2 * 100 + 0 * 10 + 0 =
    // 200.
    if (!space || !(space[1] >= '1' && space[1] <= '5') || !(space[2] >= '0' && space[2] <= '9') ||
        !(space[3] >= '0' && space[3] <= '9'))
        return 0;
    out->status = (space[1] - '0') * 100 + (space[2] - '0') * 10 + (space[3] - '0');
    // Starts at the first newline, which skips the status line, and then looks at the start of
    // each following line. If Content-Length is repeated, the last one counts.
    for (const char* line = strchr(head, '\n'); line; line = strchr(line, '\n')) {
        line++;
        // The request asks for HTTP/1.0; a chunked body would be stored
        // with its framing.
        if (strncasecmp(line, "Transfer-Encoding:", 18) == 0)
            return 0;
        if (strncasecmp(line, "Content-Length:", 15) != 0)
            continue;
        const char* p = line + 15;
        while (*p == ' ' || *p == '\t')
            p++;
        long value = 0;
        if (*p < '0' || *p > '9')
            return 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            value = value * 10 + (*p - '0');
            // Pins an oversized value at one above the limit, so a long run of digits cannot
            // overflow; store_response then refuses it.
            if (value > DOWNLOAD_BODY_MAX)
                value = DOWNLOAD_BODY_MAX + 1;
        }
        out->content_length = value;
    }
    return 1;
}

// The end of the head (after its blank line) within length bytes, or -1.
long head_end(const char* data, long length) {
    // Accepts blank lines made of bare newlines as well as CR LF pairs. The caller passes
    // everything received so far each time, so a blank line split between two reads is still
    // found.
    for (long i = 0; i + 1 < length; i++) {
        if (data[i] == '\n' && data[i + 1] == '\n')
            return i + 2;
        if (i + 3 < length && data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n')
            return i + 4;
    }
    return -1;
}

int write_all(int fd, const char* data, long length) {
    // write may take fewer bytes than asked, so the rest is offered again. A result of 0 counts as
    // a failure, which prevents an endless loop.
    while (length > 0) {
        ssize_t n = write(fd, data, size_t(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        data += n;
        length -= n;
    }
    return 1;
}

}  // namespace

int voro_download::store_response(int sock, int file) {
    static_assert(HTTP_HEADER_MAX >= 1024, "room for a status line and headers");
    char buffer[HTTP_HEADER_MAX + 1];
    long have = 0;
    long body_start = -1;
    while (body_start < 0) {
        // A head that has not ended within HTTP_HEADER_MAX bytes is refused.
        if (have >= HTTP_HEADER_MAX)
            return 0;
        ssize_t n = receive(sock, buffer + have, size_t(HTTP_HEADER_MAX - have));
        if (n <= 0)
            return 0;
        have += n;
        body_start = head_end(buffer, have);
    }
    // Turns the last newline of the blank line into the null that parse_head needs. The body
    // begins one byte later and is not touched: with body_start 100, byte 99 is overwritten.
    buffer[body_start - 1] = 0;
    response_head head;
    // Redirects fail here too; they are not followed.
    if (!parse_head(buffer, &head) || head.status < 200 || head.status > 299)
        return 0;
    if (head.content_length > DOWNLOAD_BODY_MAX)
        return 0;
    // The read that completed the head may have brought the first body bytes along, so these are
    // written before the buffer is reused.
    long body = have - body_start;
    if (body > DOWNLOAD_BODY_MAX || !write_all(file, buffer + body_start, body))
        return 0;
    for (;;) {
        // Checked before reading again, so a complete body does not wait for the site to close the
        // connection. With a stated length of 10, exactly 10 bytes succeed and 12 fail; a length
        // of 0 succeeds at once with an empty file.
        if (head.content_length >= 0 && body >= head.content_length)
            return body == head.content_length;
        ssize_t n = receive(sock, buffer, HTTP_HEADER_MAX);
        if (n < 0)
            return 0;
        if (n == 0)
            return head.content_length < 0;  // closed early: a cut transfer
        body += n;
        // The limit is tested before the write, so the file never grows beyond DOWNLOAD_BODY_MAX
        // even when no length was stated.
        if (body > DOWNLOAD_BODY_MAX || !write_all(file, buffer, n))
            return 0;
    }
}

namespace {

// A key names a file below the directory: no empty, "." or ".." part. A
// leading, doubled or trailing '/' makes an empty part, so an absolute path
// and a folder's name are refused too.
int safe_key(const char* key) {
    // Checks the key part by part: "soundpack/a.ogg" passes, "a/../b" fails at its second part,
    // and "a..b" passes because the dots are not a whole part.
    const char* part = key;
    for (;;) {
        const char* end = strchr(part, '/');
        size_t length = end ? size_t(end - part) : strlen(part);
        if (length == 0 || (length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.'))
            return 0;
        if (!end)
            return 1;
        part = end + 1;
    }
}

// Makes a rename in the path's folder durable; the file itself was synced.
void sync_folder_of(const char* path) {
    // Does its best and reports nothing: the new file is already in place by now, so a failure
    // here does not make the download fail.
    const char* slash = strrchr(path, '/');
    if (!slash || slash == path)
        return;
    std::string folder(path, size_t(slash - path));
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// One transfer: 1 when the file was replaced by the complete body.
int transfer(const char* key, const char* host, const char* local) {
    char name[HOST_NAME_MAX_LENGTH + 1];
    int port;
    // A malformed host fails at once, before the loop below that keeps retrying a site it cannot
    // reach.
    if (!split_host(host, name, &port))
        return 0;
    int sock;
    // An unreachable site is retried without limit, until a shutdown.
    while ((sock = connect_to(name, port)) < 0) {
        if (!interruptible_sleep(voro_download::retry_interval_ms))
            return 0;
    }
    Buffer request;
    request.append("GET ");
    request_path(request, key);
    request.append(" HTTP/1.0\r\nHost: ");
    request.append(host);
    request.append("\r\nConnection: close\r\n\r\n");
    Buffer partial;
    partial.append(local);
    partial.append(PARTIAL_SUFFIX);
    // The length checks catch text that did not fit into a Buffer. A shortened path would name a
    // different file, so nothing is sent unless both strings are whole.
    int ok = request.length() < Buffer::CAPACITY - 1 &&
             size_t(partial.length()) == strlen(local) + strlen(PARTIAL_SUFFIX) &&
             send_all(sock, request.c_str(), size_t(request.length()));
    int file = -1;
    if (ok) {
        // Whatever an earlier run left under the name goes: opening a FIFO
        // there would block beyond the reach of a shutdown.
        unlink(partial.c_str());
        // O_EXCL makes the open fail if something has taken the name again since the unlink, so
        // the body goes into a newly created file and not through a link.
        file = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    ok = file >= 0 && voro_download::store_response(sock, file);
    close(sock);
    // On the disk before it takes the old file's name: otherwise a crash
    // soon after could leave an empty sound file in its place.
    ok = ok && fsync(file) == 0;
    // close stands on the left of && so that it runs even after a failure, and an error it reports
    // also keeps the old file in place.
    if (file >= 0)
        ok = close(file) == 0 && ok;
    // The old file is replaced only by a complete body.
    if (ok && rename(partial.c_str(), local) == 0) {
        sync_folder_of(local);
        return 1;
    }
    // Reached after a failed transfer or a failed rename; the partial file is removed only if this
    // call created it.
    if (file >= 0)
        unlink(partial.c_str());
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The downloader

voro_download* voro_download::instance = nullptr;
int voro_download::retry_interval_ms = 5000;
int voro_download::connect_timeout_ms = 10000;
int voro_download::stall_timeout_ms = 30000;

// call_once lets the first calls come from several threads at once. The object is not deleted
// here, so a detached worker can use it until the process ends.
voro_download* voro_download::Instance() {
    static std::once_flag once;
    std::call_once(once, [] { instance = new voro_download; });
    return instance;
}

int voro_download::shutdown_requested() { return Instance()->stopping.load(); }

// A job pushed just before the empty check is taken by this worker; one pushed just after it finds
// threads_running already lowered, so download starts a new worker.
int voro_download::next_job(download_job* job) {
    std::lock_guard<std::mutex> lock(jobs_mutex);
    if (jobs.empty()) {
        // Under the same lock as the queueing, so no job is left unserved.
        threads_running--;
        threads_done.notify_all();
        return 0;
    }
    *job = std::move(jobs.front());
    jobs.pop_front();
    return 1;
}

// The node is built before the lock is taken, and compared by its own copy of the key, the form
// the lists hold. Check and insertion share one lock, so two callers cannot both queue the same
// key. A refused request never has its callback run.
int voro_download::try_queue_download(const char* key, callback_function callback, void* user_data) {
    voro_download* self = Instance();
    node* n = new node();
    safe_strcpy(n->key, key, sizeof n->key);
    n->callback = callback;
    n->user_data = user_data;
    std::lock_guard<std::mutex> lock(self->mutex);
    for (node* list : {self->failed, self->queued}) {
        for (; list; list = list->next) {
            if (strcmp(list->key, n->key) == 0) {
                delete n;
                return 0;
            }
        }
    }
    n->next = self->queued;
    self->queued = n;
    return 1;
}

int voro_download::download(const char* key, callback_function callback, void* user_data) {
    voro_download* self = Instance();
    // The list entry has to exist before the job is pushed, because a worker could finish the job
    // at once and would then find no callback to run.
    if (!key || self->stopping || !try_queue_download(key, callback, user_data))
        return 0;
    download_job job;
    safe_strcpy(job.key, key, sizeof job.key);
    job.host = web_host ? web_host : "";
    // An empty directory stands for none: Entry passes it on as null, and load_from_http makes the
    // job fail.
    job.directory = global_config_directory_path ? global_config_directory_path : "";
    std::deque<download_job> orphans;
    {
        std::lock_guard<std::mutex> lock(self->jobs_mutex);
        self->jobs.push_back(std::move(job));
        if (self->threads_running >= DOWNLOAD_THREADS_MAX)
            return 1;
        // Counted before the thread starts and with the lock still held; the new worker blocks in
        // next_job until this block ends, so it cannot lower the count too early.
        self->threads_running++;
        if (http_thread::Run())
            return 1;
        // No worker will come for the queue: it fails.
        self->threads_running--;
        orphans.swap(self->jobs);
        self->threads_done.notify_all();
    }
    // Done after jobs_mutex is released, because this takes `mutex` and runs callbacks. In this
    // case the callback runs with result 1 on the caller's thread, before download returns 0.
    for (const download_job& orphan : orphans)
        move_to_failed_list(orphan.key);
    return 0;
}

// A key counts as queued from the request until its transfer has ended, so this is also 1 while
// the file is being fetched. Keys are compared over their first DOWNLOAD_KEY_MAX characters.
int voro_download::is_queued(const char* key) {
    voro_download* self = Instance();
    std::lock_guard<std::mutex> lock(self->mutex);
    for (node* n = self->queued; n; n = n->next) {
        if (strncmp(n->key, key, DOWNLOAD_KEY_MAX) == 0)
            return 1;
    }
    return 0;
}

// A failed key stays on this list, and is refused by try_queue_download, until forget_failures
// empties it.
int voro_download::has_failed(const char* key) {
    voro_download* self = Instance();
    std::lock_guard<std::mutex> lock(self->mutex);
    for (node* n = self->failed; n; n = n->next) {
        if (strncmp(n->key, key, DOWNLOAD_KEY_MAX) == 0)
            return 1;
    }
    return 0;
}

// Both outcomes end in one of the two list functions, which take the key off the queued list and
// run its callback. That happens after http_mutex is released.
void voro_download::load_from_http(const char* key, const char* host, const char* directory) {
    voro_download* self = Instance();
    Buffer local;
    int ok = directory != nullptr && safe_key(key);
    if (ok) {
        local.append(directory);
        local.append('/');
        local.append(key);
        // Confirms that the whole path fitted: "cfg" and "soundpack/a.ogg" must give 3 + 1 + 15 =
        // 19 characters. Folders are created only after this check.
        ok = size_t(local.length()) == strlen(directory) + 1 + strlen(key) && create_dirs(local.c_str());
    }
    if (ok) {
        std::lock_guard<std::mutex> transfer_lock(self->http_mutex);
        ok = transfer(key, host ? host : "", local.c_str());
    }
    if (ok)
        remove_from_queued_list(key);
    else
        move_to_failed_list(key);
}

int voro_download::create_dirs(const char* path) {
    Buffer copy;
    for (int i = 0; path[i]; i++) {
        // At a '/', copy holds the path up to but not including it: "ab/cd/f" creates "ab" and
        // then "ab/cd". Requiring i >= 2 keeps the look back at path[i - 2] inside the string.
        if (path[i] == '/' && i >= 2) {
            if (path[i - 1] == '.' && path[i - 2] == '.')
                return 0;
            // The result is ignored because the folder usually exists already; one that is really
            // missing shows up when transfer cannot open its partial file.
            mkdir(copy.c_str(), 0755);
        }
        copy.append(path[i]);
    }
    return 1;
}

// The caller must hold `mutex` and owns the returned node. Walking by the address of each link
// lets the first node be unlinked in the same way as a later one.
voro_download::node* voro_download::remove_from_queued_list_unlocked(const char* key) {
    voro_download* self = Instance();
    for (node** link = &self->queued; *link; link = &(*link)->next) {
        node* n = *link;
        if (strncmp(n->key, key, DOWNLOAD_KEY_MAX) == 0) {
            *link = n->next;
            n->next = nullptr;
            return n;
        }
    }
    return nullptr;
}

// The callback runs after the lock is released, so it may call download or is_queued without
// deadlocking on `mutex`. The node is deleted once the callback returns.
void voro_download::remove_from_queued_list(const char* key) {
    node* n;
    {
        std::lock_guard<std::mutex> lock(Instance()->mutex);
        n = remove_from_queued_list_unlocked(key);
    }
    if (!n)
        return;
    if (n->callback)
        n->callback(n->user_data, 0);
    delete n;
}

void voro_download::move_to_failed_list(const char* key) {
    voro_download* self = Instance();
    node* n;
    {
        std::lock_guard<std::mutex> lock(self->mutex);
        n = remove_from_queued_list_unlocked(key);
        // Added under the same lock as the removal, so no other thread sees the key on neither
        // list, and has_failed already returns 1 inside the callback.
        node* f = new node();
        safe_strcpy(f->key, key, sizeof f->key);
        f->next = self->failed;
        self->failed = f;
    }
    if (!n)
        return;
    if (n->callback)
        n->callback(n->user_data, 1);
    delete n;
}

// A count of 0 also means that no job is waiting: a worker is counted out when the queue is empty,
// and a failed start empties it. Returns 0 if the timeout passes first.
int voro_download::wait_idle(int timeout_ms) {
    voro_download* self = Instance();
    std::unique_lock<std::mutex> lock(self->jobs_mutex);
    return self->threads_done.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                       [self] { return self->threads_running == 0; });
}

// If the wait times out, the flag stays set: downloads remain refused, the worker still gives up
// at its next check, and a later call can finish the shutdown.
int voro_download::shutdown(int timeout_ms) {
    voro_download* self = Instance();
    self->stopping = 1;
    int idle = wait_idle(timeout_ms);
    // Nothing left that could see the flag: later downloads may run again.
    if (idle)
        self->stopping = 0;
    return idle;
}

void voro_download::forget_failures() {
    voro_download* self = Instance();
    std::lock_guard<std::mutex> lock(self->mutex);
    while (node* n = self->failed) {
        self->failed = n->next;
        delete n;
    }
}

// ---------------------------------------------------------------------------
// The worker thread

int http_thread::Entry() {
    voro_download* self = voro_download::Instance();
    download_job job;
    // When next_job returns 0 this thread is already counted as ended and wait_idle may have
    // returned, so work placed after the loop would not be covered by shutdown.
    while (self->next_job(&job)) {
        // After a shutdown request the rest of the queue fails untried.
        if (voro_download::shutdown_requested())
            voro_download::move_to_failed_list(job.key);
        else
            voro_download::load_from_http(job.key, job.host.c_str(),
                                          job.directory.empty() ? nullptr : job.directory.c_str());
    }
    return 0;
}

namespace {

void* run_http_thread(void*) {
    http_thread worker;
    worker.Entry();
    return nullptr;
}

}  // namespace

// The worker is detached because nobody joins it; its end is tracked through threads_running. Only
// the creation is reported here, so the caller has to undo its count on 0.
int http_thread::Run() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return 0;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    int started = pthread_create(&id, &attributes, run_http_thread, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}
