/*
 * Runs the preference store against a fake screen that notes each call it receives as a string, so
 * that a test can compare the stored value and the exact order of the screen updates. The fixture
 * empties the store before and after every test and installs the fake; tests then add a record,
 * make it current, and go through the setters or switch records by login name. Many tests write
 * fields of the current record directly, since that makes no screen calls, and clear the noted
 * calls before the step they check. The store, the fonts, the palette and the identifier are
 * globals, so tests that replace them must put them back. Copying, popup lists, bounds on loaded
 * values and identifiers are checked on the data alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "main.h"
#include "menus.h"
#include "random.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_font.h"

namespace {

// The menu bar is built on the first call and kept for the later ones. GetItemLabel() leaves the &
// marks in, which is why the expected strings contain "&Status Bar". An id without an item gives a
// placeholder text instead of a null dereference.
std::string menu_label(int id) {
    static wxMenuBar* bar = build_menu_bar();
    wxMenuItem* item = bar->FindItem(id);
    return item ? item->GetItemLabel().ToStdString() : "(no item)";
}

// Records what the preferences do to the screen, one string per call.
class recording_screen : public tvconfig_screen {
public:
    // In call order. Tests clear it after their preparations, so that only the calls of the step
    // under test are compared.
    std::vector<std::string> calls;
    // What start_audio() answers; 0 stands for sound that cannot be started.
    int audio_starts = 1;

    // The item is written with its label in the real menu bar, so that a
    // wrong id shows as the wrong item.
    void set_menu_check(int id, int checked) override {
        // For example, id 12357 with checked 0 is noted as "check 12357 &Status Bar=0".
        calls.push_back("check " + std::to_string(id) + " " + menu_label(id) + "=" + std::to_string(checked));
    }
    void layout() override { calls.push_back("layout"); }
    void repaint() override { calls.push_back("repaint"); }
    void reset_scrollbars() override { calls.push_back("scrollbars"); }
    void global_font_resync() override { calls.push_back("font_resync"); }
    void button_font_resync() override { calls.push_back("button_font_resync"); }
    void show_channel_window(int shown) override { calls.push_back("channel " + std::to_string(shown)); }
    void hide_group_display() override { calls.push_back("hide_group"); }
    void update_status_panels() override { calls.push_back("status_panels"); }
    void menu_view_change_layout_helper() override { calls.push_back("layout_helper"); }
    void global_change_theme(int redraw) override { calls.push_back("theme " + std::to_string(redraw)); }
    int start_audio() override {
        calls.push_back("start_audio");
        return audio_starts;
    }
    void stop_audio() override { calls.push_back("stop_audio"); }
    void apply_automap_size(int size) override { calls.push_back("automap " + std::to_string(size)); }
    void enable_menu_items() override { calls.push_back("menu_items"); }
    void enable_automap() override { calls.push_back("enable_automap"); }
    void mark_config_changed() override { calls.push_back("flag"); }
    void session_log_switched() override { calls.push_back("session_log"); }

    // Gives one string with ", " between the calls, and an empty one when nothing was called,
    // which is how tests check that the screen was left alone.
    std::string joined() const {
        std::string out;
        for (const auto& c : calls)
            out += (out.empty() ? "" : ", ") + c;
        return out;
    }
};

// Every test starts with no records and no configuration directory; the
// application fonts are out of reach unless a test puts its own in.
class Preferences : public ::testing::Test {
protected:
    // Still alive while TearDown() runs, since members are destroyed after it, so the store never
    // holds a pointer to a dead screen during the reset.
    recording_screen screen;
    scoped_fonts_aside fonts;

    void SetUp() override {
        reset_preferences();
        tvconfig_set_screen(&screen);
    }
    void TearDown() override {
        reset_preferences();
    }

    // An unnamed default record, current, as after a fresh start.
    tvconfig* start_with_record(const char* name = "") {
        // The local is only a template: the store keeps its own record, and that stored one is
        // made current and returned. Fields changed through the returned pointer therefore take
        // effect without a setter and without a screen call.
        tvconfig record;
        record.name = name;
        TvConfig::add(&record);
        TvConfig::Instance()->current = TvConfig::get(name);
        return TvConfig::Instance()->current;
    }
};

// Counts by walking the list itself, so an extra or duplicate record shows up; an empty list gives
// 0.
int list_length() {
    int n = 0;
    for (tvconfig_node* node = TvConfig::Instance()->config_list; node; node = node->next)
        n++;
    return n;
}

}  // namespace

TEST_F(Preferences, WithoutCurrentRecordGettersGiveZeroOrJunkAndSettersDoNothing) {
    EXPECT_EQ(TvConfig::GetFontName(), "junk");
    EXPECT_EQ(TvConfig::GetName(), "junk");
    EXPECT_EQ(TvConfig::GetButtonFontName(), "junk");
    EXPECT_EQ(TvConfig::GetLayout(), 0);
    EXPECT_EQ(TvConfig::GetLocalEcho(), 0);
    // From here to UseConfig() the calls only have to return without touching the missing record.
    // UseConfig("Bob") must not create a record either, as the list length of 0 shows below.
    TvConfig::SetLayout(1);
    TvConfig::SetColorFlash(0);
    TvConfig::SetName("Bob");
    TvConfig::UseDefaultPrefs();
    TvConfig::RefreshPrefs();
    TvConfig::RefreshThemes();
    popup_data p = {};
    strcpy(p.name, "who");
    TvConfig::SavePopupData(p);
    TvConfig::UseConfig("Bob");
    EXPECT_EQ(TvConfig::GetLayout(), 0);
    EXPECT_EQ(TvConfig::Instance()->current, nullptr);
    EXPECT_EQ(list_length(), 0);
    EXPECT_EQ(screen.joined(), "");
}

TEST_F(Preferences, FreshRecordHoldsTheDefaults) {
    start_with_record();
    const struct {
        const char* what;
        // The getters are static members, so plain function pointers fit and one loop can check
        // them all. The expected font size comes from global_font_size; the other rows use fixed
        // numbers.
        int (*get)();
        int expected;
    } cases[] = {
        {"keypad walking", TvConfig::GetKeypadWalking, 1},
        {"url linking", TvConfig::GetUrlHotlinking, 1},
        {"compact", TvConfig::GetCompactMode, 0},
        {"pushthrough", TvConfig::GetCommandPushthrough, 0},
        {"local echo", TvConfig::GetLocalEcho, 1},
        {"separator", TvConfig::GetCommandSeparator, 1},
        {"tooltips", TvConfig::GetButtonTooltips, 0},
        {"direction buttons", TvConfig::GetDirectionButton, 0},
        {"hint buttons", TvConfig::GetHintButton, 1},
        {"fkey buttons", TvConfig::GetFkeyButton, 0},
        {"status bar", TvConfig::GetStatusBar, 1},
        {"sky bar", TvConfig::GetSkyBar, 1},
        {"exp bar", TvConfig::GetExpDisplay, 1},
        {"hp bar", TvConfig::GetHpbarEnable, 1},
        {"enemy hp bar", TvConfig::GetEnemyHpbarEnable, 1},
        {"popup buttons", TvConfig::GetPopupDisplay, 1},
        {"main scrollbar", TvConfig::GetMwScrollbar, 1},
        {"locking scrollback", TvConfig::GetLockingScrollback, 0},
        {"group display", TvConfig::GetGroupStatus, 1},
        {"layout", TvConfig::GetLayout, 2},
        {"button theme", TvConfig::GetButtonTheme, 0},
        {"background colour", TvConfig::GetBackgroundColor, 70},
        {"font colours", TvConfig::GetFontColors, 0},
        {"background style", TvConfig::GetBackgroundStyle, 3},
        {"automap docked", TvConfig::GetAutomapDocked, 1},
        {"automap shown", TvConfig::GetAutomapEnable, 1},
        {"automap size", TvConfig::GetAutomapSize, 11},
        {"input height", TvConfig::GetInputHeight, 48},
        {"channel window", TvConfig::GetChannelWindow, 0},
        {"channel height", TvConfig::GetChannelHeight, 25},
        {"channel dupe", TvConfig::GetChannelDupe, 1},
        {"colour flash", TvConfig::GetColorFlash, 1},
        {"session logs", TvConfig::GetLogSessions, 0},
        {"font size", TvConfig::GetFontSize, global_font_size},
        {"sound", TvConfig::GetSystemAudio, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.get(), c.expected) << c.what;
    EXPECT_EQ(TvConfig::GetName(), "");
}

namespace {

// One row drives a setter and its getter through a single change. Two tests use the rows: one on a
// fresh record for each row with the fake screen, the other on one shared record without a screen.
struct setter_case {
    const char* what;
    void (*set)(int);
    int (*get)();
    // The start value is set through the setter too, so a row need not begin at the default:
    // "button theme yellow" goes from 90 to 0.
    int from, to;
    const char* effects;  // calls of a change from `from` to `to`
    bool compare;         // setting `to` again does nothing
};

// An empty effects string means that the value is stored without a screen call. Layout, group and
// theme rows expect a check of the newly chosen item only, with no call that unchecks the old one.
// Background colour 33 has no menu item, so the check is missing there while the theme change and
// the flag remain.
const setter_case setter_cases[] = {
    {"colour flash", TvConfig::SetColorFlash, TvConfig::GetColorFlash, 1, 0,
     "check 12367 Show &Color Flash Events=0, flag", false},
    {"channel dupe", TvConfig::SetChannelDupe, TvConfig::GetChannelDupe, 1, 0, "flag", false},
    {"channel height", TvConfig::SetChannelHeight, TvConfig::GetChannelHeight, 25, 30, "", false},
    {"input height", TvConfig::SetInputHeight, TvConfig::GetInputHeight, 48, 60, "", false},
    {"automap size", TvConfig::SetAutomapSize, TvConfig::GetAutomapSize, 11, 15, "", false},
    {"locking scrollback", TvConfig::SetLockingScrollback, TvConfig::GetLockingScrollback, 0, 1,
     "check 12373 Locking Scrollback=1", false},
    {"main scrollbar", TvConfig::SetMwScrollbar, TvConfig::GetMwScrollbar, 1, 0,
     "check 12372 Main Scrollbar=0, scrollbars, repaint", true},
    {"tooltips", TvConfig::SetButtonTooltips, TvConfig::GetButtonTooltips, 0, 1, "", false},
    {"separator", TvConfig::SetCommandSeparator, TvConfig::GetCommandSeparator, 1, 0,
     "check 12369 Command Separator=0, flag", false},
    {"local echo", TvConfig::SetLocalEcho, TvConfig::GetLocalEcho, 1, 0, "check 12370 &Enable Local Echo=0", false},
    {"pushthrough", TvConfig::SetCommandPushthrough, TvConfig::GetCommandPushthrough, 0, 1,
     "check 12368 Select &Last Command=1", false},
    {"compact", TvConfig::SetCompactMode, TvConfig::GetCompactMode, 0, 1, "check 12375 Compact Font=1, font_resync",
     false},
    {"url linking", TvConfig::SetUrlHotlinking, TvConfig::GetUrlHotlinking, 1, 0,
     "check 12374 Enable URL Linking=0", false},
    {"keypad", TvConfig::SetKeypadWalking, TvConfig::GetKeypadWalking, 1, 0,
     "check 12371 Move Using &Number Pad=0", false},
    {"hint buttons", TvConfig::SetHintButton, TvConfig::GetHintButton, 1, 0,
     "check 12354 &Hint Buttons=0, layout, flag", true},
    {"direction buttons", TvConfig::SetDirectionButton, TvConfig::GetDirectionButton, 0, 1,
     "check 12355 &Direction Buttons=1, layout, flag", true},
    {"fkey buttons", TvConfig::SetFkeyButton, TvConfig::GetFkeyButton, 0, 1,
     "check 12356 &Function Key Buttons=1, layout, flag", true},
    {"popup buttons", TvConfig::SetPopupDisplay, TvConfig::GetPopupDisplay, 1, 0,
     "check 12353 &Popup Buttons=0, layout, flag", true},
    {"channel window", TvConfig::SetChannelWindow, TvConfig::GetChannelWindow, 0, 1, "channel 1, layout, flag", true},
    {"group off", TvConfig::SetGroupStatus, TvConfig::GetGroupStatus, 1, 0,
     "check 12362 Off=1, hide_group, layout, flag", true},
    {"group horizontal", TvConfig::SetGroupStatus, TvConfig::GetGroupStatus, 1, 2,
     "check 12363 Horizontal=1, layout, flag", true},
    {"layout embedded", TvConfig::SetLayout, TvConfig::GetLayout, 2, 0, "check 12350 Embedded=1, layout_helper, flag",
     true},
    {"layout left top", TvConfig::SetLayout, TvConfig::GetLayout, 2, 1, "check 12351 Left Top=1, layout_helper, flag",
     true},
    {"status bar", TvConfig::SetStatusBar, TvConfig::GetStatusBar, 1, 0,
     "check 12357 &Status Bar=0, status_panels, layout, flag", true},
    {"sky bar", TvConfig::SetSkyBar, TvConfig::GetSkyBar, 1, 0, "check 12358 S&ky Bar=0, status_panels, layout, flag",
     true},
    {"exp bar", TvConfig::SetExpDisplay, TvConfig::GetExpDisplay, 1, 0,
     "check 12360 E&xp Bar=0, status_panels, layout, flag", true},
    {"hp bar", TvConfig::SetHpbarEnable, TvConfig::GetHpbarEnable, 1, 0,
     "check 12359 HP Bar=0, status_panels, layout, flag", true},
    {"enemy hp bar", TvConfig::SetEnemyHpbarEnable, TvConfig::GetEnemyHpbarEnable, 1, 0,
     "check 12361 Enemy HP Bar=0, status_panels, layout, flag", true},
    {"automap shown", TvConfig::SetAutomapEnable, TvConfig::GetAutomapEnable, 1, 0, "flag", false},
    {"automap docked", TvConfig::SetAutomapDocked, TvConfig::GetAutomapDocked, 1, 0, "flag", false},
    {"font colours", TvConfig::SetFontColors, TvConfig::GetFontColors, 0, 3, "flag", false},
    {"background style", TvConfig::SetBackgroundStyle, TvConfig::GetBackgroundStyle, 3, 4,
     "check 12400 Bubbles=1, theme 1, flag", true},
    {"background colour", TvConfig::SetBackgroundColor, TvConfig::GetBackgroundColor, 70, 2,
     "check 12378 Red=1, theme 1, flag", true},
    {"background colour without item", TvConfig::SetBackgroundColor, TvConfig::GetBackgroundColor, 70, 33,
     "theme 1, flag", true},
    {"button theme", TvConfig::SetButtonTheme, TvConfig::GetButtonTheme, 0, 90, "check 12395 Grey=1, theme 0, flag",
     true},
    {"button theme yellow", TvConfig::SetButtonTheme, TvConfig::GetButtonTheme, 90, 0,
     "check 12389 Yellow=1, theme 0, flag", true},
    {"session logs on", TvConfig::SetLogSessions, TvConfig::GetLogSessions, 0, 1,
     "check 12468 Log Sess&ions=1, session_log", true},
    {"session logs off", TvConfig::SetLogSessions, TvConfig::GetLogSessions, 1, 0,
     "check 12468 Log Sess&ions=0, session_log", true},
};

}  // namespace

TEST_F(Preferences, EachSetterStoresAndUpdatesTheScreenAsItsRowSays) {
    for (const auto& c : setter_cases) {
        // A new store for every row, so that values left by an earlier row cannot influence the
        // effects of this one. The screen has to be installed again after the reset.
        reset_preferences();
        tvconfig_set_screen(&screen);
        start_with_record("Bob");
        c.set(c.from);
        // Without the start value in place, the change to the second value would prove nothing.
        ASSERT_EQ(c.get(), c.from) << c.what;
        // Setting the start value may already have made calls, which do not belong to the change
        // under test.
        screen.calls.clear();
        c.set(c.to);
        EXPECT_EQ(c.get(), c.to) << c.what;
        EXPECT_EQ(screen.joined(), c.effects) << c.what;
        screen.calls.clear();
        c.set(c.to);
        // Setters that compare stay silent on the second call. The others repeat all their
        // effects: "main scrollbar" gives nothing, "colour flash" gives its check and flag again.
        EXPECT_EQ(screen.joined(), c.compare ? "" : c.effects) << c.what << " set again";
    }
}

TEST_F(Preferences, SoundSwitchThatCannotStartEndsOffAndUnchecked) {
    start_with_record();
    // Sound is on in a fresh record, and switching on what is already on does nothing, as the end
    // of this test shows. The field is therefore cleared directly, which also makes no screen
    // call.
    TvConfig::Instance()->system_audio_enable = 0;
    screen.audio_starts = 0;
    TvConfig::SetSystemAudio(1);
    EXPECT_EQ(TvConfig::GetSystemAudio(), 0);
    // A failed start is followed by a stop and leaves the setting at 0. The check and flag pair is
    // expected twice, both times with 0, so the number of repeats is fixed as well as the order.
    EXPECT_EQ(screen.joined(),
              "start_audio, stop_audio, check 12376 Enable Sounds=0, flag, check 12376 Enable Sounds=0, flag");

    screen.calls.clear();
    screen.audio_starts = 1;
    TvConfig::SetSystemAudio(1);
    EXPECT_EQ(TvConfig::GetSystemAudio(), 1);
    EXPECT_EQ(screen.joined(), "start_audio, check 12376 Enable Sounds=1, flag");
    screen.calls.clear();
    TvConfig::SetSystemAudio(1);
    EXPECT_EQ(screen.joined(), "");
}

TEST_F(Preferences, SettersWithoutAMainWindowOnlyStore) {
    // From here on the setters find no screen, and the next line makes sure that no real main
    // window exists either.
    tvconfig_set_screen(nullptr);
    ASSERT_EQ(main_window, nullptr);
    start_with_record();
    // All rows run on the same record, so a setter may meet values left by the rows before it. The
    // start value is not used; only storing counts.
    for (const auto& c : setter_cases) {
        c.set(c.to);
        EXPECT_EQ(c.get(), c.to) << c.what;
    }
    // Off first, so that switching on is a real change. With no screen there is nothing to refuse
    // the start, and the setting ends at 1.
    TvConfig::SetSystemAudio(0);
    TvConfig::SetSystemAudio(1);
    EXPECT_EQ(TvConfig::GetSystemAudio(), 1);
    // These three have no expectation of their own; they pass by returning without a screen.
    TvConfig::RefreshPrefs();
    TvConfig::RefreshThemes();
    TvConfig::UseDefaultPrefs();
}

TEST_F(Preferences, AddReplacesARecordOfTheSameName) {
    {
        // The inner block ends the life of this record right after add(), so the list cannot
        // depend on it.
        tvconfig bob;
        bob.name = "Bob";
        bob.automap_size = 7;
        TvConfig::add(&bob);
    }
    auto* second = new tvconfig;
    second->name = "Bob";
    second->automap_size = 9;
    popup_data p = {};
    strcpy(p.name, "chat");
    p.width = 300;
    second->append_popup(p);
    TvConfig::add(second);
    // Deleting it before the checks shows that the stored record has its own copy of the popup
    // list too: the width of 300 is read afterwards.
    delete second;  // the caller keeps its own record

    EXPECT_EQ(list_length(), 1);
    tvconfig* stored = TvConfig::get("Bob");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->automap_size, 9);
    ASSERT_NE(stored->popup_list, nullptr);
    EXPECT_EQ(stored->popup_list->data.width, 300);
    EXPECT_EQ(TvConfig::get("bob"), nullptr);  // names compare exactly
    // A null record is ignored and the list keeps its length.
    TvConfig::add(nullptr);
    EXPECT_EQ(list_length(), 1);
}

TEST_F(Preferences, FirstLoginRenamesTheStartRecordAndTheNextCopiesIt) {
    start_with_record();
    TvConfig::SetLayout(0);
    // The unnamed start record takes the login name, so the list still has one entry and the
    // layout set before stays with it.
    TvConfig::UseConfig("Alda");
    EXPECT_EQ(list_length(), 1);
    EXPECT_EQ(TvConfig::GetName(), "Alda");
    EXPECT_EQ(loaded_config_name, "Alda");

    // Set while Alda is current, so the record made for Brom must start with 20 as well as with
    // the layout of 0.
    TvConfig::SetAutomapSize(20);
    TvConfig::UseConfig("Brom");
    EXPECT_EQ(list_length(), 2);
    EXPECT_EQ(TvConfig::GetName(), "Brom");
    EXPECT_EQ(TvConfig::GetLayout(), 0);
    EXPECT_EQ(TvConfig::GetAutomapSize(), 20);

    // Changes Brom alone. Back on Alda the size must still be 20; a shared record would give 30.
    TvConfig::SetAutomapSize(30);
    screen.calls.clear();
    TvConfig::UseConfig("Alda");
    EXPECT_EQ(list_length(), 2);
    EXPECT_EQ(TvConfig::GetAutomapSize(), 20);
    // Switching to a known record brings the screen in line with it.
    EXPECT_NE(screen.joined().find("theme 0"), std::string::npos);
    // Same fonts and line height: the text is not laid out again.
    EXPECT_NE(screen.joined().find("layout_helper, button_font_resync"), std::string::npos) << screen.joined();
}

// A login re-applies the fonts; the text is laid out again (font_resync)
// only when the font or the line height changes, since that costs time in
// proportion to the scrollback.
TEST_F(Preferences, LoginLaysTheTextOutAgainOnlyWhenItsFontChanged) {
    // Lives on the stack and serves as the application font for this test. The global must be
    // cleared again before the test returns.
    voro_font text(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "",
                   wxFONTENCODING_DEFAULT);
    global_font = &text;
    global_font_size = 10;
    // The start record already has a name, so the next login makes a second record instead of
    // renaming the first.
    start_with_record("Alda");
    TvConfig::UseConfig("Brom");
    tvconfig* alda = TvConfig::get("Alda");
    tvconfig* brom = TvConfig::get("Brom");
    ASSERT_TRUE(alda && brom);
    const struct {
        const char* what;
        int brom_size, brom_compact;
        bool resync;
    } cases[] = {
        {"same font", 10, 0, false},
        {"other size", 12, 0, true},
        {"same again", 12, 0, false},
        {"compact line height", 12, 1, true},
    };
    for (const auto& c : cases) {
        brom->font_size = c.brom_size;
        brom->compact_mode = c.brom_compact;
        TvConfig::UseConfig("Alda");
        // Taken after the switch to Alda, so that only rebuilds caused by the switch to Brom are
        // counted.
        int rebuilds = text.rebuild_count();
        screen.calls.clear();
        TvConfig::UseConfig("Brom");
        // The comma and space in front matter: button_font_resync also contains font_resync, but
        // there an underscore comes before it.
        bool resynced = screen.joined().find(", font_resync") != std::string::npos;
        EXPECT_EQ(resynced, c.resync) << c.what << ": " << screen.joined();
        // The font is rebuilt exactly when the size differs. In the last row both sizes are 12 and
        // only the line height changes, so the text is laid out again while the font is not
        // rebuilt.
        EXPECT_EQ(text.rebuild_count() != rebuilds, c.brom_size != alda->font_size) << c.what;
        EXPECT_EQ(text.GetPointSize(), c.brom_size) << c.what;
        // After the row with size 12, Alda gets 12 too, so the "same again" row compares 12 with
        // 12 and must not lay the text out.
        alda->font_size = c.brom_size;  // the next row starts from this size
    }
    global_font = nullptr;
}

// Found by the 4 KB cost budget: login tags alternating between two names
// refreshed themes, menus, scroll bars and layout at every switch, although
// the two records (one copied from the other) show the same.
TEST_F(Preferences, SwitchingToARecordThatShowsTheSameChangesNothingOnScreen) {
    start_with_record("Alda");
    TvConfig::UseConfig("Brom");  // a copy of Alda's settings
    screen.calls.clear();
    // Twenty switches in all, none of which may reach the screen, although the current record
    // changes every time.
    for (int i = 0; i < 10; i++) {
        TvConfig::UseConfig("Alda");
        TvConfig::UseConfig("Brom");
    }
    EXPECT_EQ(screen.joined(), "");
    EXPECT_EQ(TvConfig::GetName(), "Brom");
    // Written into the stored record while Brom is current, so the difference can only appear on
    // the switch to Alda.
    TvConfig::get("Alda")->automap_size = 30;
    TvConfig::UseConfig("Alda");
    EXPECT_NE(screen.joined().find("automap 30"), std::string::npos) << "a difference is shown";
}

// Each new login name used to add a record found by walking the list: a
// server sending thousands of names slowed every login and filled memory.
TEST_F(Preferences, EndlessNewLoginNamesStopMakingRecordsAtTheCap) {
    // Alda counts towards the limit. Of the new names, Name0 up to the one numbered RECORDS_MAX -
    // 2 therefore get a record, which makes RECORDS_MAX in all, and the remaining 51 names get
    // none.
    start_with_record("Alda");
    for (int i = 0; i < TvConfig::RECORDS_MAX + 50; i++)
        TvConfig::UseConfig(wxString::Format("Name%d", i));
    EXPECT_EQ(list_length(), TvConfig::RECORDS_MAX);
    const wxString last = wxString::Format("Name%d", TvConfig::RECORDS_MAX - 2);
    EXPECT_EQ(TvConfig::GetName(), last) << "the last name that got a record stays current";
    EXPECT_EQ(loaded_config_name, last) << "the system file names the record in use";
    // Records are kept in the order they were added: Alda first, then Name0, so Name5 is six steps
    // after the head. The lookup by name must lead to that same record.
    EXPECT_EQ(TvConfig::get("Name5"), TvConfig::Instance()->config_list->next->next->next->next->next->next->config);
    TvConfig::UseConfig("Alda");
    EXPECT_EQ(TvConfig::GetName(), "Alda") << "known characters still switch";
    // Renaming must reach the lookup as well: the old name finds nothing any more and the new one
    // finds the current record.
    TvConfig::SetName("Renamed");
    EXPECT_EQ(TvConfig::get("Alda"), nullptr);
    EXPECT_EQ(TvConfig::get("Renamed"), TvConfig::Instance()->current);
}

TEST_F(Preferences, UseDefaultPrefsKeepsThemesFontsAndName) {
    // This pointer is read again after the call, so the defaults must be written into the same
    // record and not into a replacement.
    tvconfig* c = start_with_record("Bob");
    // Written directly, so that no screen call is made before the one under test. Values away from
    // the defaults, such as 100 where a fresh record has 48 for the input height, show whether a
    // field was kept.
    c->current_theme = 40;
    c->current_background_theme = 2;
    c->theme_bg_setting = 0;
    c->font_colors_setting = 2;
    c->font = "Serif 12";
    c->font_size = 12;
    c->button_font_size = 9;
    c->input_height = 100;
    c->hp_display = 1;
    c->button_tooltips = 1;
    c->current_layout = 0;
    c->automap_size = 33;
    c->channel_window_enable = 1;
    c->local_echo = 0;
    c->colorflash_enable = 0;
    c->compact_mode = 1;
    c->log_sessions = 1;
    TvConfig::UseDefaultPrefs();

    // The fields up to log_sessions must survive. Besides themes, fonts and name, these include
    // the input height, hp_display, the tooltips and the session log.
    EXPECT_EQ(c->current_theme, 40);
    EXPECT_EQ(c->current_background_theme, 2);
    EXPECT_EQ(c->theme_bg_setting, 0);
    EXPECT_EQ(c->font_colors_setting, 2);
    EXPECT_EQ(c->font, "Serif 12");
    EXPECT_EQ(c->font_size, 12);
    EXPECT_EQ(c->button_font_size, 9);
    EXPECT_EQ(c->input_height, 100);
    EXPECT_EQ(c->hp_display, 1);
    EXPECT_EQ(c->button_tooltips, 1);
    EXPECT_EQ(c->name, "Bob");
    EXPECT_EQ(c->log_sessions, 1) << "a log the player asked for goes on";

    // These go back to the values of a fresh record, which FreshRecordHoldsTheDefaults lists
    // through the getters.
    EXPECT_EQ(c->current_layout, 2);
    EXPECT_EQ(c->automap_size, 11);
    EXPECT_EQ(c->channel_window_enable, 0);
    EXPECT_EQ(c->local_echo, 1);
    EXPECT_EQ(c->colorflash_enable, 1);
    EXPECT_EQ(c->compact_mode, 0);
    const std::string calls = screen.joined();
    EXPECT_NE(calls.find("check 12370 &Enable Local Echo=1"), std::string::npos);
    EXPECT_NE(calls.find("check 12352 Left Bottom=1"), std::string::npos);
    // The expected ending has 19 characters: 13 for layout_helper, 2 for the separator and 4 for
    // flag. This fixes the layout update and the change flag as the last two calls.
    EXPECT_EQ(calls.substr(calls.size() - 19), "layout_helper, flag");
}

TEST_F(Preferences, RefreshPrefsChecksEveryItemAndShowsThePanels) {
    tvconfig* c = start_with_record("Bob");
    c->group_status_display = 7;  // no item for that value
    TvConfig::RefreshPrefs();
    // The whole sequence is compared, so a new preference with a menu item needs its entry at the
    // right place here. No group item appears because 7 matches none, and the theme items are
    // missing because RefreshThemes() checks those.
    EXPECT_EQ(screen.joined(),
              "check 12352 Left Bottom=1, check 12357 &Status Bar=1, check 12358 S&ky Bar=1, "
              "check 12359 HP Bar=1, check 12361 Enemy HP Bar=1, check 12360 E&xp Bar=1, status_panels, "
              "check 12367 Show &Color Flash Events=1, check 12468 Log Sess&ions=0, "
              "check 12365 Tabbed &Channel Window=0, "
              "check 12366 D&uplicate Channel Sends in Main Window=1, channel 0, "
              "check 12353 &Popup Buttons=1, check 12356 &Function Key Buttons=0, "
              "check 12355 &Direction Buttons=0, check 12354 &Hint Buttons=1, check 12372 Main Scrollbar=1, "
              "check 12375 Compact Font=0, check 12410 &Automap=1, check 12411 Docked Map=1, automap 11, "
              "menu_items, enable_automap, scrollbars, flag, check 12471 Desktop No&tifications=1");
    screen.calls.clear();
    TvConfig::RefreshThemes();
    // The defaults of a fresh record as menu items: button theme 0 is Yellow, background colour 70
    // is Cyan and background style 3 is Maze2.
    EXPECT_EQ(screen.joined(), "check 12389 Yellow=1, check 12383 Cyan=1, check 12399 Maze2=1, theme 0, flag");
}

TEST_F(Preferences, SavedPaletteFollowsTheSetterAndARecordSwitch) {
    // The palette is a global that the fixture does not show itself restoring, so the test keeps
    // the old pointer and puts it back at the end.
    const int* saved = ansi_palette;
    tvconfig* c = start_with_record("Bob");
    struct {
        int colors;
        const int* palette;
    } cases[] = {
        {1, ansi_color_bright}, {2, ansi_color_zmud},    {3, ansi_color_gmud},
        {0, ansi_color_default}, {7, ansi_color_default}, {-1, ansi_color_default},
    };
    for (const auto& k : cases) {
        // Cleared for every row. The last three rows expect the same default palette, and without
        // this a setter that did nothing for 7 or -1 would still pass.
        ansi_palette = nullptr;
        TvConfig::SetFontColors(k.colors);
        EXPECT_EQ(ansi_palette, k.palette) << "SetFontColors(" << k.colors << ")";
    }
    // A login switches records: the new character's palette applies.
    c->font_colors_setting = 2;
    // Starting from a different palette, with the field written past the setter, shows that
    // RefreshPrefs() itself applies the record's choice.
    ansi_palette = ansi_color_default;
    TvConfig::RefreshPrefs();
    EXPECT_EQ(ansi_palette, ansi_color_zmud);
    ansi_palette = saved;
}

TEST_F(Preferences, PopupDataIsFoundByExactNameAndSavedAtTheFront) {
    start_with_record("Bob");
    // An unknown name gives zeroed data that already carries the requested name, and the later
    // list length shows that asking adds no entry.
    popup_data unknown = TvConfig::GetPopupData("chat");
    EXPECT_STREQ(unknown.name, "chat");
    // The bitwise OR of the six numbers is 0 only if all of them are 0.
    EXPECT_EQ(unknown.x | unknown.y | unknown.width | unknown.height | unknown.text_width | unknown.text_height, 0);

    popup_data a = {};
    strcpy(a.name, "chat");
    a.x = 5;
    a.width = 200;
    TvConfig::SavePopupData(a);
    popup_data b = {};
    strcpy(b.name, "who");
    b.y = 7;
    TvConfig::SavePopupData(b);
    // Saved a second time under a known name. The entry is updated where it stands: the list was
    // who, chat and must remain so, with x now 6. Moving it would put chat in front, and adding it
    // would give three entries.
    a.x = 6;
    TvConfig::SavePopupData(a);

    popup_data_node* list = TvConfig::Instance()->current->popup_list;
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->data.name, "who");
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->next, nullptr);
    EXPECT_EQ(TvConfig::GetPopupData("chat").x, 6);
    EXPECT_EQ(TvConfig::GetPopupData("chat").width, 200);
    // The case differs, so this is an unknown name and gets zeroes.
    EXPECT_EQ(TvConfig::GetPopupData("Chat").x, 0);

    std::string long_name(300, 'p');
    popup_data cut = TvConfig::GetPopupData(long_name.c_str());
    // The name field is a fixed array, so 300 characters are cut to 99, followed by the
    // terminating zero.
    EXPECT_EQ(strlen(cut.name), 99u);
    EXPECT_EQ(TvConfig::GetPopupData(nullptr).name[0], 0);
}

TEST_F(Preferences, CopyKeepsEverySettingAndThePopupOrder) {
    tvconfig source;
    source.name = "Bob";
    source.font = "Mono 9";
    source.sky_bar = 0;
    source.current_background_theme = 90;
    // append_popup() adds at the end, unlike SavePopupData(), which puts a new name in front.
    for (const char* n : {"one", "two", "three"}) {
        popup_data p = {};
        strcpy(p.name, n);
        source.append_popup(p);
    }
    tvconfig copy;
    // Assignment to an existing record, not copy construction, is what is tested here.
    copy = source;
    EXPECT_EQ(copy.name, "Bob");
    EXPECT_EQ(copy.font, "Mono 9");
    EXPECT_EQ(copy.sky_bar, 0);
    EXPECT_EQ(copy.current_background_theme, 90);
    std::string order;
    for (popup_data_node* n = copy.popup_list; n; n = n->next)
        order += std::string(n->data.name) + " ";
    // A copy that pushed every node to the front would give "three two one ".
    EXPECT_EQ(order, "one two three ");
}

TEST_F(Preferences, SanityCheckBoundsLoadedValues) {
    const struct {
        // A pointer to member lets a single table cover different fields.
        int tvconfig::*field;
        // The rows show three kinds of repair. Sizes outside their range go back to the default:
        // automap 401 gives 11 while 400 stays. The layout moves to the nearest end, -3 to 0 and 7
        // to 2. Switches keep their lowest bit, so 2 gives 0, while 3 and -1 give 1. Theme codes
        // pass unchanged, since choosing a theme deals with unknown codes.
        int loaded, expected;
    } cases[] = {
        {&tvconfig::automap_size, 0, 11},          {&tvconfig::automap_size, 400, 400},
        {&tvconfig::automap_size, 401, 11},        {&tvconfig::input_height, 23, 48},
        {&tvconfig::input_height, 24, 24},         {&tvconfig::input_height, 801, 48},
        {&tvconfig::channel_window_height, 81, 25}, {&tvconfig::channel_window_height, 9, 25},
        {&tvconfig::channel_window_height, 80, 80}, {&tvconfig::current_layout, -3, 0},
        {&tvconfig::current_layout, 7, 2},         {&tvconfig::current_layout, 1, 1},
        {&tvconfig::theme_bg_setting, 5, 3},       {&tvconfig::theme_bg_setting, -1, 3},
        {&tvconfig::theme_bg_setting, 4, 4},       {&tvconfig::local_echo, 2, 0},
        {&tvconfig::local_echo, 3, 1},             {&tvconfig::hp_display, -1, 1},
        {&tvconfig::group_status_display, 3, 0},   {&tvconfig::group_status_display, 2, 2},
        {&tvconfig::font_colors_setting, 4, 0},    {&tvconfig::font_colors_setting, 3, 3},
        {&tvconfig::font_size, 1, 10},             {&tvconfig::font_size, 151, 10},
        {&tvconfig::font_size, 150, 150},          {&tvconfig::button_font_size, 100000, 10},
        {&tvconfig::current_theme, 12345, 12345},  {&tvconfig::current_background_theme, -5, -5},
    };
    for (const auto& c : cases) {
        // A fresh record for each row, so that only the field under test is out of range.
        tvconfig record;
        record.*c.field = c.loaded;
        sanity_check_system_config(&record);
        EXPECT_EQ(record.*c.field, c.expected) << "loaded " << c.loaded;
    }
}

TEST_F(Preferences, DefaultUuidIsDfltAndLowerCaseHex) {
    xrand_test_reset();
    // A marker value: making a default identifier must leave the creation time as it is, which is
    // checked after the rounds.
    global_uuid_create_time = 77;
    for (int round = 0; round < 20; round++) {
        create_default_uuid();
        // Four letters and 28 hex digits. The length has to be certain before the loop below,
        // because strchr() also finds the terminating zero and would accept it as a digit.
        ASSERT_EQ(strlen(global_uuid), 32u);
        EXPECT_EQ(std::string(global_uuid, 4), "DFLT");
        for (int i = 4; i < 32; i++)
            EXPECT_TRUE(strchr("0123456789abcdef", global_uuid[i]) != nullptr) << global_uuid;
    }
    EXPECT_EQ(global_uuid_create_time, 77);
}

TEST_F(Preferences, DefaultUuidDoesNotFollowTheTimeStirredGenerator) {
    // Two clients started in the same second have generators in the same
    // state; their identifiers must still differ.
    xrand_test_reset();
    create_default_uuid();
    // Copied into a string, since the next call overwrites global_uuid.
    std::string first = global_uuid;
    // Puts the generator back where it was before the first identifier. If the digits came from it
    // alone, both identifiers would be equal.
    xrand_test_reset();
    create_default_uuid();
    EXPECT_NE(std::string(global_uuid), first);
    EXPECT_EQ(std::string(global_uuid, 4), "DFLT");
    EXPECT_EQ(strlen(global_uuid), 32u);
}

TEST_F(Preferences, SetUuidCopiesAtMost32CharactersAndStampsTheTimes) {
    set_uuid("");
    EXPECT_EQ(std::string(global_uuid, 4), "DFLT");
    EXPECT_EQ(global_uuid_create_time, 0);
    set_uuid(nullptr);
    EXPECT_EQ(std::string(global_uuid, 4), "DFLT");

    // 37 characters, of which the first 32 are kept and EXTRA is dropped.
    set_uuid("0123456789abcdef0123456789abcdefEXTRA");
    EXPECT_STREQ(global_uuid, "0123456789abcdef0123456789abcdef");
    // The bound merely tells a real clock time in seconds from the 0 of the default identifier.
    // Both voting times must get the very same stamp.
    EXPECT_GT(global_uuid_create_time, 1600000000);
    EXPECT_EQ(global_last_voting_time, global_uuid_create_time);
    EXPECT_EQ(global_last_voting_reminder_time, global_uuid_create_time);
}

namespace {

// Test fonts in place of the application fonts (the fixture puts the
// application's own back).
struct test_fonts {
    voro_font text{10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "", wxFONTENCODING_DEFAULT};
    voro_font small{8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "", wxFONTENCODING_DEFAULT};
    voro_font large{10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "", wxFONTENCODING_DEFAULT};

    // The members are already constructed when this body runs, so the globals can point at them.
    test_fonts() {
        global_font = &text;
        global_button_small_font = &small;
        global_button_large_font = &large;
    }
    // Clears the globals before the members are destroyed, so that no pointer to a dead font
    // remains.
    ~test_fonts() { global_font = global_button_small_font = global_button_large_font = nullptr; }
};

}  // namespace

TEST_F(Preferences, ApplyFontTakesAcceptedDescriptionsAndOtherwiseOnlySizes) {
    // Hides the fixture's member of the same name. It has to exist before the record is made,
    // because a new record takes its font description and sizes from the global fonts, as the next
    // checks show.
    test_fonts fonts;
    tvconfig* c = start_with_record();
    EXPECT_EQ(c->font, fonts.text.GetNativeFontInfoDesc());
    EXPECT_EQ(c->button_font_size, 8);

    // The description says 7 points but font_size says 14. The size field wins, while the bold
    // weight comes from the description.
    c->font = "Serif Bold 7";
    c->font_size = 14;
    c->button_font = "";
    c->button_font_size = 9;
    TvConfig::apply_font();
    EXPECT_EQ(global_font_size, 14);
    EXPECT_EQ(fonts.text.GetPointSize(), 14);
    EXPECT_EQ(fonts.text.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(fonts.small.GetPointSize(), 9);
    // The large button font follows the small one at two points more, 9 + 2 = 11.
    EXPECT_EQ(fonts.large.GetPointSize(), 11);
    EXPECT_EQ(fonts.small.GetWeight(), wxFONTWEIGHT_NORMAL);

    // Storing a font takes both its description and its point size into the record.
    TvConfig::SetFont(&fonts.text);
    EXPECT_EQ(TvConfig::GetFontName(), fonts.text.GetNativeFontInfoDesc());
    EXPECT_EQ(TvConfig::GetFontSize(), 14);
}

// The fixture keeps the application fonts out of reach and the test installs none, so apply_font()
// must manage without them and still set the global size.
TEST_F(Preferences, ApplyFontWithoutFontsOnlySetsTheSize) {
    tvconfig* c = start_with_record();
    c->font_size = 14;
    TvConfig::apply_font();
    EXPECT_EQ(global_font_size, 14);
}
