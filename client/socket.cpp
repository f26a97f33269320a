/*
 * Connects to the game server and moves bytes between the socket and two fixed queues. Opening
 * resolves the host, connects, empties both queues and queues the greeting as the first outgoing
 * line. After that, senders append to the write queue, a regular poll exchanges what the socket
 * can take or give at once, and readers remove bytes from the front of the read queue. The queues
 * and their offsets are globals, so they serve one connection at a time.
 */
#include "socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "settings.h"
#include "util.h"

const char* connect_address = settings::DEFAULT_GAME_HOST;
int connect_port = settings::DEFAULT_GAME_PORT;
int global_socket_fd = -1;

char socket_write_buffer[SOCKET_QUEUE_SIZE];
// Each offset counts the bytes waiting in its queue, which start at index 0.
int socket_write_offset = 0;
char socket_read_buffer[SOCKET_QUEUE_SIZE];
int socket_read_offset = 0;

namespace {

const char* const CLOSED_BY_HOST = "Connection closed by foreign host.";
const char* const CONNECTION_LOST = "Abnormal disconnect - network connection lost.";

// Resolves a dotted address, or the first IPv4 address of a host name.
int resolve_host(const char* host, in_addr* out) {
    if (!host || !*host)
        return 0;
    // A leading digit selects the numeric form: such text is parsed without a name lookup, and 0
    // comes back if it is malformed.
    if (host[0] >= '0' && host[0] <= '9')
        return inet_pton(AF_INET, host, out) == 1;
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result)
        return 0;
    *out = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
    freeaddrinfo(result);
    return 1;
}

void queue_greeting() {
    Buffer line;
    line.append(settings::GREETING_PREFIX);
    line.append(global_uuid);
    line.append(" ");
    line.append(settings::CLIENT_VERSION);
    line.append("\n");
    append_outgoing_string(line.c_str());
}

}  // namespace

void socket_startup() {}

// Returns the connected descriptor, or -1 with nothing left open. Storing the result in
// global_socket_fd is left to the caller.
int socket_open(const char* host, int port) {
    in_addr address;
    if (!resolve_host(host, &address))
        return -1;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        fprintf(stderr, "Unable to create socket to open connection: %s\n", strerror(errno));
        return -1;
    }
    sockaddr_in peer;
    memset(&peer, 0, sizeof(peer));
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr = address;
    if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) < 0) {
        fprintf(stderr, "Unable to connect: %s\n", strerror(errno));
        close(fd);
        return -1;
    }
    // Writing to a connection the peer has closed would otherwise end the process by signal;
    // ignored, it becomes an ordinary error.
    signal(SIGPIPE, SIG_IGN);
    // The queues are emptied before the greeting is queued; the other way round the greeting would
    // be wiped.
    socket_clear_all_queues();
    queue_greeting();
    return fd;
}

// Returns null while the connection lives, otherwise the message that explains its end. The
// descriptor is left open for the caller.
const char* poll_socket(int fd) {
    // FD_SET with a descriptor outside this range would write beyond the fd_set.
    if (fd < 0 || fd >= FD_SETSIZE)
        return CONNECTION_LOST;
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(fd, &readable);
    FD_SET(fd, &writable);
    FD_SET(fd, &failed);
    timeval no_wait = {0, 0};
    if (select(fd + 1, &readable, &writable, &failed, &no_wait) < 0) {
        // A signal is no reason to drop the game; the next tick polls again.
        if (errno == EINTR)
            return nullptr;
        // A descriptor select refuses never recovers: report it once as a
        // lost connection instead of polling it forever.
        fprintf(stderr, "Unable to poll the connection: %s\n", strerror(errno));
        return CONNECTION_LOST;
    }

    if (FD_ISSET(fd, &failed))
        return CONNECTION_LOST;
    // With a full queue the bytes wait in the kernel until socket_read_data makes room. Reading
    // then would ask for 0 bytes, and the result 0 would look like a closed connection.
    if (FD_ISSET(fd, &readable) && socket_read_offset < SOCKET_QUEUE_SIZE) {
        ssize_t n = read(fd, socket_read_buffer + socket_read_offset,
                         SOCKET_QUEUE_SIZE - socket_read_offset);
        if (n <= 0)
            return CLOSED_BY_HOST;
        socket_read_offset += static_cast<int>(n);
    }
    if (FD_ISSET(fd, &writable) && socket_write_offset > 0) {
        // The socket stays blocking; this one write must not wait for a
        // peer that reads slowly, so it takes what fits and returns.
        ssize_t n = send(fd, socket_write_buffer, socket_write_offset, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            n = 0;
        else if (n <= 0)
            return CLOSED_BY_HOST;
        // A short write keeps the unwritten rest queued for the next poll;
        // dropping it would lose the end of the player's commands.
        socket_write_offset -= static_cast<int>(n);
        memmove(socket_write_buffer, socket_write_buffer + n, socket_write_offset);
    }
    return nullptr;
}

int socket_read_data(int, char* dst, int max) {
    if (!dst || max <= 0 || socket_read_offset <= 0)
        return 0;
    int n = max < socket_read_offset ? max : socket_read_offset;
    memcpy(dst, socket_read_buffer, n);
    socket_read_offset -= n;
    // The rest moves to the front: with 300 bytes waiting and max 100, bytes 100 to 299 become 0
    // to 199.
    memmove(socket_read_buffer, socket_read_buffer + n, socket_read_offset);
    return n;
}

void append_outgoing_string(const char* text) {
    if (!text)
        return;
    size_t n = strlen(text);
    // With 9990 bytes waiting the room is 10, and a longer text is cut to its first 10 bytes.
    size_t room = SOCKET_QUEUE_SIZE - socket_write_offset;
    if (n > room)
        n = room;
    memcpy(socket_write_buffer + socket_write_offset, text, n);
    socket_write_offset += static_cast<int>(n);
}

int socket_send_command(int, const char* text) {
    append_outgoing_string(text);
    append_outgoing_string("\n");
    return 1;
}

void socket_clear_all_queues() {
    socket_write_offset = 0;
    socket_read_offset = 0;
}

int socket_close(int fd) {
    if (fd == -1)
        return 0;
    close(fd);
    return 1;
}
