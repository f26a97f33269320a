// The menu bar: its items, check marks and commands, the log file save,
// the font dialogs, the web and help items, and the server's "config"
// commands.
#include <gtest/gtest.h>
#include <wx/progdlg.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "main.h"
#include "menus.h"
#include "release.h"
#include "settings.h"
#include "socket.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_automap.h"
#include "voro_command_button.h"
#include "voro_font.h"
#include "voro_hint_buttons.h"
#include "voro_lineedit.h"
#include "voro_main_window.h"
#include "voro_status_display.h"
#include "window_fixture.h"

namespace {

// Starts with a newline, so it can be put directly behind a text and still stand on its own line.
const std::string DASHES = "\n-----------------------------------------------------";

// What the log file dialog answers next.
log_file_choice next_log_choice;
// Takes the place of the real dialog, which would wait for a user. A test sets next_log_choice
// first and the answer comes back at once.
log_file_choice fake_log_dialog(wxWindow*) { return next_log_choice; }

// What the font dialog answers next, and the font it was opened with.
int next_font_ok = 0;
wxFont next_font;
wxFont font_dialog_initial;
// Like a real dialog, it leaves *chosen alone on cancel, so the caller has to go by the return
// value. The font it was opened with is kept for the tests to check.
int fake_font_dialog(wxWindow*, const wxFont& initial, wxFont* chosen) {
    font_dialog_initial = initial;
    if (next_font_ok)
        *chosen = next_font;
    return next_font_ok;
}

class MenusTest : public MainWindowFixture {
protected:
    MenusTest() { show_window = first_tick_connects = false; }  // no connection unless a test opens one

    // The hooks and their answers are in place before the base class sets up, so no real dialog
    // can be reached from the window. home is used before that call too, so it must exist from the
    // fixture's construction on.
    void SetUp() override {
        saved_font_size = global_font_size;
        choose_log_file = fake_log_dialog;
        choose_font = fake_font_dialog;
        next_log_choice = log_file_choice();
        next_font_ok = 0;
        opener_log = (home->path / "opened.txt").string();
        MainWindowFixture::SetUp();
    }
    // The base class cleans up first, and only then are the globals put back: preferences,
    // palette, dialog hooks and text font. They outlive a single test, so a value left behind
    // would change the tests that follow.
    void TearDown() override {
        MainWindowFixture::TearDown();
        TvConfig::UseDefaultPrefs();
        TvConfig::SetFontColors(0);
        select_ansi_palette(0);
        choose_log_file = show_log_file_dialog;
        choose_font = show_font_dialog;
        // global_font_size and the size inside global_font are two separate values that have to
        // agree, so both are restored together.
        if (global_font_size != saved_font_size) {
            global_font_size = saved_font_size;
            global_font->SetPointSize(saved_font_size);
        }
    }

    // Sends the event a menu choice would send. ProcessEvent returns only after the handlers have
    // run, so the result can be checked on the next line. No menu is really clicked, so a check
    // mark that changes was changed by the window's own code.
    void command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(mw);
        mw->GetEventHandler()->ProcessEvent(event);
    }
    bool checked(int id) { return mw->menu_bar->IsChecked(id); }
    bool enabled(int id) { return mw->menu_bar->IsEnabled(id); }

    // What the display got after a clear.
    void clear_display() { mw->main_display->clear_scrollback(); }

    // A URL opener that appends its argument to opener_log.
    void record_opened_urls() {
        std::string script = (home->path / "opener.sh").string();
        // The script adds its first argument as one line to opener_log, so the number of lines is
        // the number of addresses opened so far.
        write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opener_log + "'\n");
        chmod(script.c_str(), 0755);
        // url_opener holds only a pointer to the characters. The path is therefore kept in a
        // member, which lives as long as the test, and not in the local string.
        opener_path = script;
        url_opener = opener_path.c_str();
    }
    // Waits until the log has the given number of lines, at most 300 rounds of 10 ms, because the
    // opener runs as a separate process. When time runs out it returns what is there, and the
    // caller's comparison then fails and shows the difference.
    std::string wait_opened(size_t lines) {
        std::string text;
        for (int i = 0; i < 300; i++) {
            text = read_file(opener_log);
            size_t n = 0;
            for (char c : text)
                n += c == '\n';
            if (n >= lines)
                break;
            wxTheApp->Yield(true);
            usleep(10000);
        }
        return text;
    }

    int saved_font_size = 0;
    std::string opener_log, opener_path;
};

// ---------------------------------------------------------------------------
// Structure and check marks

TEST_F(MenusTest, MenusInOrder) {
    const char* titles[] = {"&File", "&Preferences", "&Themes", "&Windows", "&Maps", "Online &Info", "&Help"};
    // Stops the test on a wrong number of menus, so that the loop does not ask for a label beyond
    // the last menu.
    ASSERT_EQ(mw->menu_bar->GetMenuCount(), sizeof(titles) / sizeof(titles[0]));
    for (size_t i = 0; i < sizeof(titles) / sizeof(titles[0]); i++)
        EXPECT_EQ(mw->menu_bar->GetMenuLabel(i), titles[i]);
    EXPECT_EQ(mw->GetMenuBar(), mw->menu_bar);
}

TEST_F(MenusTest, ItemsHaveTheirLabelsAndKinds) {
    struct {
        int id;
        const char* label;
        wxItemKind kind;
    } rows[] = {
        {12345, "&Connect", wxITEM_NORMAL},
        {12347, "&Save Logfile", wxITEM_NORMAL},
        {12348, "E&xit", wxITEM_NORMAL},
        {12351, "Left Top", wxITEM_RADIO},
        {12363, "Horizontal", wxITEM_RADIO},
        {12366, "D&uplicate Channel Sends in Main Window", wxITEM_CHECK},
        {12376, "Enable Sounds", wxITEM_CHECK},
        {12468, "Log Sess&ions", wxITEM_CHECK},
        {12469, "&Open Log Folder", wxITEM_NORMAL},
        {12470, "Highli&ghts...", wxITEM_NORMAL},
        {12471, "Desktop No&tifications", wxITEM_CHECK},
        {12377, "Use Default Preferences", wxITEM_NORMAL},
        {12390, "YGreen", wxITEM_RADIO},
        {12386, "Grey", wxITEM_RADIO},
        {12400, "Bubbles", wxITEM_RADIO},
        {12403, "ZMud Font Colors", wxITEM_RADIO},
        {12375, "Compact Font", wxITEM_CHECK},
        {12409, "Change &Button Font", wxITEM_NORMAL},
        {12462, "Not Connected", wxITEM_NORMAL},
        {12424, "&Online Maps", wxITEM_NORMAL},
        {12411, "Docked Map", wxITEM_CHECK},
        {12416, "Decrease Map Size", wxITEM_NORMAL},
        {12432, "F.A.&Q.", wxITEM_NORMAL},
        {12435, "&Check for Updates", wxITEM_NORMAL},
        {12434, "&About", wxITEM_NORMAL},
    };
    for (const auto& r : rows) {
        wxMenuItem* item = mw->menu_bar->FindItem(r.id);
        // An assertion and not an expectation, since the next lines use the pointer.
        ASSERT_TRUE(item) << r.id;
        EXPECT_EQ(item->GetItemLabel(), r.label) << r.id;
        EXPECT_EQ(item->GetKind(), r.kind) << r.id;
    }
    EXPECT_FALSE(enabled(12462));
    EXPECT_FALSE(mw->menu_bar->FindItem(12422)) << "the guides page has a handler but no item";
    EXPECT_FALSE(mw->menu_bar->FindItem(12428));
    // "&Maps" of the info menu shares its id with "&Online Maps".
    wxMenu* info = mw->menu_bar->GetMenu(5);
    // Asked of the whole bar, this id yields the "&Online Maps" item, as the table above shows.
    // The second item can only be reached by asking its own menu.
    ASSERT_TRUE(info->FindItem(12424));
    EXPECT_EQ(info->FindItem(12424)->GetItemLabel(), "&Maps");
}

