// A small HTTP server on 127.0.0.1 for the download tests: each path has a
// canned answer, also broken ones (cut, stalled, endless), and every
// request path is recorded.
#ifndef TOVIC_HTTP_TEST_SERVER_H
#define TOVIC_HTTP_TEST_SERVER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Answers HTTP requests on loopback from a table that the test fills with set(). The constructor
// opens the listening socket and starts one worker thread, which takes connections one at a time,
// reads the request head, records its path, sends the answer and closes the connection. The test
// thread and the worker share the answers and the recorded paths under one mutex, and an atomic
// flag tells the worker to end. A stalled or endless answer holds up later clients until it
// finishes.
class http_test_server {
public:
    enum mode {
        WHOLE,    // status, Content-Length and the body
        NO_LENGTH,  // the body, then the connection closes
        CUT,      // announces the body, sends half, closes
        STALL,    // announces the body, sends half, then nothing
        ENDLESS,  // no length, 50 MB of body
    };
    struct answer {
        int status;
        std::string body;
        mode how;
    };

    http_test_server() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the zeroed address is 0, so the kernel picks a free one; getsockname() below
        // reads it back.
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener, 16);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        host = "127.0.0.1:" + std::to_string(port);
        // Started last, since the worker uses the listener. Clients can connect as soon as the
        // constructor returns, because the socket is already listening.
        worker = std::thread([this] { serve(); });
    }
    ~http_test_server() {
        stopping = true;
        // Joined before the listener is closed, so the worker cannot poll a closed descriptor.
        worker.join();
        close(listener);
    }
    http_test_server(const http_test_server&) = delete;
    http_test_server& operator=(const http_test_server&) = delete;

    void set(const std::string& path, int status, const std::string& body, mode how = WHOLE) {
        std::lock_guard<std::mutex> lock(mutex);
        answers[path] = answer{status, body, how};
    }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return paths;
    }
    int request_count(const std::string& path) {
        int n = 0;
        // requests() takes the lock and returns a copy; locking here as well would deadlock, as
        // std::mutex is not recursive.
        for (const std::string& p : requests())
            n += p == path;
        return n;
    }

    int port = 0;
    std::string host;

private:
    void serve() {
        while (!stopping) {
            pollfd p = {listener, POLLIN, 0};
            // The short timeout lets the loop notice stopping within about 20 ms when no client
            // comes.
            if (poll(&p, 1, 20) <= 0)
                continue;
            int peer = accept(listener, nullptr, nullptr);
            if (peer < 0)
                continue;
            timeval limit = {2, 0};  // a client that stops reading cannot hold the server
            setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            handle(peer);
            close(peer);
        }
    }

    // Waits up to ms for the peer to send or close; false when stopping.
    bool wait_readable(int peer, int ms) {
        for (int waited = 0; waited < ms && !stopping; waited += 20) {
            pollfd p = {peer, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void handle(int peer) {
        std::string request;
        char buf[4096];
        // The head may arrive in pieces, so reading goes on to the blank line or 64 KB. A client
        // that closes or stays silent for about 2 s before that gets no answer and is not
        // recorded.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            if (!wait_readable(peer, 2000))
                return;
            ssize_t n = recv(peer, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, size_t(n));
        }
        // The path lies between the first two spaces: in "GET /a.ogg HTTP/1.0" they are at 3 and
        // 10, giving 6 characters from 4. Any query string stays part of it.
        size_t start = request.find(' ');
        size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        std::string path = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
        answer a{404, "<html>not found</html>", WHOLE};
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before anything is sent, so a client that has its answer also finds its
            // path in requests().
            paths.push_back(path);
            auto found = answers.find(path);
            if (found != answers.end())
                a = found->second;
        }
        std::string head = "HTTP/1.0 " + std::to_string(a.status) + " Canned\r\nContent-Type: audio/ogg\r\n";
        // Without a length, only the closing of the connection marks the end of the body.
        if (a.how != NO_LENGTH && a.how != ENDLESS)
            head += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        head += "\r\n";
        if (!send_all(peer, head))
            return;
        switch (a.how) {
        case WHOLE:
        case NO_LENGTH:
            send_all(peer, a.body);
            break;
        case CUT:
            // A 5-byte body is announced as 5 but only 2 bytes are sent.
            send_all(peer, a.body.substr(0, a.body.size() / 2));
            break;
        case STALL:
            send_all(peer, a.body.substr(0, a.body.size() / 2));
            // Until the client gives up (closes) or the server stops.
            while (wait_readable(peer, 100000) && recv(peer, buf, sizeof buf, 0) > 0) {
            }
            break;
        case ENDLESS: {
            std::string block(65536, 'x');
            // 800 blocks of 64 KB make the 50 MB; a client that closes early ends the loop through
            // a failed send.
            for (int i = 0; i < 50 * 16 && !stopping; i++) {
                if (!send_all(peer, block))
                    break;
            }
            break;
        }
        }
    }

    bool send_all(int peer, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error instead of a SIGPIPE that would end the test process.
            ssize_t n = send(peer, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    int listener = -1;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::map<std::string, answer> answers;
    std::vector<std::string> paths;
    std::thread worker;
};

#endif
