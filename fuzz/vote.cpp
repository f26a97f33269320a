// Vote tags as the server may send them: any suffix after "votemenu", any
// payload, in any order; after each the Vote menu is built from the entries.
#include <cstring>
#include <string>

#include <wx/menu.h>

#include "fuzz_support.h"
#include "main.h"
#include "tvconfig.h"
#include "vote.h"

namespace {

const char* const SUFFIXES[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "", "01", "8x", "-1",
                                "99999999999999999999"};
const int SUFFIX_COUNT = int(sizeof SUFFIXES / sizeof SUFFIXES[0]);

// A name may stand without a url, but a url needs a name and may not be empty.
void check_entries() {
    for (const voting_url& v : voting_urls) {
        if (v.name)
            FUZZ_CHECK(strlen(v.name) <= size_t(VOTE_TEXT_MAX) && !strchr(v.name, '\n'));
        if (v.url) {
            FUZZ_CHECK(v.name);
            FUZZ_CHECK(v.url[0] && strlen(v.url) <= size_t(VOTE_TEXT_MAX));
            FUZZ_CHECK(!strpbrk(v.url, " \t\n"));
        }
    }
}

// Entries with an empty name get no item. With three named entries the menu must hold 7 items,
// four of them fixed; with none there must be no menu at all.
void check_menu() {
    int named = 0;
    for (const voting_url& v : voting_urls)
        named += v.name && v.name[0];
    wxMenu* menu = create_voting_menu();
    FUZZ_CHECK((menu != nullptr) == (named > 0));
    if (menu) {
        FUZZ_CHECK(int(menu->GetMenuItemCount()) == named + 4);
        delete menu;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_toolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader in(data, size);
    // Each pass reads at least the pick byte, so the loop ends.
    while (!in.done()) {
        std::string suffix;
        int pick = in.byte();
        // With 15 suffixes, picks 0 to 239 use the table (37 % 15 is 7, giving "8") and 240 to 255
        // take up to 7 raw bytes.
        if (pick < SUFFIX_COUNT * 16)
            suffix = SUFFIXES[pick % SUFFIX_COUNT];
        else
            suffix = in.bytes(in.byte() % 8);
        std::string payload = in.bytes(size_t(in.number(TAG_DATA_MAX + 1)));
        setup_vote_menu(suffix.c_str(), payload.c_str());
        check_entries();
    }
    check_menu();
    // The entries are global, so they are cleared to keep one input's votes out of the next.
    clear_vote_entries();
    return 0;
}