// The end of the Preferences menu, separators as "-".
TEST_F(MenusTest, PlayerToolsStandBetweenSoundsAndDefaults) {
    wxMenu* prefs = mw->menu_bar->GetMenu(mw->menu_bar->FindMenu("&Preferences"));
    std::vector<std::string> labels;
    for (wxMenuItem* item : prefs->GetMenuItems())
        labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().ToStdString());
    // Guards the step of eight entries back from the end, which would leave the vector if it were
    // shorter.
    ASSERT_GE(labels.size(), 8u);
    std::vector<std::string> tail(labels.end() - 8, labels.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Enable Sounds", "-", "Log Sess&ions", "&Open Log Folder",
                                              "Highli&ghts...", "Desktop No&tifications", "-",
                                              "Use Default Preferences"}));
}

// The items added to the Preferences menu take letters no other item of
// the menu uses, so that Alt+P and a letter still reach every item.
TEST_F(MenusTest, AddedPreferencesItemsHaveLettersOfTheirOwn) {
    wxMenu* prefs = mw->menu_bar->GetMenu(mw->menu_bar->FindMenu("&Preferences"));
    // Counts, for each letter in lower case, how many labels have it behind their ampersand. "Log
    // Sess&ions" counts for i and "Highli&ghts..." for g.
    std::map<wxChar, int> uses;
    for (wxMenuItem* item : prefs->GetMenuItems()) {
        wxString label = item->GetItemLabel();
        int at = label.Find('&');
        // Labels without an ampersand, or with one as the last character, have no letter to count.
        if (at != wxNOT_FOUND && size_t(at) + 1 < label.length())
            uses[wxTolower(label[size_t(at) + 1])]++;
    }
    for (int id : {12468, 12469, 12470, 12471}) {
        wxString label = prefs->FindItem(id)->GetItemLabel();
        int at = label.Find('&');
        ASSERT_NE(at, wxNOT_FOUND) << label;
        // One use is the item itself, so 1 means that no other item in the menu shares the letter.
        EXPECT_EQ(uses[wxTolower(label[size_t(at) + 1])], 1) << label;
    }
}

TEST_F(MenusTest, InitialCheckMarksFollowThePreferences) {
    // The old window goes before the preferences change, so the marks checked below can only come
    // from the construction of the new one.
    destroy_window();
    tvconfig* c = TvConfig::Instance()->current;
    c->current_layout = 2;
    c->group_status_display = 2;
    c->current_theme = 80;
    c->current_background_theme = 40;
    c->theme_bg_setting = 4;
    c->font_colors_setting = 1;
    c->status_bar = 0;
    c->keypad_walking = 0;
    c->compact_mode = 1;
    c->automap_display = 0;
    c->log_sessions = 1;
    mw = new_window();
    // Each of these ids stands for one value set above: layout 2 is 12352, group display 2 is
    // 12363 and font colours 1 is 12405, as in the radio and font tests below. The ids in the
    // second loop are alternatives not chosen or switches set to 0.
    for (int id : {12352, 12363, 12394, 12379, 12400, 12405, 12375, 12468})
        EXPECT_TRUE(checked(id)) << id;
    for (int id : {12350, 12351, 12362, 12364, 12357, 12371, 12410})
        EXPECT_FALSE(checked(id)) << id;
    EXPECT_EQ(ansi_palette, ansi_color_bright);
    EXPECT_FALSE(enabled(12412)) << "map sizes need a shown automap";
    // These fields are put back by hand for the tests that follow; the fixture's TearDown resets
    // preferences after that.
    c->current_theme = 0;
    c->current_background_theme = 70;
    c->theme_bg_setting = 3;
    c->log_sessions = 0;
}

TEST_F(MenusTest, CheckItemsToggleTheirPreference) {
    struct {
        int id;
        int (*get)();
    } rows[] = {
        {12357, TvConfig::GetStatusBar},        {12358, TvConfig::GetSkyBar},
        {12359, TvConfig::GetHpbarEnable},      {12361, TvConfig::GetEnemyHpbarEnable},
        {12360, TvConfig::GetExpDisplay},       {12367, TvConfig::GetColorFlash},
        {12365, TvConfig::GetChannelWindow},    {12366, TvConfig::GetChannelDupe},
        {12353, TvConfig::GetPopupDisplay},     {12356, TvConfig::GetFkeyButton},
        {12355, TvConfig::GetDirectionButton},  {12354, TvConfig::GetHintButton},
        {12368, TvConfig::GetCommandPushthrough}, {12370, TvConfig::GetLocalEcho},
        {12369, TvConfig::GetCommandSeparator}, {12371, TvConfig::GetKeypadWalking},
        {12372, TvConfig::GetMwScrollbar},      {12373, TvConfig::GetLockingScrollback},
        {12374, TvConfig::GetUrlHotlinking},    {12375, TvConfig::GetCompactMode},
        {12468, TvConfig::GetLogSessions},
    };
    for (const auto& r : rows) {
        // Two rounds test both directions, whatever the value was at the start, and leave the
        // preference as it was found.
        for (int round = 0; round < 2; round++) {
            int before = r.get();
            command(r.id);
            // before is read each time, so no default is assumed. The getter must return exactly 0
            // or 1 for this to hold.
            EXPECT_EQ(r.get(), !before) << r.id;
            EXPECT_EQ(checked(r.id), r.get() != 0) << r.id;
        }
    }
}

TEST_F(MenusTest, SoundsItemSwitchesTheSoundOff) {
    // Preference and check mark are both set by hand, so the test starts from a known state, and
    // only the way to off is tested.
    TvConfig::Instance()->system_audio_enable = 1;
    mw->menu_bar->Check(12376, true);
    command(12376);
    EXPECT_EQ(TvConfig::GetSystemAudio(), 0);
    EXPECT_FALSE(checked(12376));
}

