// The "sound" payload as the decoder hands it over: whatever arrives, the
// name is one word within its cap, never one that climbs out of the sound
// folder.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "main.h"
#include "voro_soundpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string payload(reinterpret_cast<const char*>(data), size < size_t(TAG_DATA_MAX) ? size : size_t(TAG_DATA_MAX));
    static sound_request request;
    int ok = parse_sound_payload(payload.c_str(), &request);
    size_t length = strlen(request.name);
    FUZZ_CHECK(length <= size_t(SOUND_NAME_MAX));
    FUZZ_CHECK(request.preload == 0 || request.preload == 1);
    if (!ok)
        return 0;
    FUZZ_CHECK(length > 0);
    FUZZ_CHECK(!strstr(request.name, "../"));
    FUZZ_CHECK(!strpbrk(request.name, " \t\n"));
    return 0;
}
