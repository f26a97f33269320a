// Tag names and the payload helpers of the dispatcher.
#include <gtest/gtest.h>

#include <string>

#include "main.h"

namespace {

// A missing letter, an extra one or a different case turns a name into TAG_IGNORED, while any
// digit shown after votemenu keeps its kind and leaves button at 0. Button numbers start at 1, and
// one too long for an int is capped at 1000000 instead of overflowing.
TEST(TagNames, MatchedExactlyInTableOrder) {
    struct {
        const char* name;
        voro_tag_kind kind;
        int button;
    } cases[] = {
        {"login", TAG_LOGIN, 0},
        {"Login", TAG_IGNORED, 0},
        {"LOGIN", TAG_IGNORED, 0},
        {"login2", TAG_IGNORED, 0},
        {"logi", TAG_IGNORED, 0},
        {"map", TAG_MAP, 0},
        {"walkfail", TAG_WALKFAIL, 0},
        {"dirs", TAG_DIRS, 0},
        {"areaname", TAG_AREANAME, 0},
        {"combat", TAG_COMBAT, 0},
        {"ncombat", TAG_NCOMBAT, 0},
        {"uuid", TAG_UUID, 0},
        {"enemyhp", TAG_ENEMYHP, 0},
        {"group", TAG_GROUP, 0},
        {"xpp", TAG_XPP, 0},
        {"event", TAG_EVENT, 0},
        {"hp", TAG_HP, 0},
        {"sound", TAG_SOUND, 0},
        {"bclear", TAG_BCLEAR, 0},
        {"window_create", TAG_WINDOW_CREATE, 0},
        {"append", TAG_APPEND, 0},
        {"unappend", TAG_UNAPPEND, 0},
        {"chdiv", TAG_CHDIV, 0},
        {"chudiv", TAG_CHUDIV, 0},
        {"divert", TAG_DIVERT, 0},
        {"undivert", TAG_UNDIVERT, 0},
        {"config", TAG_CONFIG, 0},
        {"skystate", TAG_SKYSTATE, 0},
        {"icons", TAG_ICONS, 0},
        {"votemenu", TAG_VOTEMENU, 0},
        {"votemenu3", TAG_VOTEMENU, 0},
        {"votemenu9", TAG_VOTEMENU, 0},
        {"votemen", TAG_IGNORED, 0},
        {"b3", TAG_HINT_BUTTON, 3},
        {"b12", TAG_HINT_BUTTON, 12},
        {"bf5", TAG_FKEY_BUTTON, 5},
        {"bf7", TAG_FKEY_BUTTON, 7},
        {"bf12", TAG_FKEY_BUTTON, 12},
        {"bf0", TAG_IGNORED, 0},
        {"b0", TAG_IGNORED, 0},
        {"bx", TAG_IGNORED, 0},
        {"b", TAG_IGNORED, 0},
        {"bf", TAG_IGNORED, 0},
        {"b-3", TAG_IGNORED, 0},
        {"b99999999999999999999", TAG_HINT_BUTTON, 1000000},
        {"", TAG_IGNORED, 0},
        {"x", TAG_IGNORED, 0},
    };
    for (const auto& c : cases) {
        // Starts over for each row, so the 12 read from bf12 cannot leak into the bf0 row that
        // follows it.
        int button = 0;
        EXPECT_EQ(classify_tag(c.name, &button), c.kind) << c.name;
        EXPECT_EQ(button, c.button) << c.name;
    }
    // Both pointers are null here, so the name has to be tested before it is read and button must
    // not be written.
    EXPECT_EQ(classify_tag(nullptr, nullptr), TAG_IGNORED);
}

// Each of the first two characters gives five bits, the first one the upper five: C is 2 and K is
// 10, so CK is 2 * 32 + 10 = 74. A space among the two, or a word that ends too early, gives -1.
TEST(TagNames, ExitMaskFromTwoLetters) {
    struct {
        const char* word;
        int mask;
    } cases[] = {
        {"CK", (2 << 5) | 10},  // 74
        {"AA", 0},
        {"AB", 1},
        {"BA", 32},
        {"`` ", 1023},           // 'A' + 31 twice: every exit
        {"CK trailing", 74},
        {"C", -1},               // one letter carries no mask
        {"", -1},
        {"C K", -1},
        {"\x01\x02", ((1 - 'A') & 31) << 5 | ((2 - 'A') & 31)},  // cut to five bits each
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_exit_mask(c.word), c.mask) << c.word;
    // -1 has to stay apart from 0, which is a valid mask (AA).
    EXPECT_EQ(decode_exit_mask(nullptr), -1);
}

}  // namespace