TEST_F(MenusTest, RadioItemsSetTheirValue) {
    // The ids do not run in step with the stored values: 12387 stores 2 and 12388 stores 40. For
    // layout, group display and background style the value 0 comes after another value, so
    // reaching it is a real change.
    struct {
        int id;
        int (*get)();
        int value;
    } rows[] = {
        {12351, TvConfig::GetLayout, 1},          {12352, TvConfig::GetLayout, 2},
        {12350, TvConfig::GetLayout, 0},          {12364, TvConfig::GetGroupStatus, 1},
        {12363, TvConfig::GetGroupStatus, 2},     {12362, TvConfig::GetGroupStatus, 0},
        {12387, TvConfig::GetButtonTheme, 2},     {12388, TvConfig::GetButtonTheme, 40},
        {12390, TvConfig::GetButtonTheme, 50},    {12393, TvConfig::GetButtonTheme, 1},
        {12395, TvConfig::GetButtonTheme, 90},    {12378, TvConfig::GetBackgroundColor, 2},
        {12382, TvConfig::GetBackgroundColor, 60}, {12385, TvConfig::GetBackgroundColor, 80},
        {12397, TvConfig::GetBackgroundStyle, 1}, {12396, TvConfig::GetBackgroundStyle, 0},
        {12398, TvConfig::GetBackgroundStyle, 2},
    };
    for (const auto& r : rows) {
        command(r.id);
        EXPECT_EQ(r.get(), r.value) << r.id;
        EXPECT_TRUE(checked(r.id)) << r.id;
    }
}

TEST_F(MenusTest, DefaultColorBackgroundChecksYellowCyanMaze2) {
    // The three settings are first moved to other values, 40, 2 and the style of 12400, so that
    // the single command 12401 has something to change in each.
    command(12388);
    command(12378);
    command(12400);
    command(12401);
    EXPECT_EQ(TvConfig::GetButtonTheme(), 0);
    EXPECT_EQ(TvConfig::GetBackgroundColor(), 70);
    EXPECT_EQ(TvConfig::GetBackgroundStyle(), 3);
    // One item changes three radio groups here, so the marks in all three must follow, not just
    // the preferences.
    EXPECT_TRUE(checked(12389));
    EXPECT_TRUE(checked(12383));
    EXPECT_TRUE(checked(12399));
}

TEST_F(MenusTest, UseDefaultPreferences) {
    // Taken from the running configuration, so the test does not depend on which layout is the
    // default.
    const int layout = tvconfig().current_layout;
    // Picks whichever of the two items differs from the current layout, so there is something for
    // the reset to undo.
    command(layout == 0 ? 12351 : 12350);
    command(12357);
    command(12377);
    EXPECT_EQ(TvConfig::GetLayout(), layout);
    // The layouts 0 to 2 have the consecutive ids 12350 to 12352, so the id follows from the
    // value.
    EXPECT_TRUE(checked(12350 + layout));
    EXPECT_EQ(TvConfig::GetStatusBar(), 1);
    EXPECT_TRUE(checked(12357));
}

TEST_F(MenusTest, FontColorsSwitchThePaletteAndSaySo) {
    // Each row differs from the one before it, so each command is a real change. The default comes
    // last and leaves the palette as other tests expect it.
    struct {
        int id;
        int value;
        const int* palette;
        const char* name;
    } rows[] = {
        {12403, 2, ansi_color_zmud, "ZMud-style"},
        {12404, 3, ansi_color_gmud, "GMud-style"},
        {12405, 1, ansi_color_bright, "bright"},
        {12402, 0, ansi_color_default, "default"},
    };
    for (const auto& r : rows) {
        clear_display();
        command(r.id);
        EXPECT_EQ(TvConfig::GetFontColors(), r.value) << r.id;
        EXPECT_EQ(ansi_palette, r.palette) << r.id;
        EXPECT_TRUE(checked(r.id)) << r.id;
        // The display was cleared before the command, so the whole text can be compared and any
        // additional output would fail.
        EXPECT_EQ(display_text(), std::string("\n\n\nFuture text will now use ") + r.name + " ansi colors.\n\n");
    }
}

// ---------------------------------------------------------------------------
// Fonts

TEST_F(MenusTest, BiggerAndSmallerFont) {
    // Number and font object are set together, since the checks below expect the commands to keep
    // the two in step.
    global_font_size = 10;
    global_font->SetPointSize(10);
    command(12406);
    EXPECT_EQ(global_font_size, 11);
    EXPECT_EQ(global_font->GetPointSize(), 11);
    command(12407);
    EXPECT_EQ(global_font_size, 10);
    EXPECT_EQ(global_font->GetPointSize(), 10);
}

TEST_F(MenusTest, SmallerFontStopsAtThree) {
    // One step above the minimum: the first command goes from 4 to 3 and the second has to stay at
    // 3.
    global_font_size = 4;
    global_font->SetPointSize(4);
    command(12407);
    EXPECT_EQ(global_font_size, 3);
    EXPECT_EQ(global_font->GetPointSize(), 3);
    command(12407);
    EXPECT_EQ(global_font_size, 3);
    EXPECT_EQ(global_font->GetPointSize(), 3) << "at the minimum nothing is laid out again";
}

