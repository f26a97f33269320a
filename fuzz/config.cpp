// The configuration loader on any system file and character file: loading,
// a login, saving; and what was saved loads and saves again unchanged.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../tests/test_support.h"
#include "fuzz_support.h"
#include "settings.h"
#include "tvconfig.h"

namespace fs = std::filesystem;

namespace {

fs::path config_dir() { return fs::path(getenv("HOME")) / (settings::CONFIG_DIRECTORY + 1); }

void put(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Every file of the folder with its content.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(config_dir())) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        files[e.path().filename().string()] = s.str();
    }
    return files;
}

void load_and_save() {
    reset_preferences();
    load_system_config();
    TvConfig::UseConfig("Bob");
    save_system_config();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzz_start_preferences(), true);
    (void)started;
    std::error_code ec;
    fs::remove_all(config_dir(), ec);
    fs::create_directories(config_dir());
    // The system file up to the first NUL, Bob's file after it.
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\0');
    put(config_dir() / (settings::SYSTEM_CONFIG_FILE + 1), input.substr(0, cut));
    if (cut != std::string::npos)
        put(config_dir() / ("Bob" + std::string(settings::CHARACTER_FILE_SUFFIX)), input.substr(cut + 1));

    load_and_save();
    const auto first = snapshot();
    load_and_save();
    FUZZ_CHECK(snapshot() == first);
    reset_preferences();
    return 0;
}
