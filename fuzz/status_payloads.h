// The status panels' payload parsers, each as one function of a payload for
// the generated harness, with what must hold whatever arrives.
#ifndef TOVIC_FUZZ_STATUS_PAYLOADS_H
#define TOVIC_FUZZ_STATUS_PAYLOADS_H

#include <cstring>

#include "fuzz_support.h"
#include "voro_group_display.h"
#include "voro_status_bar.h"
#include "voro_status_display.h"

// Even an empty payload must yield a count of at least 1.
inline void fuzz_hp_payload(const char* payload) {
    int values[HP_FIELDS] = {0, 0, 0, 0, 0, 0};
    const int count = parse_hp_payload(payload, values);
    FUZZ_CHECK(count >= 1 && count <= HP_FIELDS);
}

// A name, when there is one, must point into the payload itself, past its first character and
// before the terminator: for a length of 10, offsets 1 to 9. It can therefore never be an empty
// string.
inline void fuzz_enemy_hp_payload(const char* payload) {
    enemy_hp_payload p;
    parse_enemy_hp_payload(payload, p);
    const size_t length = strlen(payload);
    FUZZ_CHECK(p.empty == (length == 0));
    FUZZ_CHECK(!p.name || (p.name > payload && p.name < payload + length));
}

// The values start uninitialized, so the loop from count on proves that the parser zeroes the
// entries it did not read. Sorting must then leave them in descending order, equal neighbours
// allowed: 3, 9, 5 becomes 9, 5, 3.
inline void fuzz_xp_payload(const char* payload) {
    int values[EXP_ENTRIES];
    const int count = parse_xp_payload(payload, values);
    FUZZ_CHECK(count >= 0 && count <= EXP_ENTRIES);
    for (int i = count; i < EXP_ENTRIES; i++)
        FUZZ_CHECK(values[i] == 0);
    sort_exp_values(values);
    for (int i = 1; i < EXP_ENTRIES; i++)
        FUZZ_CHECK(values[i - 1] >= values[i]);
}

// The parser hands over a linked list that the caller must release, which is done only after the
// walk has read each node.
inline void fuzz_group_payload(const char* payload) {
    hpbar_display_data* list = parse_group_payload(payload);
    int count = 0;
    for (const hpbar_display_data* m = list; m; m = m->next) {
        count++;
        FUZZ_CHECK(m->kind >= 0 && m->kind <= 2);
        FUZZ_CHECK(strlen(m->name.c_str()) <= 7999);
    }
    FUZZ_CHECK(count <= GROUP_MEMBERS_MAX);
    free_group_list(list);
}

inline void fuzz_sky_state_payload(const char* payload) {
    sky_state_payload p;
    parse_sky_state_payload(payload, p);
    // One test covers three flags: 1 | 0 | 1 is 1 and passes, 1 | 0 | 2 is 3 and fails.
    FUZZ_CHECK((p.outdoors | p.sky_visible | p.overcast) <= 1);
    FUZZ_CHECK(strlen(p.time_text.c_str()) <= 7999);
    FUZZ_CHECK(!strchr(p.time_text.c_str(), '\n'));
}

inline void fuzz_icons_payload(const char* payload) {
    // Left uninitialized so that an entry the parser skips can show up as a value other than 0 or
    // 1.
    int shown[ICON_COUNT];
    parse_icons_payload(payload, shown);
    for (int s : shown)
        FUZZ_CHECK(s == 0 || s == 1);
}

#endif