TEST_F(MenusTest, FontDialogOkTakesTheFontAndCancelChangesNothing) {
    const int before = global_font_size;
    // The cancel case runs first, while the font is still the original one, so that a change would
    // be seen.
    next_font_ok = 0;
    command(12408);
    EXPECT_EQ(global_font_size, before);

    next_font_ok = 1;
    // Size and weight both differ from an ordinary text font, so taking over only the size would
    // be noticed.
    next_font = wxFont(14, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    command(12408);
    EXPECT_EQ(font_dialog_initial.GetPointSize(), before) << "the dialog starts with the text font";
    EXPECT_EQ(global_font_size, 14);
    EXPECT_EQ(global_font->GetPointSize(), 14);
    EXPECT_EQ(global_font->GetWeight(), wxFONTWEIGHT_BOLD);
    // The size also has to reach the preferences, or the choice would not be part of the saved
    // settings.
    EXPECT_EQ(TvConfig::GetFontSize(), 14);
}

TEST_F(MenusTest, FontDialogOkWithoutAUsableFontChangesNothing) {
    const int size = global_font_size, small = global_button_small_font->GetPointSize();
    next_font_ok = 1;
    // A default-constructed wxFont is not valid and has no size to take. The dialog says OK all
    // the same, so both commands have to test the font itself.
    next_font = wxFont();
    command(12408);
    command(12409);
    EXPECT_EQ(global_font_size, size);
    EXPECT_TRUE(global_font->IsOk());
    EXPECT_EQ(global_button_small_font->GetPointSize(), small);
}

TEST_F(MenusTest, ButtonFontDialogSetsBothButtonFonts) {
    const int small_before = global_button_small_font->GetPointSize();
    next_font_ok = 0;
    command(12409);
    EXPECT_EQ(global_button_small_font->GetPointSize(), small_before);

    next_font_ok = 1;
    next_font = wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    command(12409);
    EXPECT_EQ(font_dialog_initial.GetPointSize(), small_before);
    EXPECT_EQ(global_button_small_font->GetPointSize(), 9);
    // The large button font follows the small one at two points more: 9 gives 11.
    EXPECT_EQ(global_button_large_font->GetPointSize(), 11);
    EXPECT_EQ(TvConfig::GetButtonFontSize(), 9);
    // Back to the sizes the other tests expect.
    next_font = wxFont(small_before, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    // Done through the menu item so that both button fonts change back. The fixture's TearDown
    // restores the text font only.
    command(12409);
}

// ---------------------------------------------------------------------------
// Automap items

TEST_F(MenusTest, MapSizeItemsFollowTheAutomapSwitch) {
    TvConfig::SetAutomapEnable(1);
    // The preference was set directly and not through an item, so the menus have to be told to
    // enable or grey out their entries.
    mw->enable_menu_items();
    for (int id = 12412; id <= 12416; id++)
        EXPECT_TRUE(enabled(id)) << id;
    // The size items 12412 to 12416 make sense only for a visible map, so this one command has to
    // change six items: its own mark and the five below.
    command(12410);
    EXPECT_EQ(TvConfig::GetAutomapEnable(), 0);
    EXPECT_FALSE(checked(12410));
    for (int id = 12412; id <= 12416; id++)
        EXPECT_FALSE(enabled(id)) << id;
    command(12410);
    EXPECT_EQ(TvConfig::GetAutomapEnable(), 1);
    EXPECT_TRUE(checked(12410));
    for (int id = 12412; id <= 12416; id++)
        EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(MenusTest, DockedMapWhileHiddenShowsAndToggles) {
    // The state tested is hidden but marked as docked. One command then does two things: it shows
    // the map and turns docked from 1 to 0. The second finds the map visible and only turns docked
    // back to 1.
    TvConfig::SetAutomapEnable(0);
    TvConfig::SetAutomapDocked(1);
    command(12411);
    EXPECT_EQ(TvConfig::GetAutomapEnable(), 1);
    EXPECT_EQ(TvConfig::GetAutomapDocked(), 0);
    EXPECT_FALSE(checked(12411));
    EXPECT_TRUE(checked(12410));
    EXPECT_TRUE(enabled(12412));
    command(12411);
    EXPECT_EQ(TvConfig::GetAutomapDocked(), 1);
    EXPECT_TRUE(checked(12411));
}

TEST_F(MenusTest, MapSizeItems) {
    TvConfig::SetAutomapEnable(1);
    struct {
        int id;
        int unit;
    } rows[] = {{12412, 15}, {12414, 7}, {12413, 11}};
    for (const auto& r : rows) {
        command(r.id);
        EXPECT_EQ(mw->automap_display->get_unit_size(), r.unit) << r.id;
    }
    command(12415);
    int bigger = mw->automap_display->get_unit_size();
    EXPECT_GT(bigger, 11);
    command(12416);
    EXPECT_EQ(mw->automap_display->get_unit_size(), 11);
}

TEST_F(MenusTest, ControlKeysOfTheCommandLineKeepTheMenusInStep) {
    voro_line_edit& edit = mw->input_window->line_edit;
    TvConfig::SetAutomapEnable(1);
    mw->enable_menu_items();
    // The second argument stands for the Control key and the third for Shift. Each press is
    // followed by a key-up, so that the next one counts as a new press.
    edit.handle_key_down('M', 1, 0, 0, 0);
    edit.handle_key_up();
    EXPECT_EQ(TvConfig::GetAutomapEnable(), 0);
    EXPECT_FALSE(checked(12410));
    EXPECT_FALSE(enabled(12415)) << "Control M greys out the map sizes";
    edit.handle_key_down('M', 1, 0, 0, 0);
    edit.handle_key_up();
    EXPECT_TRUE(checked(12410));
    EXPECT_TRUE(enabled(12415));

    // Most of these are Control with Shift and a digit, while the first is plain Control. The
    // starting value is read in the loop, so no row relies on a default.
    struct {
        int key, shift, id;
        int (*get)();
    } rows[] = {
        {'P', 0, 12359, TvConfig::GetHpbarEnable},     {'4', 1, 12361, TvConfig::GetEnemyHpbarEnable},
        {'5', 1, 12360, TvConfig::GetExpDisplay},      {'7', 1, 12356, TvConfig::GetFkeyButton},
        {'8', 1, 12353, TvConfig::GetPopupDisplay},    {'9', 1, 12372, TvConfig::GetMwScrollbar},
    };
    for (const auto& r : rows) {
        int before = r.get();
        edit.handle_key_down(r.key, 1, r.shift, 0, 0);
        edit.handle_key_up();
        EXPECT_EQ(r.get(), !before) << r.id;
        EXPECT_EQ(checked(r.id), r.get() != 0) << r.id;
    }

    global_font_size = 10;
    global_font->SetPointSize(10);
    // Control with = and - has to do the same as the bigger and smaller font items: 10 to 11 and
    // back.
    edit.handle_key_down('=', 1, 0, 0, 0);
    edit.handle_key_up();
    EXPECT_EQ(global_font_size, 11);
    edit.handle_key_down('-', 1, 0, 0, 0);
    edit.handle_key_up();
    EXPECT_EQ(global_font_size, 10);
}

// ---------------------------------------------------------------------------
// File menu

TEST_F(MenusTest, ConnectItem) {
    clear_display();
    command(12345);
    ASSERT_NE(global_socket_fd, -1) << "disconnected: the item connects";
    // Takes the connection on the server's side, so that the client has a live peer when the item
    // is used again.
    ASSERT_TRUE(server.accept_client());
    // Connecting writes its own messages, so they are removed before the exact comparison.
    clear_display();
    command(12345);
    EXPECT_EQ(display_text(), "\n\nYou are already connected to the server.\n");
}

TEST_F(MenusTest, DisconnectItem) {
    clear_display();
    command(12346);
    EXPECT_EQ(display_text(), "\n\nYou are not connected to the server.\n");
    connect_now();
    // The same item that only prints a notice while disconnected closes the socket here, without
    // waiting for an answer from the game.
    command(12346);
    EXPECT_EQ(global_socket_fd, -1) << "not logged in: disconnects at once";
}

TEST_F(MenusTest, ClearScrollback) {
    mw->display_write("old text\n");
    command(12349);
    // The old text is gone and only the notice remains, so the clearing has to come before the
    // notice is written.
    EXPECT_EQ(display_text(), "\n\n\nScrollback cleared.\n\n");
}

TEST_F(MenusTest, ExitWhileNotLoggedInStartsTheCountdown) {
    command(12348);
    EXPECT_EQ(global_shutdown_flag, 5);
    // The countdown is a global. It is taken back here so that it does not go on into the next
    // test.
    global_shutdown_flag = 0;
}

// What the log save's progress dialog showed, and whether to press its
// Cancel button.
struct progress_watch {
    // Set by a test before it saves; the other fields are filled in by watch_progress_dialog.
    int press_cancel = 0;
    int updates = 0;
    int had_cancel_button = 0;
    // Set when the poll timer is found running at an update of the dialog, which is when a tick
    // could slip in. No tick is counted as such.
    int poll_tick_ran = 0;
};
// Global because the hook is a plain function pointer and cannot carry a fixture with it.
progress_watch watch;

// Installed as log_save_dialog_updated, so the save calls it with its dialog at each update. It
// records what a user would see at that moment and, if asked, presses Cancel.
void watch_progress_dialog(wxProgressDialog& dialog) {
    watch.updates++;
    wxWindow* cancel = dialog.FindWindow(wxID_CANCEL);
    // A button that exists but is hidden or greyed out would be of no use, so the dialog and the
    // button must both be visible and the button enabled.
    watch.had_cancel_button = dialog.IsShown() && cancel && cancel->IsShown() && cancel->IsEnabled();
    if (main_window && main_window->poll_timer.IsRunning())
        watch.poll_tick_ran = 1;
    if (watch.press_cancel && cancel) {
        // The click is handled before this hook returns, so the save can notice it at the very
        // same update.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(cancel);
        cancel->GetEventHandler()->ProcessEvent(click);
    }
}

class LogSaveTest : public MenusTest {
protected:
    void SetUp() override {
        // The base class goes first, since the lines below write to the window it creates.
        MenusTest::SetUp();
        clear_display();
        // The coloured line contains <, > and &, which HTML has to escape. The second line is
        // written after the colours are reset, so the log holds coloured and plain text.
        mw->main_display->set_color(0, 0x31);
        mw->display_write("red <b> & more\n");
        mw->main_display->reset_colors();
        mw->display_write("plain line\n");
        watch = progress_watch();
        log_save_dialog_updated = watch_progress_dialog;
        folder = home->path / "logs";
        // Starts with an empty folder, as the tests compare its complete contents.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Hook and delay are globals and are put back before the window goes.
        log_save_dialog_updated = saved_dialog_hook;
        log_save_dialog_delay_ms = LOG_SAVE_DIALOG_DELAY_MS;
        std::filesystem::remove_all(folder);
        MenusTest::TearDown();
    }
    // A scrollback of many storage chunks (about 300 KB).
    void fill_long_log() {
        std::string line = std::string(99, 'x') + "\n";
        for (int i = 0; i < 3000; i++)
            mw->display_write(line.c_str());
    }
    // Every file of the log folder by name, with its bytes.
    std::map<std::string, std::string> folder_files() {
        // Comparing two of these maps checks names and contents at once, so an added, missing or
        // altered file makes them differ.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files[entry.path().filename().string()] = read_file(entry.path());
        return files;
    }
    std::string html_of_display() {
        // A temporary file from tmpfile disappears when it is closed, so nothing has to be removed
        // afterwards.
        FILE* f = tmpfile();
        mw->main_display->render_html_to_file(f);
        rewind(f);
        std::string text;
        // An int and not a char, because only then does EOF differ from the byte 0xFF.
        int c;
        while ((c = fgetc(f)) != EOF)
            text.push_back(static_cast<char>(c));
        fclose(f);
        return text;
    }
    // The title holds the time of writing: compared without it.
    static std::string without_title(std::string html) {
        // Removes from the opening tag up to the closing one, which stays. Both sides of a
        // comparison go through this, so the tag left over does no harm.
        size_t a = html.find("<title>"), b = html.find("</title>");
        if (a != std::string::npos && b != std::string::npos)
            html.erase(a, b - a);
        return html;
    }
    // Filter 0 writes HTML and 1 plain text, whatever the file name ends in. An ok of 0 acts as
    // the Cancel of the file dialog. The command runs the whole save before it returns.
    void save(const std::string& path, int filter, int ok = 1) {
        next_log_choice.ok = ok;
        next_log_choice.path = path;
        next_log_choice.filter = filter;
        command(12347);
    }

    std::filesystem::path folder;
    void (*saved_dialog_hook)(wxProgressDialog&) = log_save_dialog_updated;
};

TEST_F(LogSaveTest, HtmlFilterWritesTheHtmlLog) {
    std::string path = (home->path / "log.html").string();
    // Rendered before the save, because the save adds its own message to the display afterwards.
    std::string expected = html_of_display();
    save(path, 0);
    EXPECT_EQ(without_title(read_file(path)), without_title(expected));
    EXPECT_NE(read_file(path).find("<span class=\"red\">red &lt;b&gt; &amp; more\n</span>"), std::string::npos);
    std::string text = display_text();
    EXPECT_NE(text.find("\n\nHTML log saved to file '" + path + "'.\n\n"), std::string::npos) << text;
}

TEST_F(LogSaveTest, TextFilterWritesThePlainLog) {
    std::string path = (home->path / "log.txt").string();
    std::string expected = display_text();
    save(path, 1);
    EXPECT_EQ(read_file(path), expected);
    EXPECT_NE(display_text().find("\n\nPlain text log saved to file '" + path + "'.\n\n"), std::string::npos);
    // An existing file is replaced.
    write_file(path, std::string(100000, 'x'));
    // Taken afresh, since the message of the first save is now part of the display. The old file
    // is 100000 bytes, far longer than the log, so a leftover tail would show.
    expected = display_text();
    save(path, 1);
    EXPECT_EQ(read_file(path), expected);
}

TEST_F(LogSaveTest, CancelOrBadPathWritesNoFile) {
    std::string before = display_text();
    std::string cancelled = (home->path / "cancelled.txt").string();
    // The last argument is the dialog's Cancel: no file and no message.
    save(cancelled, 1, 0);
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    EXPECT_EQ(display_text(), before) << "cancel says nothing";

    save("", 0);
    EXPECT_NE(display_text().find("\n\nError - unable to open file, no name specified?"), std::string::npos);

    // An ordinary file that is then used as if it were a folder, so the path below it cannot be
    // opened.
    write_file(home->path / "a-file", "x");
    struct {
        std::string path;
    } bad[] = {
        {(home->path / "missing-folder" / "log.html").string()},
        {(home->path / "a-file" / "log.html").string()},  // a folder that is a file
        {home->path.string()},                              // a folder itself
    };
    for (const auto& b : bad) {
        save(b.path, 0);
        EXPECT_NE(display_text().find("\n\nError - unable to open file '" + b.path + "'.\nLogfile was not saved!\n\n"),
                  std::string::npos)
            << b.path;
    }
    // The save must not create missing folders on the way to its error message.
    EXPECT_FALSE(std::filesystem::exists(home->path / "missing-folder"));
}

TEST_F(LogSaveTest, PipeWithoutReaderDoesNotHangTheClient) {
    std::string fifo = (home->path / "log.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing normally waits until someone reads from it, and here nobody does.
    // The save has to return with the error; otherwise the test would hang at this line.
    save(fifo, 1);
    EXPECT_NE(display_text().find("\n\nError - unable to open file '" + fifo + "'.\nLogfile was not saved!\n\n"),
              std::string::npos);
    unlink(fifo.c_str());
}

// A long save: the progress shows with a Cancel button, and a cancelled
// save leaves the folder as it was (a file under the name untouched, no
// partial file beside it).
TEST_F(LogSaveTest, LongSaveCouldNotBeCancelled) {
    struct {
        int filter;
        const char* existing;  // null: no file under the name
    } cases[] = {{0, nullptr}, {1, nullptr}, {0, "old html\n"}, {1, "old text\n"}};
    fill_long_log();
    // With no delay the dialog comes up at once, so the test does not depend on how long the save
    // takes.
    log_save_dialog_delay_ms = 0;
    watch.press_cancel = 1;
    for (const auto& c : cases) {
        std::string path = (folder / "log.txt").string();
        std::filesystem::remove(path);
        if (c.existing)
            write_file(path, c.existing);
        // Taken after the existing file is in place, so the comparison at the end covers that
        // file's contents too.
        std::map<std::string, std::string> before = folder_files();
        std::string shown = display_text();
        watch.updates = 0;
        save(path, c.filter);
        EXPECT_EQ(watch.updates, 1) << "cancelled at its first update";
        EXPECT_TRUE(watch.had_cancel_button);
        // The texts are about 300 KB, and comparing them inside EXPECT_TRUE keeps both out of the
        // output when they differ.
        EXPECT_TRUE(display_text() == shown + "\n\nLogfile was not saved!\n\n") << c.filter;
        EXPECT_EQ(folder_files(), before) << c.filter << (c.existing ? " over a file" : "");
    }
}

// A disk that fills up (or a file size limit) while the log is written is
// reported as such, and leaves no partial file under the name.
TEST_F(LogSaveTest, FullDiskWasReportedAsSaved) {
    // Both formats are tried with and without a file under the name, because a failed save must
    // also leave the old file's contents alone.
    struct {
        int filter;
        const char* existing;
    } cases[] = {{0, nullptr}, {1, nullptr}, {0, "old html\n"}, {1, "old text\n"}};
    fill_long_log();
    for (const auto& c : cases) {
        std::string path = (folder / "log.txt").string();
        std::filesystem::remove(path);
        if (c.existing)
            write_file(path, c.existing);
        std::map<std::string, std::string> before = folder_files();
        std::string shown = display_text();
        {
            // The limit of 4096 bytes is far below the size of the log, so writing fails part of
            // the way. The block ends the limit right after the save, before the test does
            // anything else.
            scoped_file_size_limit full(4096);
            save(path, c.filter);
        }
        EXPECT_TRUE(display_text() ==
                    shown + "\n\nError - unable to write file '" + path + "'.\nLogfile was not saved!\n\n")
            << c.filter;
        EXPECT_EQ(folder_files(), before) << c.filter << (c.existing ? " over a file" : "");
    }
}

// A save, with or without the progress shown, leaves the log alone in its
// folder, byte for byte what the display holds; an old partial file left by
// a crash is neither used nor removed.
TEST_F(LogSaveTest, SavedLogLeavesNoPartialFileBehind) {
    // Both formats run once with the dialog forced and once with the normal delay. The last row
    // puts a file where a partial one could stand, "log.txt.part", and expects it unchanged.
    struct {
        int filter;
        int delay_ms;
        const char* stale_part;  // a partial file already beside the name
    } cases[] = {{0, 0, nullptr}, {1, 0, nullptr}, {0, LOG_SAVE_DIALOG_DELAY_MS, nullptr},
                 {1, LOG_SAVE_DIALOG_DELAY_MS, nullptr}, {1, 0, "crashed\n"}};
    fill_long_log();
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string path = (folder / "log.txt").string();
        if (c.stale_part)
            write_file(path + ".part", c.stale_part);
        log_save_dialog_delay_ms = c.delay_ms;
        // Display text and rendering are taken before the save, as its message changes both.
        std::string expected_display = display_text();
        std::string expected = c.filter ? expected_display : without_title(html_of_display());
        save(path, c.filter);
        std::map<std::string, std::string> files = folder_files();
        // One file, or two with the old partial one. Stopping here keeps the map lookups below
        // from adding an empty entry for a missing log.
        ASSERT_EQ(files.size(), c.stale_part ? 2u : 1u) << c.filter << " " << c.delay_ms;
        std::string got = c.filter ? files["log.txt"] : without_title(files["log.txt"]);
        EXPECT_TRUE(got == expected) << c.filter << " " << c.delay_ms;
        if (c.stale_part) {
            EXPECT_EQ(files["log.txt.part"], c.stale_part);
        }
        std::string said = c.filter ? "\n\nPlain text log saved to file '" : "\n\nHTML log saved to file '";
        EXPECT_TRUE(display_text() == expected_display + said + path + "'.\n\n");
    }
}

// The poll tick feeds server text into the scrollback: it must not run
// while the progress dialog lets events through, and it comes back after
// the save with a shutdown countdown where it was.
TEST_F(LogSaveTest, PollTickFedTheScrollbackDuringTheSave) {
    fill_long_log();
    log_save_dialog_delay_ms = 0;
    for (int was_running : {1, 0}) {
        // A million milliseconds is over a quarter of an hour, so the timer counts as running but
        // does not fire during the test.
        if (was_running)
            mw->poll_timer.Start(1000000);
        // A countdown in progress. Ticks during the save would change it, so finding 4 afterwards
        // also shows that none ran.
        global_shutdown_flag = 4;
        watch = progress_watch();
        save((folder / "log.html").string(), 0);
        // The hook must have run at least once, otherwise the next check would pass without anyone
        // having looked at the timer.
        EXPECT_GT(watch.updates, 0);
        EXPECT_FALSE(watch.poll_tick_ran);
        // A timer that was stopped before the save has to stay stopped, so the save may not simply
        // start it at the end.
        EXPECT_EQ(mw->poll_timer.IsRunning(), bool(was_running));
        EXPECT_EQ(global_shutdown_flag, 4);
        mw->poll_timer.Stop();
    }
    global_shutdown_flag = 0;
}

// Replacing a log keeps what the file was: a link stays a link to it, and
// its permissions stay.
TEST_F(LogSaveTest, ReplacedLogKeepsItsLinkAndPermissions) {
    std::string target = (folder / "real.txt").string();
    std::string link = (folder / "link.txt").string();
    write_file(target, "old\n");
    chmod(target.c_str(), 0640);
    // A relative link is resolved from the folder it lies in, so it points to real.txt beside it.
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    std::string expected = display_text();
    save(link, 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target), expected);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the bits for the file type and keeps the permissions, so the value can be
    // compared with the 0640 set above.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The link and its target, and nothing else: writing through the link leaves no further file
    // in the folder.
    EXPECT_EQ(folder_files().size(), 2u);
}

// ---------------------------------------------------------------------------
// Help, web and About

TEST_F(MenusTest, KeyboardShortcutsListIsExact) {
    clear_display();
    command(12417);
    std::string text = display_text();
    const std::string head = "\n" + DASHES + "\nKeyboard controls you can use with this client:\n" +
                             "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\nControl \\         - (abort) erase current line and stop all aliases"), std::string::npos);
    EXPECT_EQ(text.find("F1-F12"), std::string::npos) << "the function keys only while logged in";
    const std::string tail = "\nControl-Shift 1-9 - quick enable/disable of various features"
                             "\nUp/Down           - look through previous commands" + DASHES + "\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // Set by hand without any connection, since the line about the function keys depends on this
    // flag alone.
    mw->logged_in = 1;
    clear_display();
    command(12417);
    EXPECT_NE(display_text().find("\nF1-F12            - trigger aliases 'f01' through 'f12'"
                                  "\nUp/Down"),
              std::string::npos);
    mw->logged_in = 0;
}

