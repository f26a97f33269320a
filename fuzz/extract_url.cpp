// extract_url on any row and any clicked position: an address it accepts
// is exactly the characters it names inside the row, all of them allowed in
// an address. (Clicking a dot or comma at either end trims it away, so the
// clicked character itself need not be part of the address.)
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "url_extractor.h"
#include "util.h"

namespace {

bool allowed(char c) {
    return c >= 0x21 && c <= 0x7E && !strchr("\"'`!()*<>", c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader in(data, size);
    int position = in.number(8100) - 50;  // a few negative ones too
    std::string row = in.rest();
    row = row.substr(0, row.find('\0'));
    if (row.size() > 7999)
        row.resize(7999);
    Buffer url;
    int first = -1, last = -1;
    int found = extract_url(url, row.c_str(), position, &first, &last);
    FUZZ_CHECK(found == 0 || found == 1);
    if (!found) {
        FUZZ_CHECK(first == -1 && last == -1);
        return 0;
    }
    FUZZ_CHECK(first >= 0 && first <= last && last < int(row.size()));
    FUZZ_CHECK(url.c_str() == row.substr(size_t(first), size_t(last - first + 1)));
    for (int i = first; i <= last; i++)
        FUZZ_CHECK(allowed(row[size_t(i)]));
    FUZZ_CHECK(strchr(url.c_str(), '.') != nullptr);
    return 0;
}
