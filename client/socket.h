// The game connection: opening, the fixed send and receive queues and the
// zero-timeout poll that moves bytes between them and the socket.
#ifndef TOVIC_SOCKET_H
#define TOVIC_SOCKET_H

const int SOCKET_QUEUE_SIZE = 10000;

// Host and default port of the game server (settings; the system
// configuration file may replace them at start-up).
extern const char* connect_address;
extern int connect_port;
// The open connection's descriptor, -1 while there is none.
extern int global_socket_fd;

extern char socket_write_buffer[SOCKET_QUEUE_SIZE];
extern int socket_write_offset;
extern char socket_read_buffer[SOCKET_QUEUE_SIZE];
extern int socket_read_offset;

// The client identifier sent in the greeting line (32 characters or empty).
extern char global_uuid[33];

void socket_startup();
int socket_open(const char* host, int port);
const char* poll_socket(int fd);
int socket_read_data(int fd, char* dst, int max);
void append_outgoing_string(const char* text);
int socket_send_command(int fd, const char* text);
void socket_clear_all_queues();
int socket_close(int fd);

#endif