TEST_F(MenusTest, InGameHelpExplainsOrAsksTheServer) {
    // The same closing text ends both refusals, and only the reason in front of it differs between
    // not connected and not logged in.
    const std::string after = "\n(The on-line help is the same, you could try there instead.)" + DASHES + "\n";
    clear_display();
    command(12418);
    EXPECT_EQ(display_text(), "\n" + DASHES + "\nYou must be connected to the server to view the in-game help." + after);

    connect_now();
    // Reads away what connecting sent. The same is done after the login, so that the last
    // comparison holds only the help requests.
    sent();
    clear_display();
    command(12419);
    EXPECT_EQ(display_text(),
              "\n" + DASHES + "\nSorry, but in-game help isn't available until after you have logged in." + after);

    log_in("Bob");
    sent();
    clear_display();
    command(12418);
    command(12419);
    // The first item sends "help" and the second "help me". The display stays empty, so commands
    // sent from the menu are not echoed.
    EXPECT_EQ(sent(), "help\nhelp me\n");
    EXPECT_EQ(display_text(), "");
}

TEST_F(MenusTest, AboutShowsVersionAndConfigFolder) {
    const std::string body = "\n\n" + DASHES + "\nMorvane MUD Client Version " TOVIC_VERSION "\n\nConfig directory: " +
                             std::string(global_config_directory_path) + "\n" + DASHES + "\n";
    clear_display();
    command(12434);
    // Without a connection the server cannot be asked for its version, so a line saying so follows
    // the body. While logged in the body stands alone and "version" is sent.
    EXPECT_EQ(display_text(), body + "\nUnable to retrieve server version.");

    connect_now();
    log_in("Bob");
    sent();
    clear_display();
    command(12434);
    EXPECT_EQ(display_text(), body);
    EXPECT_EQ(sent(), "version\n");
}

