/*
 * Tests how the client's preferences travel between memory and the files in ~/.config/morvane: the
 * system file morvane.cfg and one file per character. A test usually puts files into a temporary
 * HOME, calls load_system_config, changes records through TvConfig, saves, and compares the folder
 * with what is expected. The preferences are global state, so reset_preferences stands in for a
 * new start of the client, between tests and also within them. Damaged, oversized and misleading
 * files, full disks and a missing HOME are tried as well as the normal round trip.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main.h"
#include "settings.h"
#include "socket.h"
#include "test_support.h"
#include "tvconfig.h"
#include "util.h"

namespace fs = std::filesystem;

namespace {

const char* const DECLARATION = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

// A file that cannot be opened gives an empty text, just like an empty file; listing() tells the
// two apart. Binary mode keeps each byte for the exact comparisons.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A new file each time: rewriting one in place is slow on ext4.
void write_text(const fs::path& p, const std::string& text) {
    std::error_code ec;
    fs::remove(p, ec);
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A missing fixture comes back as an empty text, which is why the round trip test checks the name
// Bob before anything else.
std::string fixture(const char* name) { return read_text(fs::path(TOVIC_TEST_DATA_DIR) / "config" / name); }

// The files in a folder, sorted, with their sizes.
std::string listing(const fs::path& dir) {
    // Each name is followed by one space: a folder with one file gives "morvane.cfg ", an empty or
    // missing one gives "". Folders inside are listed too, so a stray entry in HOME would show.
    std::vector<std::string> names;
    if (fs::exists(dir)) {
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names)
        out += n + " ";
    return out;
}

// Each test runs in a HOME of its own, with the preferences as at start-up.
class ConfigFiles : public ::testing::Test {
protected:
    scoped_fonts_aside fonts;  // loading applies the record's fonts
    scoped_home temp_home;
    // Members are initialised in the order they stand here, so temp_home must come before home,
    // and home before dir.
    fs::path home = temp_home.path;
    fs::path dir = home / ".config" / "morvane";

    void SetUp() override { reset_preferences(); }
    // Runs before the members above are destroyed, so the preferences are reset while the
    // temporary HOME object still exists.
    void TearDown() override { reset_preferences(); }

    void put(const std::string& file, const std::string& text) {
        fs::create_directories(dir);
        write_text(dir / file, text);
    }

    std::string get(const std::string& file) { return read_text(dir / file); }
};

// Builds the same frame that a save writes, so it serves as input and as expected text. The
// declaration fills the first line, which the loader skips, and a blank line follows. Children go
// in as they stand, so escaping is up to the caller.
std::string system_file(const std::string& children) {
    return std::string(DECLARATION) + "\n<system_config_list>\n" + children + "</system_config_list>\n\n";
}

// Unlike the system file this has no XML declaration: character files are read from their first
// line on.
std::string character_file(const std::string& children) { return "<single_config>\n" + children + "</single_config>\n"; }

// What the player would notice of the loaded preferences.
std::string summary() {
    TvConfig* t = TvConfig::Instance();
    int records = 0;
    for (tvconfig_node* n = t->config_list; n; n = n->next)
        records++;
    std::ostringstream s;
    if (!t->current) {
        s << "no record";
        return s.str();
    }
    tvconfig* c = t->current;
    // A uuid that starts with DFLT is shown as just those four letters, so the table need not know
    // the rest; any other is shown in full.
    s << "name=" << c->name.ToStdString() << " loaded=" << loaded_config_name.ToStdString() << " records=" << records
      << " layout=" << c->current_layout << " map=" << c->automap_size << " input=" << c->input_height
      << " colors=" << c->font_colors_setting << " echo=" << c->local_echo << " audio=" << t->system_audio_enable
      << " uuid=" << (strncmp(global_uuid, "DFLT", 4) == 0 ? std::string("DFLT") : std::string(global_uuid));
    return s.str();
}

struct load_case {
    const char* what;
    const char* system;  // null: no system file
    const char* bob;     // null: no Bob.cfg
    const char* expected;
};

// Each row pins a rule of the loader. A bad value does not always mean the default: layout -3 and
// echo 2 both become 0, while map size 0, input height "lots" and colour setting 9 leave 11, 48
// and 0. Of two keys for the same setting the later one in the file counts, so font_colors_setting
// 0 followed by gmud_color_display 1 gives colors=3. Broken or missing files still leave one
// nameless record with the defaults, hence records=1 in those rows too.
const load_case load_cases[] = {
    {"fresh installation", nullptr, nullptr, "name= loaded= records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"empty system file", "", nullptr, "name= loaded= records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"not XML", "hello\nthis is not a configuration file { } \x01\xff", nullptr,
     "name= loaded= records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"current character with its own file",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config><system_audio_enable>0</system_audio_enable>"
     "<uuid>abc</uuid></system_config_list>",
     "<single_config><name>Bob</name><current_layout>1</current_layout><automap_size>15</automap_size>"
     "</single_config>",
     "name=Bob loaded=Bob records=1 layout=1 map=15 input=48 colors=0 echo=1 audio=0 uuid=abc"},
    {"system file without closing tags",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config><system_audio_enable>0",
     "<single_config><name>Bob</name><automap_size>15</automap_size>",
     "name=Bob loaded=Bob records=1 layout=2 map=15 input=48 colors=0 echo=1 audio=0 uuid=DFLT"},
    {"the first line is never read",
     "<system_config_list><curr_config>Bob</curr_config></system_config_list>", "<single_config><name>Bob</name>",
     "name= loaded= records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"current character without a file",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config></system_config_list>", nullptr,
     "name= loaded= records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"character file holding another name",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config></system_config_list>",
     "<single_config><name>Alice</name><input_height>99</input_height></single_config>",
     "name=Alice loaded=Alice records=1 layout=2 map=11 input=99 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"record inside the system file",
     "<?xml?>\n<system_config_list><single_config><name>Ann</name><local_echo>0</local_echo></single_config>"
     "<curr_config>Zed</curr_config></system_config_list>",
     nullptr, "name=Ann loaded=Ann records=1 layout=2 map=11 input=48 colors=0 echo=0 audio=1 uuid=DFLT"},
    {"unknown and nested unknown elements",
     "<?xml?>\n<top_junk><a><b>1</b></a></top_junk><system_config_list><later><x><y>2</y></x></later>"
     "<curr_config>Bob</curr_config></system_config_list>",
     "<other><single_config><name>Bob</name></single_config></other><single_config><name>Bob</name>"
     "<mystery><deeper><deepest>3</deepest></deeper></mystery><automap_size>20</automap_size>"
     "<font_size><x>1</x></font_size><input_height>30</input_height></single_config>",
     "name=Bob loaded=Bob records=1 layout=2 map=20 input=30 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"values out of range and not numbers",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config></system_config_list>",
     "<single_config><name>Bob</name><current_layout>-3</current_layout><automap_size>0</automap_size>"
     "<input_height>lots</input_height><font_colors_setting>9</font_colors_setting>"
     "<local_echo>2</local_echo></single_config>",
     "name=Bob loaded=Bob records=1 layout=0 map=11 input=48 colors=0 echo=0 audio=1 uuid=DFLT"},
    {"numbers beyond int",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config></system_config_list>",
     "<single_config><name>Bob</name><automap_size>4294967307</automap_size>"
     "<current_layout>99999999999999999999</current_layout></single_config>",
     "name=Bob loaded=Bob records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"uuid of 40 characters",
     "<?xml?>\n<system_config_list><uuid>0123456789abcdef0123456789abcdefGHIJKLMN</uuid></system_config_list>",
     nullptr,
     "name= loaded= records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=0123456789abcdef0123456789abcdef"},
    {"older palette key after the new one wins",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config></system_config_list>",
     "<single_config><name>Bob</name><font_colors_setting>0</font_colors_setting>"
     "<gmud_color_display>1</gmud_color_display></single_config>",
     "name=Bob loaded=Bob records=1 layout=2 map=11 input=48 colors=3 echo=1 audio=1 uuid=DFLT"},
    {"new palette key after the older one wins",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config></system_config_list>",
     "<single_config><name>Bob</name><zmud_color_display>1</zmud_color_display><bright_color_display>0"
     "</bright_color_display><font_colors_setting>1</font_colors_setting></single_config>",
     "name=Bob loaded=Bob records=1 layout=2 map=11 input=48 colors=1 echo=1 audio=1 uuid=DFLT"},
    {"older layout key",
     "<?xml?>\n<system_config_list><curr_config>Bob</curr_config></system_config_list>",
     "<single_config><name>Bob</name><use_new_layout>5</use_new_layout></single_config>",
     "name=Bob loaded=Bob records=1 layout=1 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"current character outside the folder",
     "<?xml?>\n<system_config_list><curr_config>../Bob</curr_config></system_config_list>", nullptr,
     "name= loaded= records=1 layout=2 map=11 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
    {"keys in other cases and with attributes",
     "<?xml?>\n<System_Config_List><CURR_CONFIG lang=\"en\">Bob</CURR_CONFIG></System_Config_List>",
     "<single_config><name>Bob</name><Automap_Size x=\"1\">17</Automap_Size></single_config>",
     "name=Bob loaded=Bob records=1 layout=2 map=17 input=48 colors=0 echo=1 audio=1 uuid=DFLT"},
};

}  // namespace

TEST_F(ConfigFiles, LoadsEveryKindOfFileAsThePlayerExpects) {
    for (const auto& c : load_cases) {
        reset_preferences();
        // The folder goes too, not only its files, so no row sees a file of the row before and the
        // first one starts with no folder at all.
        fs::remove_all(dir);
        if (c.system)
            put("morvane.cfg", c.system);
        if (c.bob)
            put("Bob.cfg", c.bob);
        load_system_config();
        EXPECT_EQ(summary(), c.expected) << c.what;
    }
}

TEST_F(ConfigFiles, CharacterFileOutsideTheFolderIsNeverRead) {
    write_text(home / ".config" / "Bob.cfg", "");
    fs::create_directories(dir);
    // Seen from the folder, ../Bob.cfg is this file. Its record even bears the name ../Bob, so
    // reading it by either route would show as 99 instead of the default 11.
    write_text(home / ".config" / "Bob.cfg", "<single_config><name>../Bob</name><automap_size>99</automap_size>");
    put("morvane.cfg", system_file("<curr_config>../Bob</curr_config>"));
    load_system_config();
    EXPECT_EQ(TvConfig::GetAutomapSize(), 11);
    // The second route, a login under that name. The record is made in memory only, and the save
    // below must neither change this file nor add another.
    TvConfig::UseConfig("../Bob");
    EXPECT_EQ(TvConfig::GetName(), "../Bob");
    EXPECT_EQ(TvConfig::GetAutomapSize(), 11);
    save_system_config();
    EXPECT_EQ(listing(dir), "morvane.cfg ");
    EXPECT_EQ(read_text(home / ".config" / "Bob.cfg"),
              "<single_config><name>../Bob</name><automap_size>99</automap_size>");
}

TEST_F(ConfigFiles, FileCutAnywhereLoadsWithoutHarm) {
    const std::string system = fixture("morvane.cfg");
    const std::string bob = fixture("Bob.cfg");
    // Steps of 37 bytes move the cut through the text without a load for every byte. The first
    // step, 0, tries two empty files.
    for (size_t cut = 0; cut <= bob.size(); cut += 37) {
        reset_preferences();
        put("morvane.cfg", system.substr(0, std::min(cut, system.size())));
        put("Bob.cfg", bob.substr(0, cut));
        load_system_config();
        ASSERT_NE(TvConfig::Instance()->current, nullptr) << cut;
        // A number may itself be cut, say 15 to 1, and still be valid, so only the range can be
        // checked.
        EXPECT_GE(TvConfig::GetAutomapSize(), 1) << cut;
        EXPECT_LE(TvConfig::GetAutomapSize(), 400) << cut;
    }
}

TEST_F(ConfigFiles, HugeTextsAreCutAndTheRestStillLoads) {
    const std::string huge(100 * 1024, 'w');
    put("morvane.cfg", system_file("    <uuid>" + huge + "</uuid>\n    <curr_config>" + huge +
                                   "</curr_config>\n    <vote_menu1_name>" + huge + "</vote_menu1_name>\n" +
                                   "    <server_host>" + huge + "</server_host>\n"));
    put("Bob.cfg", character_file("<name>Bob</name><font>" + huge + "</font><automap_size>21</automap_size>"));
    load_system_config();
    EXPECT_EQ(strlen(global_uuid), 32u);
    // The current character's name, cut to 999 characters, has no file.
    EXPECT_EQ(loaded_config_name, "");
    ASSERT_NE(voting_urls[1].name, nullptr);
    EXPECT_EQ(strlen(voting_urls[1].name), 7999u);
    // An overlong host is refused and not cut, since a shortened one would be a different address.
    EXPECT_STREQ(connect_address, settings::DEFAULT_GAME_HOST);

    // automap_size stands after the huge font text, so 21 shows that the reader still found the
    // end of the element it cut.
    TvConfig::UseConfig("Bob");
    EXPECT_EQ(TvConfig::GetAutomapSize(), 21);
    EXPECT_EQ(TvConfig::GetFontName().length(), 7999u);
}

TEST_F(ConfigFiles, RoundTripReproducesTheFilesByteForByte) {
    put("morvane.cfg", fixture("morvane.cfg"));
    put("Bob.cfg", fixture("Bob.cfg"));
    load_system_config();
    ASSERT_EQ(TvConfig::GetName(), "Bob");
    EXPECT_EQ(TvConfig::GetCompactMode(), 1);
    EXPECT_EQ(TvConfig::GetBackgroundColor(), 80);
    EXPECT_EQ(TvConfig::GetFontColors(), 2);
    EXPECT_EQ(TvConfig::GetSystemAudio(), 0);
    EXPECT_EQ(TvConfig::GetLogSessions(), 1);
    EXPECT_EQ(global_last_voting_reminder_time, 1700000200);
    // & and < are markup in XML. Having them here as plain characters, and the same bytes in the
    // saved file below, covers both reading and writing such texts.
    EXPECT_STREQ(voting_urls[0].name, "Top & Best <3>");
    EXPECT_STREQ(voting_urls[0].url, "http://vote.example/a?x=1&y=2");
    EXPECT_EQ(voting_urls[1].name, nullptr);
    EXPECT_STREQ(voting_urls[2].url, "");
    EXPECT_EQ(TvConfig::GetPopupData("chat & tells").height, 200);
    EXPECT_EQ(TvConfig::GetPopupData("who").x, -5);

    save_system_config();
    EXPECT_EQ(get("morvane.cfg"), fixture("morvane.cfg"));
    EXPECT_EQ(get("Bob.cfg"), fixture("Bob.cfg"));
    EXPECT_EQ(listing(dir), "Bob.cfg morvane.cfg ");

    // And once more from what was written.
    reset_preferences();
    load_system_config();
    save_system_config();
    EXPECT_EQ(get("morvane.cfg"), fixture("morvane.cfg"));
    EXPECT_EQ(get("Bob.cfg"), fixture("Bob.cfg"));
}

// A file written before the session log switch existed: every setting as
// it was, the switch off, and the next save adds it.
TEST_F(ConfigFiles, FileWithoutTheSessionLogSwitchLoadsUnchanged) {
    // The indentation and the line end belong to the match, so erasing it leaves no blank line to
    // spoil the exact comparison below.
    const std::string line = "    <log_sessions>1</log_sessions>\n";
    std::string bob = fixture("Bob.cfg");
    size_t at = bob.find(line);
    // erase with npos as its start would throw, so a fixture without the line stops the test here.
    ASSERT_NE(at, std::string::npos);
    std::string older = bob;
    older.erase(at, line.size());
    put("morvane.cfg", fixture("morvane.cfg"));
    put("Bob.cfg", older);
    load_system_config();
    ASSERT_EQ(TvConfig::GetName(), "Bob");
    EXPECT_EQ(TvConfig::GetLogSessions(), 0);
    // A setting newer than the file is written only once it is set.
    save_system_config();
    EXPECT_EQ(get("Bob.cfg"), older);
    EXPECT_EQ(get("morvane.cfg"), fixture("morvane.cfg"));
}

TEST_F(ConfigFiles, FreshStartWritesNoCurrentCharacterAndNoCharacterFile) {
    load_system_config();
    // A fixed time keeps the expected text constant. The uuid is not known beforehand and is taken
    // from the global instead.
    global_uuid_create_time = 5;
    save_system_config();
    // Comparing the whole file also fixes the order of the elements. The only record has no name,
    // which is why there is neither a curr_config element nor a character file.
    EXPECT_EQ(get("morvane.cfg"), system_file(std::string("    <uuid>") + global_uuid +
                                              "</uuid>\n"
                                              "    <uuid_create_time>5</uuid_create_time>\n"
                                              "    <system_audio_enable>1</system_audio_enable>\n"
                                              "    <last_voting_time>0</last_voting_time>\n"
                                              "    <last_voting_reminder_time>0</last_voting_reminder_time>\n"
                                              "    <voting_reminders>1</voting_reminders>\n"));
    EXPECT_EQ(listing(dir), "morvane.cfg ");
}

TEST_F(ConfigFiles, TwoCharactersAreSavedAndTheSystemFileNamesTheCurrentOne) {
    load_system_config();
    // Each UseConfig switches to that character's own record, so 7 and 9 do not overwrite each
    // other. Going back to Alda last makes her the current one.
    TvConfig::UseConfig("Alda");
    TvConfig::SetAutomapSize(7);
    TvConfig::UseConfig("Brom");
    TvConfig::SetAutomapSize(9);
    TvConfig::UseConfig("Alda");
    // Only the name is set, yet the save writes the url element too, empty.
    replace_string(&voting_urls[3].name, "Vote here");
    save_system_config();
    EXPECT_EQ(listing(dir), "Alda.cfg Brom.cfg morvane.cfg ");
    const std::string system = get("morvane.cfg");
    EXPECT_NE(system.find("    <curr_config>Alda</curr_config>\n"), std::string::npos);
    EXPECT_EQ(system.find("Brom"), std::string::npos);
    EXPECT_NE(system.find("    <vote_menu3_name>Vote here</vote_menu3_name>\n"
                          "    <vote_menu3_url></vote_menu3_url>\n"),
              std::string::npos);
    EXPECT_NE(get("Brom.cfg").find("    <automap_size>9</automap_size>\n"), std::string::npos);

    // Next run: Alda from her file; Brom's file waits for his login.
    reset_preferences();
    load_system_config();
    EXPECT_EQ(TvConfig::GetName(), "Alda");
    EXPECT_EQ(TvConfig::GetAutomapSize(), 7);
    // get looks only among the records in memory and gives null for others; UseConfig is what
    // reads the file.
    EXPECT_EQ(TvConfig::get("Brom"), nullptr);
    TvConfig::UseConfig("Brom");
    EXPECT_EQ(TvConfig::GetAutomapSize(), 9);
}

TEST_F(ConfigFiles, NamesThatAreNoPlainFileNamesLiveInMemoryOnly) {
    load_system_config();
    // Simply adding .cfg would be harmful for some of these: ../../evil would land in HOME, and
    // morvane would overwrite the system file.
    const char* names[] = {"..", ".", "a/b", "../../evil", "morvane"};
    for (const char* n : names)
        TvConfig::UseConfig(n);
    // The length 8 covers three letters, the null and four more letters. Without it the string
    // would end at the null and be the plain name nul.
    TvConfig::UseConfig(wxString("nul\0byte", 8));
    // A character beyond ISO-8859-1, the encoding the system file declares.
    TvConfig::UseConfig(wxString(L"smile\x263a"));
    EXPECT_NE(TvConfig::get("a/b"), nullptr);
    save_system_config();
    EXPECT_EQ(listing(dir), "morvane.cfg ");
    // Two steps up from the folder is HOME, where ../../evil would have appeared.
    EXPECT_EQ(listing(home), ".config ");
    EXPECT_EQ(listing(home / ".config"), "morvane ");
    // One more than the length of the declaration, for the blank line after it. The system file
    // still begins as it should, so the record named morvane did not replace it.
    EXPECT_EQ(get("morvane.cfg").find("<system_config_list>"), strlen(DECLARATION) + 1);
}

TEST_F(ConfigFiles, LoginReadsTheCharacterFileOnlyWhenNeeded) {
    put("morvane.cfg", system_file("<curr_config>Alda</curr_config>"));
    put("Alda.cfg", character_file("<name>Alda</name><input_height>70</input_height>"));
    put("Brom.cfg", character_file("<name>Brom</name><input_height>90</input_height>"));
    load_system_config();
    EXPECT_EQ(TvConfig::GetInputHeight(), 70);
    EXPECT_EQ(TvConfig::get("Brom"), nullptr);
    TvConfig::UseConfig("Brom");
    EXPECT_EQ(TvConfig::GetInputHeight(), 90);
}

TEST_F(ConfigFiles, CharacterFileWithoutItsRecordDoesNotLeaveThePlayerWithoutPreferences) {
    put("Empty.cfg", "");
    put("Other.cfg", character_file("<name>Someone</name>"));
    load_system_config();
    TvConfig::UseConfig("Alda");
    // 90 is not the default, which is 48. Finding it again below shows that a new record takes
    // over the preferences in use at that moment.
    TvConfig::SetInputHeight(90);
    for (const char* name : {"Empty", "Other"}) {
        // At a login the record gets the name asked for, not the Someone in the file. Start-up
        // differs: the load_cases row with Alice inside Bob.cfg ends up with the name Alice.
        TvConfig::UseConfig(name);
        ASSERT_NE(TvConfig::Instance()->current, nullptr) << name;
        EXPECT_EQ(TvConfig::GetName(), name);
        EXPECT_EQ(TvConfig::GetInputHeight(), 90) << name;
    }
}

TEST_F(ConfigFiles, PopupGeometryBeyondAnyScreenMeansNoneSaved) {
    put("morvane.cfg", system_file("<curr_config>Bob</curr_config>"));
    // Both numbers of the popup huge fit an int, but x + width is 3000000000, above the limit of
    // 2147483647. The popup fine has a negative x, which is allowed, and an unknown element that
    // must not disturb it.
    put("Bob.cfg", character_file(
                       "<name>Bob</name><popup_window_list>"
                       "<single_popup_window><name>huge</name><x>1000000000</x><y>5</y><width>2000000000</width>"
                       "<height>100</height></single_popup_window>"
                       "<single_popup_window><name>fine</name><x>-40</x><y>5</y><width>640</width>"
                       "<height>480</height><junk><a>1</a></junk></single_popup_window>"
                       "<other_list_item><name>ignored</name></other_list_item>"
                       "<single_popup_window><name>" + std::string(300, 'n') + "</name><x>1</x>"
                       "</single_popup_window>"
                       "</popup_window_list></single_config>"));
    load_system_config();
    popup_data huge = TvConfig::GetPopupData("huge");
    // One impossible value discards the whole geometry, so y 5 and height 100 are gone as well.
    EXPECT_EQ(huge.x, 0);
    EXPECT_EQ(huge.y, 0);
    EXPECT_EQ(huge.width, 0);
    EXPECT_EQ(huge.height, 0);
    popup_data fine = TvConfig::GetPopupData("fine");
    EXPECT_EQ(fine.x, -40);
    EXPECT_EQ(fine.width, 640);
    EXPECT_EQ(fine.height, 480);
    EXPECT_EQ(TvConfig::GetPopupData("ignored").x, 0);
    // The name of 300 characters was cut to 99 and is found under the cut form.
    EXPECT_EQ(TvConfig::GetPopupData(std::string(99, 'n').c_str()).x, 1);
}

TEST_F(ConfigFiles, OverlongNamesNeverBecomeAnotherFile) {
    load_system_config();
    TvConfig::UseConfig("Alda");
    // Linux allows 255 bytes for one file name and 4096 for a path, so 300 breaks the first limit
    // and 7999 both.
    TvConfig::UseConfig(std::string(300, 'b'));   // too long for one file name
    TvConfig::UseConfig(std::string(7999, 'c'));  // too long for a path
    TvConfig::UseConfig("Brom");
    save_system_config();
    // Cutting a name to fit would create a file for a character that does not exist, so only these
    // three may be there. Brom, who came after the overlong names, is still saved.
    EXPECT_EQ(listing(dir), "Alda.cfg Brom.cfg morvane.cfg ");
}

TEST_F(ConfigFiles, ServerSettingsAreBoundedAndWrittenBackOnlyWhenPresent) {
    // 255 is the longest host accepted; one more h makes 256 and gives the default. The string
    // must outlive the table, which keeps a pointer into it.
    const std::string long_host(255, 'h');
    // A bad value is refused as a whole and not adjusted: 65536 does not become 65535, 80x does
    // not become 80, and 256 characters are not cut to 255. Blanks and line ends around a value
    // are dropped first.
    const struct {
        const char* what;
        std::string children;
        const char* host;
        int port;
        const char* web;
        const char* info;
    } cases[] = {
        {"absent", "", settings::DEFAULT_GAME_HOST, settings::DEFAULT_GAME_PORT, settings::DEFAULT_WEB_HOST,
         settings::DEFAULT_INFO_HOST},
        {"all valid",
         "<server_host>127.0.0.1</server_host><server_port>4000</server_port>"
         "<web_host>localhost:8000</web_host><info_host>info-1.example:8080</info_host>",
         "127.0.0.1", 4000, "localhost:8000", "info-1.example:8080"},
        {"blanks around values", "<server_host>\n  127.0.0.1\n</server_host><server_port> 65535 </server_port>",
         "127.0.0.1", 65535, settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"longest host", "<server_host>" + long_host + "</server_host>", long_host.c_str(),
         settings::DEFAULT_GAME_PORT, settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"host too long", "<server_host>" + long_host + "h</server_host>", settings::DEFAULT_GAME_HOST,
         settings::DEFAULT_GAME_PORT, settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"bad characters",
         "<server_host>evil.example/x</server_host><web_host>a b</web_host><info_host>x&lt;y</info_host>",
         settings::DEFAULT_GAME_HOST, settings::DEFAULT_GAME_PORT, settings::DEFAULT_WEB_HOST,
         settings::DEFAULT_INFO_HOST},
        {"empty values", "<server_host></server_host><server_port></server_port>", settings::DEFAULT_GAME_HOST,
         settings::DEFAULT_GAME_PORT, settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"port 0", "<server_port>0</server_port>", settings::DEFAULT_GAME_HOST, settings::DEFAULT_GAME_PORT,
         settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"port 65536", "<server_port>65536</server_port>", settings::DEFAULT_GAME_HOST, settings::DEFAULT_GAME_PORT,
         settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"port -1", "<server_port>-1</server_port>", settings::DEFAULT_GAME_HOST, settings::DEFAULT_GAME_PORT,
         settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"port with letters", "<server_port>80x</server_port>", settings::DEFAULT_GAME_HOST,
         settings::DEFAULT_GAME_PORT, settings::DEFAULT_WEB_HOST, settings::DEFAULT_INFO_HOST},
        {"port 1", "<server_port>1</server_port>", settings::DEFAULT_GAME_HOST, 1, settings::DEFAULT_WEB_HOST,
         settings::DEFAULT_INFO_HOST},
    };
    for (const auto& c : cases) {
        reset_preferences();
        put("morvane.cfg", system_file(c.children));
        load_system_config();
        EXPECT_STREQ(connect_address, c.host) << c.what;
        EXPECT_EQ(connect_port, c.port) << c.what;
        EXPECT_STREQ(web_host, c.web) << c.what;
        EXPECT_STREQ(info_host, c.info) << c.what;

        save_system_config();
        const std::string saved = get("morvane.cfg");
        for (const char* key : {"server_host", "server_port", "web_host", "info_host"}) {
            // Only presence counts here, not the value: port 0 is refused on loading, yet its
            // element was there and is written again. A file without these elements gets none, so
            // the defaults are not frozen into it.
            bool was_present = c.children.find(std::string("<") + key + ">") != std::string::npos;
            bool written = saved.find(std::string("    <") + key + ">") != std::string::npos;
            EXPECT_EQ(written, was_present) << c.what << " " << key;
        }
    }
}

TEST_F(ConfigFiles, SavingKeepsTheServerElements) {
    put("morvane.cfg", system_file("<server_host>127.0.0.1</server_host><server_port>4000</server_port>"
                                   "<web_host>localhost:8000</web_host><info_host>localhost:8080</info_host>"));
    load_system_config();
    TvConfig::UseConfig("Bob");
    save_system_config();
    save_system_config();
    const std::string saved = get("morvane.cfg");
    // The text runs without a gap from the element before the four up to the closing tag, so a
    // second save that repeated, moved or lost one of them would break the match.
    EXPECT_NE(saved.find("    <voting_reminders>1</voting_reminders>\n"
                         "    <server_host>127.0.0.1</server_host>\n"
                         "    <server_port>4000</server_port>\n"
                         "    <web_host>localhost:8000</web_host>\n"
                         "    <info_host>localhost:8080</info_host>\n"
                         "</system_config_list>\n"),
              std::string::npos)
        << saved;
}

// Counts the save failures the player is told of.
class save_report_screen : public tvconfig_screen {
public:
    std::vector<std::string> reports;
    void report_save_failure(const char* path, const char* reason) override {
        // The folder is left out because it depends on the temporary HOME.
        reports.push_back(fs::path(path).filename().string() + ": " + reason);
    }
};

TEST_F(ConfigFiles, FullDiskKeepsTheOldFilesAndTellsThePlayerOnce) {
    put("morvane.cfg", fixture("morvane.cfg"));
    put("Bob.cfg", fixture("Bob.cfg"));
    load_system_config();
    save_report_screen screen;
    tvconfig_set_screen(&screen);
    ASSERT_EQ(save_system_config(), 1);
    const std::string system_before = get("morvane.cfg"), bob_before = get("Bob.cfg");
    // Gives Bob.cfg something new to hold, so a write that got through by mistake would be seen.
    TvConfig::SetAutomapSize(33);
    {
        // Files may not grow beyond 64 bytes, and a longer write fails with EFBIG. The limit ends
        // with the block, before the files are saved again.
        scoped_file_size_limit full(64);
        EXPECT_EQ(save_system_config(), 0);
        EXPECT_EQ(save_system_config(), 0);
    }
    EXPECT_EQ(get("morvane.cfg"), system_before);
    EXPECT_EQ(get("Bob.cfg"), bob_before);
    EXPECT_EQ(listing(dir), "Bob.cfg morvane.cfg ") << "no temporary file is left";
    ASSERT_EQ(screen.reports.size(), 1u) << "the save timer's retries do not repeat it";
    EXPECT_EQ(screen.reports[0], std::string("Bob.cfg: ") + strerror(EFBIG));

    // Space again: the save goes through, and a new failure is told anew.
    EXPECT_EQ(save_system_config(), 1);
    EXPECT_NE(get("Bob.cfg").find("<automap_size>33</automap_size>"), std::string::npos);
    {
        scoped_file_size_limit full(64);
        EXPECT_EQ(save_system_config(), 0);
    }
    // The successful save in between ended the silence; without it the count would still be 1.
    EXPECT_EQ(screen.reports.size(), 2u);
}

// The same on a real full file system: a small memory file system mounted
// as HOME (needs the right to mount; skipped without it).
TEST(ConfigFilesOnTmpfs, FullFileSystemKeepsTheOldFiles) {
    // A plain TEST has no fixture, so the fonts, the HOME and the resets are handled here. The
    // mount must come before the client makes its folder, or it would hide that folder.
    scoped_fonts_aside fonts;
    scoped_home home;
    // 96 KiB is room for the two small files and is soon full: it is 24 blocks of the 4096 bytes
    // that the filler writes.
    if (mount("tovic-test", home.path.c_str(), "tmpfs", 0, "size=96k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    // A destructor unmounts even when an ASSERT leaves the test early. Declared after home, it
    // runs before home is destroyed, so the reference stays valid. MNT_DETACH works even if
    // something in the mount is still open.
    struct unmount_at_end {
        const fs::path& at;
        ~unmount_at_end() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{home.path};
    reset_preferences();
    save_report_screen screen;
    load_system_config();
    tvconfig_set_screen(&screen);
    TvConfig::UseConfig("Bob");
    const fs::path dir = home.path / ".config" / "morvane";
    EXPECT_EQ(save_system_config(), 1);
    const std::string system_before = read_text(dir / "morvane.cfg"), bob_before = read_text(dir / "Bob.cfg");
    {
        // Takes up the space until a write fails. The flush after each block hands the data to the
        // system, so the failure shows in the loop's condition. The file is left in place, so the
        // space stays taken.
        std::ofstream filler(home.path / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    TvConfig::SetAutomapSize(33);
    EXPECT_EQ(save_system_config(), 0);
    EXPECT_EQ(read_text(dir / "morvane.cfg"), system_before);
    EXPECT_EQ(read_text(dir / "Bob.cfg"), bob_before);
    EXPECT_EQ(listing(dir), "Bob.cfg morvane.cfg ");
    ASSERT_EQ(screen.reports.size(), 1u);
    // The reason must be the lack of space and not some other failure.
    EXPECT_NE(screen.reports[0].find(strerror(ENOSPC)), std::string::npos) << screen.reports[0];
    reset_preferences();
}

TEST_F(ConfigFiles, CharacterFileThatCannotBeWrittenDoesNotStopTheOthers) {
    put("morvane.cfg", fixture("morvane.cfg"));
    put("Bob.cfg", fixture("Bob.cfg"));
    load_system_config();
    TvConfig::SetAutomapSize(33);
    TvConfig::UseConfig("Cara");
    TvConfig::SetAutomapSize(44);
    // The temporary name of Bob's file is taken by a folder.
    fs::create_directory(dir / "Bob.cfg.tmp");
    save_system_config();
    EXPECT_EQ(get("Bob.cfg"), fixture("Bob.cfg"));
    EXPECT_NE(get("Cara.cfg").find("<automap_size>44</automap_size>"), std::string::npos);
    const std::string system = get("morvane.cfg");
    EXPECT_NE(system.find("<curr_config>Cara</curr_config>"), std::string::npos);
    // 23 is the closing tag with its 21 characters and two line ends: the system file was written
    // to its very end.
    EXPECT_EQ(system.substr(system.size() - 23), "</system_config_list>\n\n");
}

TEST_F(ConfigFiles, SystemFileThatCannotBeWrittenStaysAsItWas) {
    put("morvane.cfg", fixture("morvane.cfg"));
    load_system_config();
    TvConfig::UseConfig("Cara");
    // The same obstacle for the system file. Cara became current just before, so a save that got
    // through would differ from the fixture.
    fs::create_directory(dir / "morvane.cfg.tmp");
    save_system_config();
    EXPECT_EQ(get("morvane.cfg"), fixture("morvane.cfg"));
}

TEST_F(ConfigFiles, WithoutHomeNothingIsReadOrWritten) {
    // Written while HOME is still set, so there is a file that could be read or overwritten by
    // mistake.
    put("morvane.cfg", fixture("morvane.cfg"));
    unsetenv("HOME");
    load_system_config();
    EXPECT_EQ(global_config_directory_path, nullptr);
    // Not even a default record exists here, unlike a start with an empty folder. The getters then
    // fall back to fixed values such as 0 and "junk".
    EXPECT_EQ(TvConfig::Instance()->current, nullptr);
    EXPECT_EQ(TvConfig::GetLayout(), 0);
    EXPECT_EQ(TvConfig::GetFontName(), "junk");
    EXPECT_EQ(global_uuid[0], 0);
    // These three calls must cope with having no folder. dir still holds the old path, so the
    // checks below look where a mistaken write would land.
    TvConfig::UseConfig("Bob");
    save_system_config();
    set_uuid("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(listing(dir), "morvane.cfg ");
    EXPECT_EQ(get("morvane.cfg"), fixture("morvane.cfg"));

    // An empty HOME counts as none; used as it is, it would put the folder at /.config/morvane.
    setenv("HOME", "", 1);
    load_system_config();
    EXPECT_EQ(global_config_directory_path, nullptr);
}

TEST_F(ConfigFiles, FolderIsCreatedPrivateWithItsParent) {
    load_system_config();
    ASSERT_NE(global_config_directory_path, nullptr);
    EXPECT_EQ(std::string(global_config_directory_path), dir.string());
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // The mask leaves only the permission bits, and 0700 gives rights to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((home / ".config").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Loading only reads: the system file appears with the first save.
    EXPECT_EQ(listing(dir), "");
}

// A server sending identifier tags endlessly made the client rewrite every
// character's file for each one.
TEST_F(ConfigFiles, IdentifierTagsInAFloodSaveAtMostOnceAMinute) {
    load_system_config();
    TvConfig::UseConfig("Bob");
    set_uuid("fedcba9876543210fedcba9876543210");
    const std::string first = get("morvane.cfg");
    // With both files deleted, a save would show as a file that is back, with no need to compare
    // times.
    fs::remove(dir / "morvane.cfg");
    fs::remove(dir / "Bob.cfg");
    set_uuid("fedcba9876543210fedcba9876543210");  // the same again
    set_uuid("00000000000000000000000000000001");  // new, but within the minute
    EXPECT_EQ(listing(dir), "") << "no file was written again";
    // The limit is on saving, not on accepting: the new uuid counts in memory at once.
    EXPECT_STREQ(global_uuid, "00000000000000000000000000000001");
    save_system_config();
    EXPECT_NE(get("morvane.cfg").find("<uuid>00000000000000000000000000000001</uuid>"), std::string::npos)
        << "the next regular save writes it";
    EXPECT_NE(first.find("<uuid>fedcba9876543210fedcba9876543210</uuid>"), std::string::npos);
}

TEST_F(ConfigFiles, SetUuidSavesAtOnce) {
    load_system_config();
    set_uuid("fedcba9876543210fedcba9876543210");
    // Loading writes nothing and no save is called here, so this file can come only from set_uuid.
    const std::string saved = get("morvane.cfg");
    EXPECT_NE(saved.find("    <uuid>fedcba9876543210fedcba9876543210</uuid>\n"), std::string::npos);
    // The < after the number makes the whole value count; without it a time of 17 would also match
    // 1700.
    EXPECT_NE(saved.find("<uuid_create_time>" + std::to_string(global_uuid_create_time) + "<"), std::string::npos);
}
