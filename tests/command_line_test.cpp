// The client reads only --help and --version from its command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "release.h"

namespace {

// What one call gave back. The two streams are kept apart so that a test notices text on the wrong
// one.
struct answer {
    int status;
    std::string out, err;
};

answer run(std::vector<const char*> args) {
    // The program name goes in as args[0], so the tests list only what a user would type after it.
    args.insert(args.begin(), "tovic");
    char *out_text = nullptr, *err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out = open_memstream(&out_text, &out_size);
    FILE* err = open_memstream(&err_text, &err_size);
    answer a;
    a.status = answer_command_line(int(args.size()), args.data(), out, err);
    // Closing comes before reading: open_memstream sets the text pointer and size only on a flush
    // or close. The buffers are then the caller's to free.
    fclose(out);
    fclose(err);
    a.out.assign(out_text, out_size);
    a.err.assign(err_text, err_size);
    free(out_text);
    free(err_text);
    return a;
}

const char* const USAGE_START = "Usage: tovic [--help | --version]\n";

}  // namespace

TEST(CommandLine, NoArgumentStartsTheClient) {
    answer a = run({});
    EXPECT_EQ(a.status, START_CLIENT);
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, "");
}

TEST(CommandLine, VersionPrintsNameAndRelease) {
    answer a = run({"--version"});
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, std::string("tovic ") + TOVIC_VERSION + "\n");
    EXPECT_EQ(a.err, "");
}

TEST(CommandLine, HelpSaysWhatItIsAndWhereSettingsLive) {
    answer a = run({"--help"});
    EXPECT_EQ(a.status, 0);
    // rfind with start 0 can match only at position 0, so this asks whether the text begins with
    // the usage line.
    EXPECT_EQ(a.out.rfind(USAGE_START, 0), 0u) << a.out;
    EXPECT_NE(a.out.find("client for Morvane"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("~/.config/morvane (morvane.cfg"), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("no other options"), std::string::npos) << a.out;
    EXPECT_EQ(a.err, "");
}

TEST(CommandLine, AnythingElseIsRefusedWithTheUsageOnStandardError) {
    struct {
        std::vector<const char*> args;
        // The argument the message must quote, the first one that does not fit. A valid option
        // does not excuse a second: --help --version names --version, while extra --help names
        // extra.
        const char* named;
    } rows[] = {
        {{"-h"}, "-h"},
        {{"-v"}, "-v"},
        {{"--Help"}, "--Help"},
        {{"--version=1"}, "--version=1"},
        {{"--display=:1"}, "--display=:1"},
        {{"file.txt"}, "file.txt"},
        {{""}, ""},
        {{"--help", "--version"}, "--version"},
        {{"--version", "extra"}, "extra"},
        {{"extra", "--help"}, "extra"},
    };
    for (const auto& row : rows) {
        answer a = run(row.args);
        EXPECT_EQ(a.status, EXIT_BAD_ARGUMENT) << row.named;
        EXPECT_EQ(a.out, "") << row.named;
        const std::string first = std::string("tovic: unexpected argument '") + row.named + "'\n\n";
        EXPECT_EQ(a.err.rfind(first, 0), 0u) << a.err;
        EXPECT_NE(a.err.find(USAGE_START), std::string::npos) << a.err;
    }
}
