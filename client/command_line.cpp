/*
 * Decides from the argument count and exact string matches whether the client starts or the
 * program ends with a status. An option counts only when it stands alone; other arguments fall
 * through to the error exit, which reuses the help text on the error stream. The caller does the
 * exiting.
 */
#include "command_line.h"

#include <cstring>

#include "release.h"
#include "settings.h"

namespace {

void print_usage(FILE* to) {
    // The + 1 drops the first character of the settings file's name.
    fprintf(to,
            "Usage: tovic [--help | --version]\n"
            "\n"
            "Tovic is the desktop client for Morvane, the online text role-playing game.\n"
            "It takes no other options: start it without any, and choose everything else\n"
            "in its windows. Your settings are kept in ~%s (%s,\n"
            "and one file per character).\n"
            "\n"
            "  --help     show this text and exit\n"
            "  --version  show the client's version and exit\n",
            settings::CONFIG_DIRECTORY, settings::SYSTEM_CONFIG_FILE + 1);
}

bool is_option(const char* argument) {
    return strcmp(argument, "--help") == 0 || strcmp(argument, "--version") == 0;
}

}  // namespace

int answer_command_line(int argc, const char* const* argv, FILE* out, FILE* err) {
    if (argc <= 1)
        return START_CLIENT;
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        fprintf(out, "tovic %s\n", TOVIC_VERSION);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        print_usage(out);
        return 0;
    }
    // The first argument that is not a lone option.
    const char* unexpected = argc > 2 && is_option(argv[1]) ? argv[2] : argv[1];
    // Both "--help foo" and "foo --help" report foo, while "--help --version" reports --version.
    fprintf(err, "tovic: unexpected argument '%s'\n\n", unexpected);
    print_usage(err);
    return EXIT_BAD_ARGUMENT;
}