TEST_F(MenusTest, CheckForUpdates) {
    clear_display();
    command(12435);
    EXPECT_EQ(display_text(), "\n" + DASHES + "\nSorry, you must be logged in to check for updates." + DASHES + "\n");
    connect_now();
    log_in("Bob");
    sent();
    clear_display();
    command(12435);
    // Logged in, the item leaves the answer to the server: it sends one line and prints nothing
    // itself.
    EXPECT_EQ(sent(), "update\n");
    EXPECT_EQ(display_text(), "");
}

TEST_F(MenusTest, WebItemsOpenTheirPages) {
    // Both hosts are set to the loopback address, so the expected addresses are known. The table
    // shows the difference: pages of web_host have no port, those of info_host get :8080.
    web_host = "127.0.0.1";
    info_host = "127.0.0.1";
    struct {
        int id;
        const char* url;
        const char* message;
    } rows[] = {
        {12420, "http://127.0.0.1/?tv", "\nOpening the main Morvane web page in your browser..."},
        {12421, "http://127.0.0.1/forum", "\nOpening the Morvane Player Forums in your browser..."},
        {12422, "http://127.0.0.1/guides?tv", "\nOpening the Morvane Player Guides page in your browser..."},
        {12423, "http://127.0.0.1:8080/help", "\nOpening the help page search engine in your browser..."},
        {12424, "http://127.0.0.1/maps?tv", "\nOpening the Morvane Maps page in your web browser..."},
        {12425, "http://127.0.0.1:8080/shops",
         "\nOpening the Morvane Stores and Shops page in your web browser..."},
        {12426, "http://127.0.0.1:8080/spells",
         "\nOpening the Morvane Spells and Skills page in your web browser..."},
        {12427, "http://127.0.0.1/quests?tv", "\nOpening the Morvane Quest Guides in your web browser..."},
        {12428, "http://127.0.0.1:8080/areas", "\nOpening the Morvane Area list in your web browser..."},
        {12429, "http://127.0.0.1:8080/rules", "\nOpening the Morvane Rules in your web browser..."},
        {12430, "http://127.0.0.1:8080/commands", "\nOpening the Morvane Command list in your web browser..."},
        {12431, "http://127.0.0.1:8080/socials", "\nOpening the Morvane Social list in your web browser..."},
        {12432, "http://127.0.0.1:8080/faq", "\nOpening the Morvane FAQ in your web browser..."},
        {12433, "http://127.0.0.1:8080/changes", "\nOpening the Morvane Changelog in your web browser..."},
    };
    record_opened_urls();
    std::string expected_urls;
    size_t n = 0;
    for (const auto& r : rows) {
        clear_display();
        command(r.id);
        EXPECT_EQ(display_text(), std::string("\n\n") + r.message + "\n") << r.id;
        expected_urls += std::string(r.url) + "\n";
        // The log file keeps growing, so the expected text grows with it. Each row is compared
        // with all addresses so far, and an additional opening would be noticed.
        EXPECT_EQ(wait_opened(++n), expected_urls) << r.id;
    }
    // Hosts are globals that the fixture's TearDown does not restore, so it is done here.
    web_host = settings::DEFAULT_WEB_HOST;
    info_host = settings::DEFAULT_INFO_HOST;
}

