// The main window's side of highlights and notifications: the client
// commands that edit the rules, what a matched rule sets off (a sound, a
// notification), and the notifications of the channels the player picked.
#include <wx/notifmsg.h>

#include <cstring>
#include <string>

#include "main.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"
#include "voro_audio.h"
#include "voro_highlights.h"
#include "voro_highlights_dialog.h"
#include "voro_main_window.h"
#include "voro_soundpack.h"

// Writes the settings to disk; the commands and the dialog below call it after handing their
// changes to TvConfig.
int save_system_config();

namespace {

// Characters of a line shown in a notification.
const size_t NOTIFY_TEXT_MAX = 200;
// Channel text gathered for one notification.
const size_t CHANNEL_TEXT_MAX = 400;

// Shown by the commands and by the menu entry alike: neither edits rules while there is no current
// list or no login.
const char* const LOG_IN_FIRST = "Highlights belong to a character: log in first.\n";

const char* const HIGHLIGHT_USAGE =
    "Usage: //highlight TEXT [COLOR], where COLOR is a name (red, green, yellow, blue,\n"
    "magenta, cyan, white, orange, pink, purple, grey...) or #rrggbb, and FOREGROUND/BACKGROUND\n"
    "gives both. Quote a TEXT that ends in a color name: //highlight \"red dragon\" orange\n";

// Printable text of a line for a notification: escape sequences and
// control bytes go, the rest is cut.
std::string plain_text(const char* text, size_t length) {
    // The limit counts characters kept, not bytes read, so a line that opens with long colour
    // sequences still yields its first 200 visible characters.
    std::string out;
    for (size_t i = 0; i < length && out.size() < NOTIFY_TEXT_MAX; i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == 0x1B) {
            // ESC [ parameters final byte
            if (i + 1 < length && text[i + 1] == '[') {
                // For ESC [ 3 1 m the index moves to the '3' and stops on the 'm', which the
                // loop's own i++ then passes. A sequence cut off by the end of the text ends the
                // loop, and an ESC without '[' loses just its own byte.
                i += 2;
                while (i < length && !((text[i] >= '@' && text[i] <= '~')))
                    i++;
            }
            continue;
        }
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
        if (c >= 32 && c < 127)
            out.push_back(char(c));
    }
    // A line of blanks gives an empty string, which notify takes as nothing to show.
    size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

// "red", "red/blue": the foreground and an optional background.
int parse_colours(const std::string& word, voro_highlight_rule* rule) {
    // Without a slash find gives npos, and substr(0, npos) is the whole word.
    size_t slash = word.find('/');
    std::string fg = word.substr(0, slash);
    uint32_t rgb, bg = 0;
    if (!voro_highlights::parse_colour(fg.c_str(), &rgb))
        return 0;
    if (slash != std::string::npos &&
        !voro_highlights::parse_colour(word.substr(slash + 1).c_str(), &bg))
        return 0;
    // Written only once both names are known to parse, so a word that is no colour leaves the rule
    // as it was.
    rule->foreground = rgb;
    rule->has_background = slash != std::string::npos;
    rule->background = bg;
    return 1;
}

// The rule's text and, when the last word is one, its colours.
std::string split_text_and_colours(std::string args, voro_highlight_rule* rule, int* coloured) {
    *coloured = 0;
    // Trailing blanks go first: otherwise the last blank would have no word behind it and the
    // colour would be missed.
    while (!args.empty() && args.back() == ' ')
        args.pop_back();
    if (!args.empty() && args[0] == '"') {
        // "red dragon" orange gives the text red dragon and the colour orange. Words after the
        // closing quote that are no colour are ignored, and a quote that is not closed falls
        // through to the unquoted form.
        size_t close = args.find('"', 1);
        if (close != std::string::npos) {
            std::string rest = args.substr(close + 1);
            size_t word = rest.find_first_not_of(' ');
            if (word != std::string::npos)
                *coloured = parse_colours(rest.substr(word), rule);
            return args.substr(1, close - 1);
        }
    }
    // dragon orange splits at its last blank. A single word has no blank, so red alone is a text
    // to highlight and not a colour.
    size_t space = args.rfind(' ');
    if (space != std::string::npos && parse_colours(args.substr(space + 1), rule)) {
        *coloured = 1;
        return args.substr(0, space);
    }
    return args;
}

// Used for the list and for the confirmation of a new rule. The optional parts appear only when
// they are set.
std::string describe(const voro_highlight_rule& r) {
    std::string text = "\"" + r.text + "\" in " + voro_highlights::colour_name(r.foreground);
    if (r.has_background)
        text += " on " + voro_highlights::colour_name(r.background);
    if (r.whole_words)
        text += ", whole words";
    if (r.whole_line)
        text += ", whole line";
    if (r.notify)
        text += ", notify";
    if (!r.sound.empty())
        text += ", sound " + r.sound;
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Commands

int voro_mw::run_highlight_command(const char* line) {
    // Returning 0 lets the caller try the line as something else. Once one of the three matches,
    // each path returns 1, refusals included, so that the line is not sent on to the server.
    int add = wordcmp(line, "//highlight");
    int drop = wordcmp(line, "//unhighlight");
    int list = wordcmp(line, "//highlights");
    if (!add && !drop && !list)
        return 0;
    const char* rest = next_arg(line);
    std::string args = rest ? rest : "";
    display_set_default_colors();
    const voro_highlights* current = TvConfig::GetHighlights();
    if (!current || !logged_in) {
        display_write(LOG_IN_FIRST);
        main_display->refresh();
        return 1;
    }
    // The command edits a copy; comparing it with the list in force at the end shows whether there
    // is something to save.
    voro_highlights rules = *current;
    std::string message;
    if (list) {
        if (rules.empty())
            message = "No highlights are set.\n";
        else
            message = "Highlights:\n";
        for (int i = 0; i < rules.count(); i++)
            message += "  " + describe(rules.rule(i)) + "\n";
    } else if (drop) {
        std::string text = voro_highlights::clean_text(args.data(), args.size());
        // The quotes come off so that the form accepted when adding also works when removing. The
        // size test keeps a lone quote from counting as both the opening and the closing one.
        if (text.size() > 1 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        if (rules.remove(text))
            message = "Highlight \"" + text + "\" removed.\n";
        else
            message = "There is no highlight for \"" + text + "\".\n";
    } else {
        voro_highlight_rule rule;
        int coloured;
        std::string text = split_text_and_colours(args, &rule, &coloured);
        int known = rules.find(text);
        if (known >= 0) {
            // Only the colours change; the other choices stay.
            voro_highlight_rule kept = rules.rule(known);
            // Naming a known text without a colour keeps its present colours.
            if (coloured) {
                kept.foreground = rule.foreground;
                kept.has_background = rule.has_background;
                kept.background = rule.background;
            }
            rule = kept;
        } else {
            rule.text = text;
        }
        int at = rules.add(rule);
        // An empty text is tested before the index, so that it brings the usage and not the
        // message about a full list.
        if (voro_highlights::clean_text(text.data(), text.size()).empty())
            message = HIGHLIGHT_USAGE;
        else if (at < 0)
            message = "The highlight list is full (" + std::to_string(voro_highlights::RULES_MAX) +
                      " rules).\n";
        else
            message = "Highlighting " + describe(rules.rule(at)) + ".\n";
    }
    // Listing does not alter the copy, so it does not write the settings.
    if (!(rules == *current)) {
        TvConfig::SetHighlights(rules);
        save_system_config();
    }
    display_write(message.c_str());
    main_display->refresh();
    return 1;
}

// tag_login calls this right after it has switched to the character's settings. There is no
// refresh here: the login arrives through process_socket_data, which ends by redrawing a main
// display marked as changed.
void voro_mw::report_dropped_highlights() {
    int dropped = TvConfig::TakeHighlightsDropped();
    if (!dropped)
        return;
    std::string text = "Highlights: " + std::to_string(dropped) +
                       " rules of the character file were not kept (the list keeps " +
                       std::to_string(voro_highlights::RULES_MAX) +
                       ", each text once and none empty).\n";
    display_set_default_colors();
    display_write(text.c_str());
}

// ---------------------------------------------------------------------------
// What a match sets off

void voro_mw::highlight_matched(voro_ansi_display*, const voro_highlight_rule& rule,
                                const char* line, size_t length) {
    // A name other than tick or bump goes to the soundpack in the way the server's sound tag does,
    // under the same switch.
    if (!rule.sound.empty() && TvConfig::GetSystemAudio()) {
        if (rule.sound == "tick")
            new voro_audio_noise_tick;
        else if (rule.sound == "bump")
            new voro_audio_wall_bump;
        else
            voro_soundpack::Instance()->parse_audio_tag(rule.sound.c_str());
    }
    // The key holds the rule's text, so each text has its own waiting time; the prefix keeps it
    // apart from a channel of the same name.
    if (rule.notify)
        notify("highlight " + rule.text, "Morvane", line, length);
}

int voro_mw::in_background() {
    // A value of 0 or more stands in for the window's real state; a negative one asks the window.
    if (background_override >= 0)
        return background_override;
    return !IsActive();
}

void voro_mw::notify(const std::string& key, const wxString& title, const char* text,
                     size_t length) {
    if (!TvConfig::GetNotifications() || !in_background())
        return;
    // A line with nothing printable returns before the time is noted, so it does not use up the
    // interval for the next one.
    std::string message = plain_text(text, length);
    if (message.empty())
        return;
    auto now = std::chrono::steady_clock::now();
    auto last = last_notified.find(key);
    // A notification held back does not renew the time: under a steady stream one still comes
    // through per interval, counted from the last one let through.
    if (last != last_notified.end() && now - last->second < NOTIFY_INTERVAL)
        return;
    last_notified[key] = now;
    wxString shown = from_latin1(message.c_str());
    // When this hook is set it receives the title and the text in place of the desktop, and no
    // attention is requested.
    if (notification_shown) {
        notification_shown(title, shown);
        return;
    }
    wxNotificationMessage note(title, shown, this);
    note.Show();
    RequestUserAttention(wxUSER_ATTENTION_INFO);
}

// ---------------------------------------------------------------------------
// Channels

void voro_mw::note_channel_text(const char* text, int length) {
    if (!channel_notifies || length <= 0)
        return;
    // With 390 characters gathered, a piece of 50 adds 10. The comparison comes first because the
    // unsigned difference would wrap round below zero.
    size_t room = CHANNEL_TEXT_MAX > channel_text.size() ? CHANNEL_TEXT_MAX - channel_text.size() : 0;
    channel_text.append(text, std::min(size_t(length), room));
}

// Runs at the end of a divert and at the start of the next, so text that came in several pieces
// makes one notification.
void voro_mw::end_channel_notification() {
    if (channel_notifies && !channel_text.empty()) {
        // The lower-case name gives a channel one waiting time, however its name is written.
        notify("channel " + std::string(channel_name.Lower().utf8_str()),
               "Morvane - " + channel_name, channel_text.data(), channel_text.size());
    }
    // Reset even if nothing was shown, so a second call in a row finds nothing to do.
    channel_notifies = 0;
    channel_text.clear();
}

// ---------------------------------------------------------------------------
// The dialog

void voro_mw::menu_highlights() {
    const voro_highlights* current = TvConfig::GetHighlights();
    if (!current || !logged_in) {
        display_set_default_colors();
        display_write(LOG_IN_FIRST);
        main_display->refresh();
        return;
    }
    voro_highlights_dialog dialog(this, *current, TvConfig::GetNotifyChannels());
    if (run_highlights_dialog(dialog) != wxID_OK)
        return;
    // Both lists are set before the single save, so the file gets them together.
    TvConfig::SetHighlights(dialog.rules());
    TvConfig::SetNotifyChannels(dialog.channels());
    save_system_config();
}
