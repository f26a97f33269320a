// The payloads of the status panels, read without a window: "hp",
// "enemyhp", "xpp", "group", "skystate", "icons", and the ping ring.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "voro_group_display.h"
#include "voro_status_bar.h"
#include "voro_status_display.h"

namespace {

// Reading is lenient: a word counts as a field of 0, "7y" gives 7, and numbers beyond the int
// range are clamped to its ends. An empty payload still reports one field, with the value 0.
TEST(StatusPayloads, HpFieldsAndTheirCount) {
    struct {
        const char* payload;
        int count;
        std::vector<int> values;
    } cases[] = {
        {"50 100 20 40 80 90", 6, {50, 100, 20, 40, 80, 90}},
        {"50 100 20", 3, {50, 100, 20, -7, -7, -7}},
        {"", 1, {0, -7, -7, -7, -7, -7}},
        {"  7\t8\n9 10   11 12 13", 6, {7, 8, 9, 10, 11, 12}},
        {"abc 5 x 6 7y 8", 6, {0, 5, 0, 6, 7, 8}},
        {"-5 0 -1 -2 +3 4", 6, {-5, 0, -1, -2, 3, 4}},
        {"99999999999 -99999999999 2147483648 -2147483649 1 1", 6,
         {INT_MAX, INT_MIN, INT_MAX, INT_MIN, 1, 1}},
    };
    for (const auto& c : cases) {
        // -7 marks fields the parser did not touch, so the short payloads show that missing fields
        // keep their earlier contents. The strip relies on this when a short message arrives.
        int values[HP_FIELDS] = {-7, -7, -7, -7, -7, -7};
        EXPECT_EQ(parse_hp_payload(c.payload, values), c.count) << c.payload;
        EXPECT_EQ(std::vector<int>(values, values + HP_FIELDS), c.values) << c.payload;
    }
}

TEST(StatusPayloads, EnemyPercentAndName) {
    // The empty flag separates "" from a payload whose number does not parse, since both give 0
    // percent. The name keeps its spaces and even a newline, while blanks alone do not make a
    // name.
    struct {
        const char* payload;
        int empty, percent;
        const char* name;  // null: no name field
    } cases[] = {
        {"73 Big Bad Wolf", 0, 73, "Big Bad Wolf"},
        {"73", 0, 73, nullptr},
        {"73   ", 0, 73, nullptr},
        {"", 1, 0, nullptr},
        {"x the goblin\nand more", 0, 0, "the goblin\nand more"},
        {"-20 rat", 0, -20, "rat"},
    };
    for (const auto& c : cases) {
        enemy_hp_payload p;
        parse_enemy_hp_payload(c.payload, p);
        EXPECT_EQ(p.empty, c.empty) << c.payload;
        EXPECT_EQ(p.percent, c.percent) << c.payload;
        EXPECT_EQ(p.name ? std::string(p.name) : "(none)", c.name ? c.name : "(none)") << c.payload;
    }
    enemy_hp_payload p;
    // A null payload is read like an empty one.
    parse_enemy_hp_payload(nullptr, p);
    EXPECT_EQ(p.empty, 1);
}

TEST(StatusPayloads, ExperienceValuesSortedDescending) {
    // Unlike the hp reader, an empty payload counts no fields. At most eight values are taken, so
    // 9 and 10 are dropped before the sort. A word counts as 0, and a negative value sorts behind
    // the unused zeros.
    struct {
        const char* payload;
        int count;
        std::vector<int> sorted;
    } cases[] = {
        {"1000 250", 2, {1000, 250, 0, 0, 0, 0, 0, 0}},
        {"250 1000", 2, {1000, 250, 0, 0, 0, 0, 0, 0}},
        {"", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"   ", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"1 2 3 4 5 6 7 8 9 10", 8, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"-5 300 x", 3, {300, 0, 0, 0, 0, 0, 0, -5}},
    };
    for (const auto& c : cases) {
        // Starting from nines shows that the parser clears the entries it has no value for;
        // leftovers would sort to the front.
        int values[EXP_ENTRIES] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(parse_xp_payload(c.payload, values), c.count) << c.payload;
        sort_exp_values(values);
        EXPECT_EQ(std::vector<int>(values, values + EXP_ENTRIES), c.sorted) << c.payload;
    }
}

TEST(StatusPayloads, SkyStateFlagsNumbersAndTime) {
    // Only the character 1 sets a flag, and a 1 after an x does not count: "1x1" leaves overcast
    // at 0. Flags are stored even when the numbers are bad and valid is 0. The minute is clamped
    // to the int range but not to a day, which is left to the sky bar.
    struct {
        const char* payload;
        int valid, outdoors, visible, overcast, number, minute;
        const char* time;
    } cases[] = {
        {"110 0 720 12:00 pm", 1, 1, 1, 0, 0, 720, "12:00 pm"},
        {"011 3 1439 11:59 pm\nrest", 1, 0, 1, 1, 3, 1439, "11:59 pm"},
        {"2x1 0 10", 1, 0, 0, 0, 0, 10, ""},
        {"1x1 0 10", 1, 1, 0, 0, 0, 10, ""},
        {"10 0 10", 1, 1, 0, 0, 0, 10, ""},
        {"110 x 720 noon", 0, 1, 1, 0, 0, 0, ""},
        {"110 0 noon", 0, 1, 1, 0, 0, 0, ""},
        {"110", 0, 1, 1, 0, 0, 0, ""},
        {"", 0, 0, 0, 0, 0, 0, ""},
        {"111 -4 99999999999 later", 1, 1, 1, 1, -4, INT_MAX, "later"},
    };
    for (const auto& c : cases) {
        sky_state_payload p;
        parse_sky_state_payload(c.payload, p);
        EXPECT_EQ(p.valid, c.valid) << c.payload;
        EXPECT_EQ(p.outdoors, c.outdoors) << c.payload;
        EXPECT_EQ(p.sky_visible, c.visible) << c.payload;
        EXPECT_EQ(p.overcast, c.overcast) << c.payload;
        // An invalid payload promises nothing about its numbers and time, so those columns are not
        // compared for it.
        if (c.valid) {
            EXPECT_EQ(p.number, c.number) << c.payload;
            EXPECT_EQ(p.minute_of_day, c.minute) << c.payload;
            EXPECT_STREQ(p.time_text.c_str(), c.time) << c.payload;
        }
    }
    std::string long_time = "110 0 720 " + std::string(9000, 'x');
    sky_state_payload p;
    parse_sky_state_payload(long_time.c_str(), p);
    EXPECT_EQ(p.time_text.length(), 7999);
}

TEST(StatusPayloads, IconsByCharacter) {
    // Here the position alone counts: in "1x1 11" the x and the blank each use up a place, and the
    // last 1 is not read because only five characters matter.
    struct {
        const char* payload;
        std::vector<int> shown;
    } cases[] = {
        {"10001", {1, 0, 0, 0, 1}},
        {"1", {1, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0}},
        {"1x1 11", {1, 0, 1, 0, 1}},
        {"0000011111", {0, 0, 0, 0, 0}},
        {nullptr, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Left uninitialised on purpose of the check: the parser has to write every entry, for a
        // null payload too.
        int shown[ICON_COUNT];
        parse_icons_payload(c.payload, shown);
        EXPECT_EQ(std::vector<int>(shown, shown + ICON_COUNT), c.shown) << (c.payload ? c.payload : "null");
    }
}

TEST(StatusPayloads, PingRingKeepsFourSamples) {
    ping_ring ring;
    const int pings[] = {100, 200, 300, 400, 500};
    // While the ring fills, the sum is divided by the samples present, so two give 150. The fifth
    // overwrites slot 0, making 1400 / 4 = 350, and next moves on to 1.
    const int averages[] = {100, 150, 200, 250, 350};
    for (int i = 0; i < 5; i++) {
        ring.record(pings[i]);
        EXPECT_EQ(ring.average, averages[i]) << "after " << pings[i];
    }
    EXPECT_EQ(std::vector<int>(ring.samples, ring.samples + 4), (std::vector<int>{500, 200, 300, 400}));
    EXPECT_EQ(ring.count, 4);
    EXPECT_EQ(ring.next, 1);
    ping_ring big;
    for (int i = 0; i < 4; i++)
        big.record(INT_MAX);
    EXPECT_EQ(big.average, INT_MAX) << "the sum must not overflow";
}

struct member_row {
    int kind;
    std::string name;
    std::vector<int> values;
};

// Copies the linked list into plain rows and frees it before returning, so the tests own no nodes.
// A payload without members gives a null list, which goes to free_group_list as well.
std::vector<member_row> members_of(const char* payload) {
    std::vector<member_row> rows;
    hpbar_display_data* list = parse_group_payload(payload);
    for (const hpbar_display_data* m = list; m; m = m->next)
        rows.push_back({m->kind, m->name.c_str(), {m->hp, m->max_hp, m->mana, m->max_mana, m->move, m->max_move}});
    free_group_list(list);
    return rows;
}

TEST(StatusPayloads, GroupMembersKindsAndNames) {
    // A leading dot gives kind 1 and a leading dash kind 2. Such a name also loses its last
    // character, be it the closing mark or a carriage return, but just one: "-Wolf--" becomes
    // "Wolf-". An unmarked name keeps its carriage return. The first line that does not parse,
    // even a blank one, ends the list; members before it are kept.
    struct {
        const char* payload;
        std::vector<std::pair<int, std::string>> members;
    } cases[] = {
        {"10 20 30 40 50 60 Aldric\n1 2 3 4 5 6 .Kiri.", {{0, "Aldric"}, {1, "Kiri"}}},
        {"1 2 3 4 5 6 Me\n1 2 3 4 5 6 -Wolf-", {{0, "Me"}, {2, "Wolf"}}},
        {"1 2 3 4 5 6 -Wolf--", {{2, "Wolf-"}}},
        {"1 2 3 4 5 6 .Kiri\r\n", {{1, "Kiri"}}},
        {"1 2 3 4 5 6 Bob\r\n", {{0, "Bob\r"}}},
        {"1 2 3 4 5 6 .", {{1, ""}}},
        {" 1 2 3 4 5 6 Bob", {}},
        {"x 2 3 4 5 6 Bob", {}},
        {"", {}},
        {"1 2 3 4 5 6 Ann\nbad line\n1 2 3 4 5 6 Lost", {{0, "Ann"}}},
        {"1 2 3 4 5 6 Ann\n\n1 2 3 4 5 6 Lost", {{0, "Ann"}}},
        {"+1 -2 3 4 5 6 Sign", {{0, "Sign"}}},
        {"1 - 3 4 5 6 Dash", {}},
        // Fewer than six numbers: the rest come from the next line.
        {"1 2 3\n4 5 6 Split", {{0, "Split"}}},
        // The sixth number ends the payload: a member without a name.
        {"1 2 3 4 5 6", {{0, ""}}},
        {"1 2 3 4 5 6 Ann\n", {{0, "Ann"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> got;
        for (const auto& r : members_of(c.payload))
            got.push_back({r.kind, r.name});
        EXPECT_EQ(got, c.members) << c.payload;
    }
    auto rows = members_of("10 20 -30 40 99999999999 0 Aldric the Bold");
    ASSERT_EQ(rows.size(), 1u);
    // Each number lands in its own field, negatives are kept, and the oversized one is clamped to
    // INT_MAX.
    EXPECT_EQ(rows[0].values, (std::vector<int>{10, 20, -30, 40, INT_MAX, 0}));
    EXPECT_EQ(rows[0].name, "Aldric the Bold");
}

TEST(StatusPayloads, GroupNamesAndListsAreCapped) {
    std::string long_name = "1 1 1 1 1 1 " + std::string(8000, 'n');
    auto rows = members_of(long_name.c_str());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name.size(), 7999u);

    // The result is still 7999 characters, so the marks do not use up any of the allowed length.
    std::string marked = "1 1 1 1 1 1 ." + std::string(9000, 'k') + ".";
    rows = members_of(marked.c_str());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name.size(), 7999u);

    std::string many;
    // 10000 lines exceed the cap, so the list must stop at GROUP_MEMBERS_MAX and drop the rest.
    for (int i = 0; i < 10000; i++)
        many += "1 1 1 1 1 1 m\n";
    EXPECT_EQ(members_of(many.c_str()).size(), size_t(GROUP_MEMBERS_MAX));
}

}  // namespace