TEST_F(MenusTest, InfoHostWithItsOwnPortKeepsIt) {
    // A port in the host name takes the place of the usual :8080, which must not be added a second
    // time.
    info_host = "127.0.0.1:9000";
    Buffer url;
    web_page_url(12432, url);
    EXPECT_STREQ(url.c_str(), "http://127.0.0.1:9000/faq");
    info_host = settings::DEFAULT_INFO_HOST;
    // An id without a page gives an empty address. The Buffer still holds the one from above, so
    // it has to be emptied and not just left.
    web_page_url(12999, url);
    EXPECT_STREQ(url.c_str(), "");
}

TEST_F(MenusTest, WebItemWhoseBrowserFailsIsReported) {
    // The opener is started without waiting: its failure arrives later,
    // through the delayed text.
    for (const char* opener : {"/nonexistent/url-opener", "false"}) {
        url_opener = opener;
        // Text and flag are cleared for each opener, since a message left from the first would end
        // the second wait at once.
        mw->delayed_text.clear();
        mw->delayed_text_pending = 0;
        command(12432);
        for (int i = 0; i < 300 && !mw->delayed_text_pending; i++) {
            wxTheApp->Yield(true);
            usleep(10000);
        }
        const std::string url = std::string("http://") + settings::DEFAULT_INFO_HOST + ":8080/faq";
        EXPECT_NE(std::string(mw->delayed_text.c_str()).find("Sorry, but I can't seem open your browser.\n\n" + url),
                  std::string::npos)
            << opener;
    }
}

// ---------------------------------------------------------------------------
// Every item while disconnected, and the server's "config" commands

