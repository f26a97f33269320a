// Whatever a web server answers: the body is stored only for a 2xx status
// line, never beyond the cap, and the reading ends.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "fuzz_support.h"
#include "voro_download.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int pair[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0);
    int body = memfd_create("body", MFD_CLOEXEC);
    FUZZ_CHECK(body >= 0);
    // The whole answer fits the socket's buffer; then the server closes.
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = write(pair[0], data + sent, size - sent);
        FUZZ_CHECK(n > 0);
        sent += size_t(n);
    }
    shutdown(pair[0], SHUT_WR);
    int ok = voro_download::store_response(pair[1], body);
    struct stat st;
    FUZZ_CHECK(fstat(body, &st) == 0);
    FUZZ_CHECK(st.st_size <= DOWNLOAD_BODY_MAX);
    if (ok) {
        FUZZ_CHECK(size >= 10 && memcmp(data, "HTTP/", 5) == 0);
        const char* space = static_cast<const char*>(memchr(data, ' ', size));
        FUZZ_CHECK(space && space[1] == '2');
    }
    close(body);
    close(pair[0]);
    close(pair[1]);
    return 0;
}
