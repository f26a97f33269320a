// The socket layer against a real loopback peer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "release.h"
#include "socket.h"
#include "test_support.h"

namespace {

// Polls until the predicate holds or the attempts run out.
template <typename F>
bool poll_until(int fd, F done, int attempts = 200) {
    for (int i = 0; i < attempts; i++) {
        if (poll_socket(fd))
            return false;
        if (done())
            return true;
        usleep(5000);
    }
    return done();
}

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_uuid = global_uuid;
        socket_clear_all_queues();
    }
    void TearDown() override {
        strcpy(global_uuid, saved_uuid.c_str());
        socket_clear_all_queues();
    }
    std::string saved_uuid;
};

TEST_F(SocketTest, GreetingLineWithAndWithoutIdentifier) {
    struct {
        const char* uuid;
        const char* greeting;
    } cases[] = {
        {"", "_tovic  " TOVIC_VERSION "-mac\n"},
        {"DFLT0123456789abcdef0123456789ab", "_tovic DFLT0123456789abcdef0123456789ab " TOVIC_VERSION "-mac\n"},
    };
    for (const auto& c : cases) {
        loopback_server server;
        strcpy(global_uuid, c.uuid);
        int fd = socket_open("127.0.0.1", server.port);
        ASSERT_GE(fd, 0);
        server.accept_client();
        ASSERT_TRUE(poll_until(fd, [] { return socket_write_offset == 0; }));
        EXPECT_EQ(server.received(), c.greeting);
        socket_close(fd);
    }
}

TEST_F(SocketTest, OpeningEmptiesCommandsQueuedWhileDisconnected) {
    loopback_server server;
    strcpy(global_uuid, "");
    socket_send_command(-1, "look");
    int fd = socket_open("127.0.0.1", server.port);
    ASSERT_GE(fd, 0);
    server.accept_client();
    ASSERT_TRUE(poll_until(fd, [] { return socket_write_offset == 0; }));
    EXPECT_EQ(server.received(), "_tovic  " TOVIC_VERSION "-mac\n");
    socket_close(fd);
}

TEST_F(SocketTest, FailedOpens) {
    loopback_server closed;
    closed.stop_listening();
    EXPECT_EQ(socket_open("127.0.0.1", closed.port), -1) << "connection refused";
    EXPECT_EQ(socket_open("nonexistent.invalid", 23), -1) << "host does not resolve";
    EXPECT_EQ(socket_open("", 23), -1);
    EXPECT_EQ(socket_open(nullptr, 23), -1);
}

TEST_F(SocketTest, ReceiveQueueAndDrain) {
    loopback_server server;
    int fd = socket_open("127.0.0.1", server.port);
    ASSERT_GE(fd, 0);
    server.accept_client();
    std::string sent(25000, 'x');
    for (size_t i = 0; i < sent.size(); i++)
        sent[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(write(server.peer, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));

    // One poll takes at most the free space of the queue; the rest waits in
    // the system until the queue has been drained.
    std::string received;
    char piece[SOCKET_QUEUE_SIZE];
    for (int i = 0; i < 400 && received.size() < sent.size(); i++) {
        ASSERT_EQ(poll_socket(fd), nullptr);
        EXPECT_LE(socket_read_offset, SOCKET_QUEUE_SIZE);
        int n;
        while ((n = socket_read_data(fd, piece, 4096)) > 0)
            received.append(piece, n);
        usleep(1000);
    }
    EXPECT_EQ(received, sent);
    socket_close(fd);
}

TEST_F(SocketTest, ServerCloseIsReportedOnce) {
    loopback_server server;
    int fd = socket_open("127.0.0.1", server.port);
    ASSERT_GE(fd, 0);
    server.accept_client();
    close(server.peer);
    server.peer = -1;
    const char* message = nullptr;
    for (int i = 0; i < 200 && !message; i++) {
        message = poll_socket(fd);
        usleep(2000);
    }
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "Connection closed by foreign host.");
    socket_close(fd);
}

TEST_F(SocketTest, SelectFailureIsReportedAsDisconnect) {
    // A descriptor that is no longer open makes select fail (EBADF): the
    // poll must report the lost connection instead of polling it forever.
    // The other end stays open, so the closed number lies inside the
    // process's descriptor table (select ignores numbers beyond it).
    int pair[2];
    ASSERT_EQ(pipe(pair), 0);
    close(pair[0]);
    const char* message = poll_socket(pair[0]);
    close(pair[1]);
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "Abnormal disconnect - network connection lost.");
}

TEST_F(SocketTest, SendQueueDropsWhatDoesNotFit) {
    std::string big(SOCKET_QUEUE_SIZE - 3, 'c');
    append_outgoing_string(big.c_str());
    socket_send_command(-1, "north");
    EXPECT_EQ(socket_write_offset, SOCKET_QUEUE_SIZE);
    EXPECT_EQ(std::string(socket_write_buffer + big.size(), 3), "nor");
}

TEST_F(SocketTest, ShortWriteKeepsTheUnwrittenRest) {
    // A peer that reads slowly while 50 KB of commands pass through the
    // 10000-byte queue: every byte must arrive, in order. A local stream
    // socket pair with small buffers makes the writes come up short.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));

    std::string expected, received;
    int next_command = 0;
    for (int round = 0; round < 100000; round++) {
        // Queue commands while there is room, as a player typing fast would.
        while (next_command < 4000 && socket_write_offset < SOCKET_QUEUE_SIZE - 20) {
            char line[32];
            snprintf(line, sizeof(line), "command %05d", next_command++);
            socket_send_command(pair[0], line);
            expected += line;
            expected += "\n";
        }
        ASSERT_EQ(poll_socket(pair[0]), nullptr);
        char buf[700];
        ssize_t n = recv(pair[1], buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0)
            received.append(buf, n);
        if (next_command == 4000 && socket_write_offset == 0 && received.size() == expected.size())
            break;
    }
    EXPECT_GE(expected.size(), 50000u);
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "bytes lost or reordered";
    close(pair[0]);
    close(pair[1]);
}

}  // namespace