TEST_F(MenusTest, EveryItemWhileDisconnectedIsSafe) {
    // This program ignores its arguments and succeeds, so the web items can run without opening a
    // browser.
    url_opener = "true";
    connect_port = 1;  // the connect item's attempt fails at once
    for (int id = MENU_FIRST_ID; id <= MENU_LAST_ID; id++) {
        if (id == 12345 || id == 12348)
            continue;  // connects, exits: tested on their own
        command(id);
        // Checked after each item, because an item that opened a connection would put the rest of
        // the loop in another state than the one tested.
        EXPECT_EQ(global_socket_fd, -1) << id;
    }
    command(12345);
    EXPECT_EQ(global_socket_fd, -1);
    EXPECT_NE(display_text().find("Unable to connect to server."), std::string::npos);
}

TEST(ConfigCommand, ParsesKeywordAndSubcommand) {
    // The keyword has to be a whole known word at the very start, in either case; "exp_barx" and a
    // leading blank give none. The subcommand must be one that the keyword takes: fkey_buttons has
    // no flash and main_window has only flash. "enables" is not "enable", and words after the
    // subcommand are ignored.
    struct {
        const char* text;
        const char* keyword;
        config_subcommand sub;
    } rows[] = {
        {"automap enable", "automap", CONFIG_ENABLE},
        {"AUTOMAP Flash", "automap", CONFIG_FLASH},
        {"hint_buttons disable extra words", "hint_buttons", CONFIG_DISABLE},
        {"fkey_buttons flash", "fkey_buttons", CONFIG_NONE},
        {"status_bar  \t flash", "status_bar", CONFIG_FLASH},
        {"popup_buttons enable", "popup_buttons", CONFIG_ENABLE},
        {"main_window enable", "main_window", CONFIG_NONE},
        {"main_window flash", "main_window", CONFIG_FLASH},
        {"input_window flash", "input_window", CONFIG_FLASH},
        {"direction_buttons disable", "direction_buttons", CONFIG_DISABLE},
        {"exp_bar", "exp_bar", CONFIG_NONE},
        {"exp_bar enables", "exp_bar", CONFIG_NONE},
        {"exp_barx enable", nullptr, CONFIG_NONE},
        {"sky_bar enable", nullptr, CONFIG_NONE},
        {" automap enable", nullptr, CONFIG_NONE},
        {"", nullptr, CONFIG_NONE},
        {nullptr, nullptr, CONFIG_NONE},
    };
    for (const auto& r : rows) {
        config_command c = parse_config_command(r.text);
        const char* keyword = config_keyword(c.keyword);
        // EXPECT_STREQ treats two null pointers as equal, so the rows without a keyword need no
        // separate check.
        EXPECT_STREQ(keyword, r.keyword) << (r.text ? r.text : "(null)");
        EXPECT_EQ(c.sub, r.sub) << (r.text ? r.text : "(null)");
    }
}

TEST_F(MenusTest, ConfigTagSwitchesPanels) {
    // Each keyword is first disabled and then enabled, so both are real changes. "exp_bar" alone
    // stands after its disable and must keep the 0. Note that "status_bar" switches GetHpbarEnable
    // here, not the preference behind GetStatusBar.
    struct {
        const char* payload;
        int (*get)();
        int value;
    } rows[] = {
        {"hint_buttons disable", TvConfig::GetHintButton, 0},
        {"hint_buttons enable", TvConfig::GetHintButton, 1},
        {"fkey_buttons disable", TvConfig::GetFkeyButton, 0},
        {"fkey_buttons enable", TvConfig::GetFkeyButton, 1},
        {"status_bar disable", TvConfig::GetHpbarEnable, 0},
        {"status_bar enable", TvConfig::GetHpbarEnable, 1},
        {"popup_buttons disable", TvConfig::GetPopupDisplay, 0},
        {"popup_buttons enable", TvConfig::GetPopupDisplay, 1},
        {"direction_buttons disable", TvConfig::GetDirectionButton, 0},
        {"direction_buttons enable", TvConfig::GetDirectionButton, 1},
        {"exp_bar disable", TvConfig::GetExpDisplay, 0},
        {"exp_bar", TvConfig::GetExpDisplay, 0},
        {"exp_bar enable", TvConfig::GetExpDisplay, 1},
        {"automap disable", TvConfig::GetAutomapEnable, 0},
        {"automap enable", TvConfig::GetAutomapEnable, 1},
    };
    for (const auto& r : rows) {
        mw->process_tagged_data("config", r.payload, static_cast<int>(strlen(r.payload)));
        EXPECT_EQ(r.get(), r.value) << r.payload;
    }
    // The last automap and hint commands were enables, so their menu items have to be checked
    // although no item was used.
    EXPECT_TRUE(checked(12410)) << "the menus follow the server's switches";
    EXPECT_TRUE(checked(12354));
}

TEST_F(MenusTest, ConfigFlashStartsThePanelsFlashing) {
    // The map is hidden first, since a flash on a hidden panel would not be seen. The flash then
    // has to show it, count up its flashes and enable the size items.
    mw->config_cmd_process("automap disable");
    ASSERT_EQ(TvConfig::GetAutomapEnable(), 0);
    mw->config_cmd_process("automap flash");
    EXPECT_EQ(TvConfig::GetAutomapEnable(), 1) << "a hidden automap is shown first";
    EXPECT_GT(mw->automap_display->flash_count, 0);
    EXPECT_TRUE(enabled(12412));

    // The same order for the hint buttons and the status bar: off, flash, and then both the
    // preference and the flash count are checked.
    mw->config_cmd_process("hint_buttons disable");
    mw->config_cmd_process("hint_buttons flash");
    EXPECT_EQ(TvConfig::GetHintButton(), 1);
    EXPECT_GT(mw->hint_buttons->buttons[0]->flash_count, 0);

    mw->config_cmd_process("status_bar disable");
    mw->config_cmd_process("status_bar flash");
    EXPECT_EQ(TvConfig::GetHpbarEnable(), 1);
    EXPECT_GT(mw->status_display->flash_count, 0);

    mw->config_cmd_process("main_window flash");
    EXPECT_GT(mw->main_display->flash_count, 0);
    mw->config_cmd_process("input_window flash");
    EXPECT_GT(mw->input_window->flash_count, 0);
}

TEST_F(MenusTest, ConfigBadPayloadsChangeNothing) {
    // Both panels start switched on, so a bad payload wrongly taken as a disable would show up as
    // 0.
    TvConfig::SetExpDisplay(1);
    TvConfig::SetFkeyButton(1);
    // A valid keyword followed by 8000 times the first letter of "disable", a word too long to be
    // any subcommand.
    std::string huge = "exp_bar " + std::string(8000, 'd');
    const char* payloads[] = {"exp_bar", "fkey_buttons flash", "exp_bar flash", "exp_bar enabled", "nothing disable",
                              "", "   ", huge.c_str()};
    for (const char* p : payloads) {
        mw->process_tagged_data("config", p, static_cast<int>(strlen(p)));
        EXPECT_EQ(TvConfig::GetExpDisplay(), 1) << p;
        EXPECT_EQ(TvConfig::GetFkeyButton(), 1) << p;
    }
    // A null payload is tried directly and through the tag, the second time with a length of 0.
    mw->config_cmd_process(nullptr);
    mw->process_tagged_data("config", nullptr, 0);
}

}  // namespace
