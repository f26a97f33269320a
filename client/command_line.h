// The command line: the client reads nothing from it but --help and
// --version, and refuses everything else before any window opens.
#ifndef TOVIC_COMMAND_LINE_H
#define TOVIC_COMMAND_LINE_H

#include <cstdio>

// Exit status when a command-line argument ends the program (after the
// usage or the version was printed), or -1 to start the client.
const int START_CLIENT = -1;
const int EXIT_BAD_ARGUMENT = 2;

// Answers --help (usage on `out`, 0), --version (name and release on
// `out`, 0) and anything else (usage on `err`, EXIT_BAD_ARGUMENT); with
// no argument, START_CLIENT.
int answer_command_line(int argc, const char* const* argv, FILE* out, FILE* err);

#endif
