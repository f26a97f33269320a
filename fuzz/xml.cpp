// The XML reader walking any file the way the configuration loader does
// (descending, reading numbers and texts, skipping), and the writer's
// escaping read back unchanged.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "voro_xml.h"

namespace {

const int MAX_DEPTH = 8;

// Which of the reader's calls takes an element comes from its name, so the
// same file is always read the same way and every call gets exercised.
void walk(voro_xml_reader& reader, int depth) {
    char tag[100];
    while (reader.read_tag(tag, sizeof tag)) {
        FUZZ_CHECK(strlen(tag) < sizeof tag);
        unsigned kind = unsigned(tag[0]) + unsigned(strlen(tag));
        if (depth < MAX_DEPTH && kind % 4 == 0) {
            walk(reader, depth + 1);
        } else if (kind % 4 == 1) {
            int value = 7;
            reader.read_data(&value);
        } else if (kind % 4 == 2) {
            char text[64];
            reader.read_data(text, int(1 + kind % sizeof text));
            FUZZ_CHECK(strlen(text) < sizeof text);
        } else {
            reader.skip_data();
        }
    }
}

void read_back_escaped(const std::string& text) {
    char file_buffer[65536];
    FILE* f = fmemopen(file_buffer, sizeof file_buffer, "w+b");
    if (!f)
        return;
    {
        voro_xml_writer writer(f);
        writer.start_tag("t", 0);
        writer.write_string(text.c_str());
        writer.end_tag(0);
    }
    fflush(f);
    rewind(f);
    voro_xml_reader reader(f);
    char tag[100];
    char back[4096];
    FUZZ_CHECK(reader.read_tag(tag, sizeof tag) == 1 && strcmp(tag, "t") == 0);
    FUZZ_CHECK(reader.read_data(back, sizeof back) == 1);
    FUZZ_CHECK(text == back);
    fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (f) {
        voro_xml_reader reader(f);
        walk(reader, 0);
        fclose(f);
    }
    // Element text: no NUL (the writer takes C strings), short enough for
    // the buffer once escaped.
    std::string text(reinterpret_cast<const char*>(data), size < 600 ? size : 600);
    text = text.substr(0, text.find('\0'));
    read_back_escaped(text);
    return 0;
}
