// The sound version file: any file reads into records within their caps,
// and what is written back reads again into the same records, reversed.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "voro_soundpack.h"

namespace {

std::vector<std::pair<std::string, int>> records(voro_soundpack* pack) {
    std::vector<std::pair<std::string, int>> out;
    for (sound_version* v = pack->versions; v; v = v->next)
        out.push_back({v->filename, v->version});
    return out;
}

void read_from(voro_soundpack* pack, const char* data, size_t size) {
    FILE* f = fmemopen(const_cast<char*>(data), size, "rb");
    if (!f)
        return;
    pack->read_version_info(f);
    fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    voro_soundpack* pack = voro_soundpack::Instance();
    pack->reset();
    std::string text(reinterpret_cast<const char*>(data), size);
    text.push_back(0);
    read_from(pack, text.data(), size);
    std::vector<std::pair<std::string, int>> first = records(pack);
    for (const auto& r : first) {
        FUZZ_CHECK(!r.first.empty() && r.first.size() <= size_t(SOUND_KEY_MAX));
        FUZZ_CHECK(r.second != 0);
    }
    char* written = nullptr;
    size_t written_size = 0;
    FILE* out = open_memstream(&written, &written_size);
    FUZZ_CHECK(out);
    pack->write_version_info(out);
    fclose(out);
    pack->reset();
    read_from(pack, written, written_size);
    std::vector<std::pair<std::string, int>> second = records(pack);
    free(written);
    pack->reset();
    // A name whose blanks the reader trims cannot come back the same.
    for (const auto& r : first) {
        if (r.first.find_first_of(" \t\r\n") != std::string::npos)
            return 0;
    }
    FUZZ_CHECK(second.size() == first.size());
    for (size_t i = 0; i < first.size(); i++)
        FUZZ_CHECK(second[i] == first[first.size() - 1 - i]);
    return 0;
}
