/*
 * Shows a modal editor for highlight rules, working on its own list copied from the one passed in.
 * The rows of the list control stand in the same order as the rules, and current is the index of
 * the rule being edited, or -1. Choosing a row goes through select(), which fills the editor; Add,
 * Apply and Enter go the other way, from editor_rule() into the list, then refill the rows and
 * select the result. Edits in the controls end in update_state(), which sets what is enabled and
 * repaints the preview, drawn from the editor with the real matcher.
 */
#include "voro_highlights_dialog.h"

#include <algorithm>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "util.h"
#include "voro_bitmap.h"
#include "voro_color.h"
#include "voro_font.h"

namespace {

const int BORDER = 10;
const int GAP = 6;
const int PREVIEW_MARGIN = 6;
// Rows the list has room for at its smallest size.
const int LIST_ROWS = 7;

const char* const NO_SOUND = "(none)";
const char* const CUSTOM_COLOUR = "(custom)";
// The client's own sounds; anything else names a sound of the pack.
const char* const CLIENT_SOUNDS[] = {"tick", "bump"};

const char* const SAMPLE_LINE = "Gandalf tells you: meet me at the gate.";

// What the output draws plain server text in: white without attributes.
const int PLAIN_TEXT_ENTRY = 1;

// Starting above wxID_HIGHEST keeps these clear of the stock identifiers such as wxID_OK.
enum {
    ID_ADD = wxID_HIGHEST + 1,
    ID_APPLY,
    ID_DELETE,
};

// One byte per character, with '?' for anything outside Latin-1, so the length is kept.
std::string latin1_of(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (wxUniChar c : text)
        out.push_back(c.GetValue() < 256 ? char(c.GetValue()) : '?');
    return out;
}

// Red is in the top byte: 0xFFA030 gives 255, 160, 48. rgb_of() is the inverse.
wxColour colour_of(uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

uint32_t rgb_of(const wxColour& c) { return (uint32_t(c.Red()) << 16) | (uint32_t(c.Green()) << 8) | c.Blue(); }

// The named colour's entry of a colour choice, else the custom entry.
int choice_entry(uint32_t rgb) {
    for (int i = 0; i < voro_highlights::named_colour_count(); i++) {
        uint32_t named;
        voro_highlights::named_colour(i, &named);
        if (named == rgb)
            return i;
    }
    // One past the last name, which is where colour_choice() puts the custom entry. The two must
    // stay in step.
    return voro_highlights::named_colour_count();
}

wxChoice* colour_choice(wxWindow* parent) {
    wxArrayString names;
    for (int i = 0; i < voro_highlights::named_colour_count(); i++)
        names.Add(voro_highlights::named_colour(i, nullptr));
    names.Add(CUSTOM_COLOUR);
    return new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
}

// The matches the output would colour in this line, by the one rule.
int preview_matches(const voro_highlight_rule& rule, const std::string& line, voro_highlight_match* found,
                    int max) {
    // A list of one rule brings the same cleaning, compiling and matching as the real list. An
    // empty text is refused by add() and gives no matches.
    voro_highlights one;
    if (one.add(rule) < 0)
        return 0;
    return one.match(line.data(), line.size(), found, max);
}

// What the editor holds before a rule is chosen.
voro_highlight_rule fresh_rule() {
    voro_highlight_rule rule;
    voro_highlights::parse_colour("yellow", &rule.foreground);
    return rule;
}

}  // namespace

int show_highlights_dialog(voro_highlights_dialog& dialog) {
    dialog.CentreOnParent();
    return dialog.ShowModal();
}

// A variable rather than a direct call, so another function can stand in for the blocking
// ShowModal().
int (*run_highlights_dialog)(voro_highlights_dialog& dialog) = show_highlights_dialog;

voro_highlights_dialog::voro_highlights_dialog(wxWindow* parent, const voro_highlights& rules,
                                               const wxString& channels)
    : wxDialog(parent, wxID_ANY, "Highlights", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      list(rules) {
    // The order matters: build() creates the controls the others write to, and select(-1) leaves
    // the editor alone, so an empty list needs the fresh rule put there first.
    build(channels);
    fill_list();
    fill_editor(fresh_rule());
    select(list.empty() ? -1 : 0);
}

voro_highlights_dialog::~voro_highlights_dialog() {}

// Controls are created in the order they are seen, top to bottom and left to
// right, which is also the keyboard's order through them.
void voro_highlights_dialog::build(const wxString& channels) {
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);

    column->Add(new wxStaticText(this, wxID_ANY, "&Rules:"), 0, wxLEFT | wxRIGHT | wxTOP, BORDER);
    wxBoxSizer* list_row = new wxBoxSizer(wxHORIZONTAL);
    rule_list = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_THEME);
    rule_list->AppendColumn("Text");
    rule_list->AppendColumn("Colors");
    rule_list->AppendColumn("Options");
    rule_list->SetColumnWidth(0, FromDIP(180));
    rule_list->SetColumnWidth(1, FromDIP(130));
    rule_list->SetColumnWidth(2, FromDIP(190));
    // Seven rows, plus two lines of text height for the header and borders, plus a gap per row.
    rule_list->SetMinSize(wxSize(FromDIP(520), GetCharHeight() * (LIST_ROWS + 2) + GAP * LIST_ROWS));
    list_row->Add(rule_list, 1, wxEXPAND);
    wxBoxSizer* list_buttons = new wxBoxSizer(wxVERTICAL);
    // The identifiers tie these buttons to the handlers bound on the dialog further down.
    add_button = new wxButton(this, ID_ADD, "&Add");
    apply_button = new wxButton(this, ID_APPLY, "A&pply");
    delete_button = new wxButton(this, ID_DELETE, "&Delete");
    for (wxButton* b : {add_button, apply_button, delete_button})
        list_buttons->Add(b, 0, wxEXPAND | wxBOTTOM, GAP);
    list_row->Add(list_buttons, 0, wxLEFT, GAP);
    column->Add(list_row, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, BORDER);

    // The editor: labels in one column, their controls in the other.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, GAP, GAP * 2);
    grid->AddGrowableCol(1);
    // Fills the left cell of a grid row; the next item added to the grid lands in the right one.
    auto label = [this, grid](const char* text) {
        grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };

    label("&Text:");
    // Without wxTE_PROCESS_ENTER the key would go to the dialog's default button and not reach
    // on_enter().
    text_field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER);
    // The same limit as clean_text(), so typed text is not cut later without notice.
    text_field->SetMaxLength(voro_highlight_rule::TEXT_MAX);
    grid->Add(text_field, 0, wxEXPAND);

    // An empty left cell, so that the check boxes stand in the column of controls.
    grid->AddSpacer(0);
    wxBoxSizer* match_row = new wxBoxSizer(wxHORIZONTAL);
    whole_words_check = new wxCheckBox(this, wxID_ANY, "&Whole words only");
    whole_line_check = new wxCheckBox(this, wxID_ANY, "Color the whole &line");
    match_row->Add(whole_words_check, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, BORDER * 2);
    match_row->Add(whole_line_check, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(match_row);

    // Takes the addresses of the member pointers, because the controls are created here and the
    // handlers need them later.
    auto colour_row = [this, grid](wxChoice** choice, wxColourPickerCtrl** picker) {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        *choice = colour_choice(this);
        row->Add(*choice, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, BORDER);
        row->Add(new wxStaticText(this, wxID_ANY, "custom:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, GAP);
        *picker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK);
        row->Add(*picker, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(row);
    };
    label("&Foreground:");
    colour_row(&foreground_choice, &foreground_picker);
    // The check box takes the cell of the label, since it both names the row and switches it on.
    background_check = new wxCheckBox(this, wxID_ANY, "&Background:");
    grid->Add(background_check, 0, wxALIGN_CENTER_VERTICAL);
    colour_row(&background_choice, &background_picker);

    label("&Sound:");
    wxArrayString sounds;
    sounds.Add(NO_SOUND);
    for (const char* s : CLIENT_SOUNDS)
        sounds.Add(s);
    // An editable drop-down, not a read-only one: names of sounds in a pack have to be typed.
    sound_field = new wxComboBox(this, wxID_ANY, NO_SOUND, wxDefaultPosition,
                                 FromDIP(wxSize(200, -1)), sounds, wxCB_DROPDOWN);
    grid->Add(sound_field, 0, wxALIGN_CENTER_VERTICAL);

    grid->AddSpacer(0);
    notify_check = new wxCheckBox(this, wxID_ANY, "&Notify when in the background");
    grid->Add(notify_check);

    label("Preview:");
    preview = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // Tells wxWidgets that the paint handler covers the whole panel, so the background is not
    // erased first, which would flicker.
    preview->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Nothing to do there: Tab goes past it.
    preview->DisableFocusFromKeyboard();
    // Must come before preview_font() is used below, which falls back on this font while there is
    // no global one.
    if (!global_font)
        fallback_font.reset(new voro_font(GetFont().GetPointSize(), wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                                          wxFONTWEIGHT_NORMAL, false, wxEmptyString, wxFONTENCODING_DEFAULT));
    int glyph_width = 8, glyph_height = 16;
    preview_font()->GetCharacterSize('M', &glyph_width, &glyph_height);
    // The width is left to the sizer; the height fits one line of text with a margin above and
    // below.
    preview->SetMinSize(wxSize(-1, glyph_height + 2 * PREVIEW_MARGIN));
    grid->Add(preview, 0, wxEXPAND);

    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, BORDER);

    // Refusals show here, in the dialog, where a screen reader finds them.
    message_text = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxST_NO_AUTORESIZE);
    // Holds a line's height free while the message is empty, so the controls below do not move
    // when one appears. wxST_NO_AUTORESIZE likewise keeps a new label from resizing the control.
    message_text->SetMinSize(wxSize(-1, GetCharHeight()));
    column->Add(message_text, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, BORDER);

    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, BORDER);
    wxBoxSizer* channel_row = new wxBoxSizer(wxHORIZONTAL);
    channel_row->Add(new wxStaticText(this, wxID_ANY, "Notify on &channels:"), 0,
                     wxALIGN_CENTER_VERTICAL | wxRIGHT, GAP * 2);
    channels_field = new wxTextCtrl(this, wxID_ANY, channels);
    channels_field->SetHint("comma-separated, e.g. tell, clan");
    channel_row->Add(channels_field, 1, wxALIGN_CENTER_VERTICAL);
    column->Add(channel_row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, BORDER);

    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, BORDER);
    SetSizerAndFit(column);
    // After the layout, because it reads the width the list has been given.
    fit_columns();
    SetEscapeId(wxID_CANCEL);

    // Skip() lets the list handle its own resizing as well.
    rule_list->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        fit_columns();
        event.Skip();
    });
    rule_list->Bind(wxEVT_LIST_ITEM_SELECTED, &voro_highlights_dialog::on_selected, this);
    Bind(wxEVT_BUTTON, &voro_highlights_dialog::on_add, this, ID_ADD);
    Bind(wxEVT_BUTTON, &voro_highlights_dialog::on_apply, this, ID_APPLY);
    Bind(wxEVT_BUTTON, &voro_highlights_dialog::on_delete, this, ID_DELETE);
    // Both the text and the sound field report changes to on_edited(); fill_editor() has to write
    // to them without raising these events.
    text_field->Bind(wxEVT_TEXT_ENTER, &voro_highlights_dialog::on_enter, this);
    text_field->Bind(wxEVT_TEXT, &voro_highlights_dialog::on_edited, this);
    sound_field->Bind(wxEVT_TEXT, &voro_highlights_dialog::on_edited, this);
    for (wxCheckBox* c : {whole_words_check, whole_line_check, background_check, notify_check})
        c->Bind(wxEVT_CHECKBOX, &voro_highlights_dialog::on_edited, this);
    for (wxChoice* c : {foreground_choice, background_choice})
        c->Bind(wxEVT_CHOICE, &voro_highlights_dialog::on_choice, this);
    for (wxColourPickerCtrl* p : {foreground_picker, background_picker})
        p->Bind(wxEVT_COLOURPICKER_CHANGED, &voro_highlights_dialog::on_picked, this);
    preview->Bind(wxEVT_PAINT, &voro_highlights_dialog::on_paint_preview, this);
}

wxString voro_highlights_dialog::channels() const {
    // A copy is trimmed, first at the right and then at the left; the field itself keeps what was
    // typed.
    wxString names = channels_field->GetValue();
    return names.Trim(true).Trim(false);
}

// ---------------------------------------------------------------------------
// The list

wxString voro_highlights_dialog::colours_text(const voro_highlight_rule& rule) {
    // Yields for example "yellow on darkred" or, without a background, "#123456".
    std::string text = voro_highlights::colour_name(rule.foreground);
    if (rule.has_background)
        text += " on " + voro_highlights::colour_name(rule.background);
    return from_latin1(text.c_str());
}

wxString voro_highlights_dialog::options_text(const voro_highlight_rule& rule) {
    wxString text;
    // Puts a comma before each option but the first, as in "words, notify, sound tick".
    auto put = [&text](const wxString& option) { text += (text.empty() ? "" : ", ") + option; };
    if (rule.whole_words)
        put("words");
    if (rule.whole_line)
        put("line");
    if (rule.notify)
        put("notify");
    if (!rule.sound.empty())
        put("sound " + from_latin1(rule.sound.c_str()));
    return text;
}

// The last column takes the rest of the list's width.
void voro_highlights_dialog::fit_columns() {
    // With a client width of 520 and columns of 180 and 130, 210 remain. Below the minimum the
    // column stops shrinking, and the columns are then wider than the list.
    int rest = rule_list->GetClientSize().x - rule_list->GetColumnWidth(0) - rule_list->GetColumnWidth(1);
    rule_list->SetColumnWidth(2, std::max(rest, FromDIP(120)));
}

void voro_highlights_dialog::fill_list() {
    // This drops the selection too, so the callers follow up with select().
    rule_list->DeleteAllItems();
    for (int i = 0; i < list.count(); i++) {
        const voro_highlight_rule& rule = list.rule(i);
        rule_list->InsertItem(i, from_latin1(rule.text.c_str()));
        rule_list->SetItem(i, 1, colours_text(rule));
        rule_list->SetItem(i, 2, options_text(rule));
    }
}

void voro_highlights_dialog::select(int row) {
    // Any row out of range means no selection. The editor keeps its contents, so a text being
    // typed is not lost; update_state() then turns off Apply and Delete.
    if (row < 0 || row >= list.count()) {
        current = -1;
        for (long i = rule_list->GetFirstSelected(); i >= 0; i = rule_list->GetNextSelected(i))
            rule_list->Select(i, false);
        update_state();
        return;
    }
    // Set before show_row(): a selection event raised by that call then finds its row already
    // current and on_selected() does not start over.
    current = row;
    show_row(row);
    // Ends in update_state(), so that is not called here again.
    fill_editor(list.rule(row));
}

void voro_highlights_dialog::show_row(int row) {
    rule_list->Select(row);
    rule_list->Focus(row);
}

void voro_highlights_dialog::on_selected(wxListEvent& event) {
    // Acts on rows the user picks; a row selected by select() itself is already current.
    if (event.GetIndex() != current)
        select(int(event.GetIndex()));
}

// ---------------------------------------------------------------------------
// The editor

void voro_highlights_dialog::fill_editor(const voro_highlight_rule& rule) {
    // ChangeValue(), unlike SetValue(), sends no text event, so on_edited() does not run while the
    // editor is half filled. One update_state() at the end does the work.
    text_field->ChangeValue(from_latin1(rule.text.c_str()));
    whole_words_check->SetValue(rule.whole_words != 0);
    whole_line_check->SetValue(rule.whole_line != 0);
    // The picker and the choice are set from the same value, as they must agree; editor_rule()
    // reads the picker.
    foreground_picker->SetColour(colour_of(rule.foreground));
    foreground_choice->SetSelection(choice_entry(rule.foreground));
    background_check->SetValue(rule.has_background != 0);
    // A rule without a background starts from one that suits most text.
    uint32_t background = rule.has_background ? rule.background : 0x800000;
    background_picker->SetColour(colour_of(background));
    background_choice->SetSelection(choice_entry(background));
    // An empty sound is shown as "(none)", and editor_rule() turns that back into an empty one.
    sound_field->ChangeValue(rule.sound.empty() ? wxString(NO_SOUND) : from_latin1(rule.sound.c_str()));
    notify_check->SetValue(rule.notify != 0);
    update_state();
}

// Reads the controls as they stand. The text is not cleaned here: the list does that when it
// stores the rule, and callers that compare or test the text first call clean_text() themselves.
voro_highlight_rule voro_highlights_dialog::editor_rule() const {
    voro_highlight_rule rule;
    rule.text = latin1_of(text_field->GetValue());
    rule.whole_words = whole_words_check->GetValue();
    rule.whole_line = whole_line_check->GetValue();
    rule.foreground = rgb_of(foreground_picker->GetColour());
    rule.has_background = background_check->GetValue();
    // Zero without a background, so the colour waiting in the disabled picker does not get into
    // the rule.
    rule.background = rule.has_background ? rgb_of(background_picker->GetColour()) : 0;
    wxString sound = sound_field->GetValue();
    sound.Trim(true).Trim(false);
    // Both "(none)" and an emptied field leave the rule without a sound.
    if (sound != NO_SOUND)
        rule.sound = latin1_of(sound.Left(voro_highlight_rule::SOUND_MAX));
    rule.notify = notify_check->GetValue();
    return rule;
}

void voro_highlights_dialog::update_state() {
    std::string text = latin1_of(text_field->GetValue());
    // The same test as in add_current(): a text of nothing but spaces leaves Add and Apply
    // disabled.
    int has_text = !voro_highlights::clean_text(text.data(), text.size()).empty();
    add_button->Enable(has_text != 0);
    apply_button->Enable(has_text && current >= 0);
    delete_button->Enable(current >= 0);
    background_choice->Enable(background_check->GetValue());
    background_picker->Enable(background_check->GetValue());
    // Only asks for a repaint; the paint handler reads the editor again when it comes.
    preview->Refresh();
}

void voro_highlights_dialog::on_edited(wxCommandEvent&) { update_state(); }

void voro_highlights_dialog::on_choice(wxCommandEvent& event) {
    wxChoice* choice = foreground_choice == event.GetEventObject() ? foreground_choice : background_choice;
    wxColourPickerCtrl* picker = choice == foreground_choice ? foreground_picker : background_picker;
    uint32_t rgb;
    // The custom entry has no named colour and gives null, so choosing it leaves the picker's
    // colour as it was.
    if (voro_highlights::named_colour(choice->GetSelection(), &rgb))
        picker->SetColour(colour_of(rgb));
    update_state();
}

void voro_highlights_dialog::on_picked(wxColourPickerEvent& event) {
    wxChoice* choice = event.GetEventObject() == foreground_picker ? foreground_choice : background_choice;
    // The reverse of on_choice(): picking 0xFFA030 shows "orange", picking 0xFFA031 shows
    // "(custom)".
    choice->SetSelection(choice_entry(rgb_of(event.GetColour())));
    update_state();
}

// ---------------------------------------------------------------------------
// Adding, changing, deleting

void voro_highlights_dialog::refuse(const wxString& why) { message_text->SetLabel(why); }

wxString voro_highlights_dialog::message() const { return message_text->GetLabel(); }

// Adds the editor's rule and returns its index, or -1 with the reason shown in the dialog.
int voro_highlights_dialog::add_current() {
    voro_highlight_rule rule = editor_rule();
    std::string text = voro_highlights::clean_text(rule.text.data(), rule.text.size());
    if (text.empty()) {
        refuse("Type the text to highlight first.");
        return -1;
    }
    // list.add() would replace the rule with this text without a word, so that case is stopped
    // here and the user is sent to Apply.
    if (list.find(text) >= 0) {
        refuse("There is a rule for \"" + from_latin1(text.c_str()) + "\" already: select it and Apply.");
        return -1;
    }
    if (list.count() >= voro_highlights::RULES_MAX) {
        refuse(wxString::Format("The list is full (%d rules): delete one first.", voro_highlights::RULES_MAX));
        return -1;
    }
    int at = list.add(rule);
    if (at < 0) {
        refuse("This rule cannot be added.");
        return -1;
    }
    refuse(wxEmptyString);
    fill_list();
    // Reloads the editor from the stored rule, so a text typed as " Orc " now reads "Orc".
    select(at);
    return at;
}

// Writes the editor's rule over the current one, which keeps its place in the list. Returns its
// index, or -1 with the reason shown.
int voro_highlights_dialog::apply_current() {
    if (current < 0) {
        refuse("Select the rule to change first.");
        return -1;
    }
    voro_highlight_rule rule = editor_rule();
    std::string text = voro_highlights::clean_text(rule.text.data(), rule.text.size());
    if (text.empty()) {
        refuse("Type the text to highlight first.");
        return -1;
    }
    int other = list.find(text);
    // Finding the current rule itself is allowed, so "orc" can become "Orc".
    if (other >= 0 && other != current) {
        refuse("Another rule has the text \"" + from_latin1(text.c_str()) + "\".");
        return -1;
    }
    int at = list.replace(current, rule);
    if (at < 0) {
        refuse("This rule cannot be changed.");
        return -1;
    }
    refuse(wxEmptyString);
    fill_list();
    select(at);
    return at;
}

// Enter follows the text, not the selected row: a known text changes its own rule, any other is
// added. With "Gandalf" selected, typing "orc" leaves the Gandalf rule as it is.
int voro_highlights_dialog::enter_current() {
    voro_highlight_rule rule = editor_rule();
    int known = list.find(voro_highlights::clean_text(rule.text.data(), rule.text.size()));
    // An empty text ends up here as well, and add_current() refuses it with a message.
    if (known < 0)
        return add_current();
    // apply_current() works on current, so it has to point at the rule that was found.
    current = known;
    return apply_current();
}

void voro_highlights_dialog::delete_selected() {
    if (current < 0)
        return;
    // Kept because current is reset before the next row is chosen.
    int row = current;
    list.remove_at(row);
    refuse(wxEmptyString);
    fill_list();
    // The old index now names another rule or none, so it is dropped before anything reads it.
    current = -1;
    // select(-1) does not touch the editor, which would go on showing the deleted rule without
    // this.
    if (list.empty()) {
        fill_editor(fresh_rule());
        select(-1);
        return;
    }
    // The rule after the deleted one has moved into its row. When the last of three goes, min(2,
    // 1) selects row 1, the new last one.
    select(std::min(row, list.count() - 1));
}

void voro_highlights_dialog::on_add(wxCommandEvent&) { add_current(); }
void voro_highlights_dialog::on_apply(wxCommandEvent&) { apply_current(); }
void voro_highlights_dialog::on_delete(wxCommandEvent&) { delete_selected(); }
void voro_highlights_dialog::on_enter(wxCommandEvent&) { enter_current(); }

// ---------------------------------------------------------------------------
// The preview

voro_font* voro_highlights_dialog::preview_font() const {
    // Looked up on each call, so a global font set after the dialog was built takes over from the
    // fallback.
    return global_font ? global_font : fallback_font.get();
}

// Chooses a line in which the rule has something to show.
std::string voro_highlights_dialog::preview_line(const voro_highlight_rule& rule) {
    std::string text = voro_highlights::clean_text(rule.text.data(), rule.text.size());
    if (text.empty())
        return SAMPLE_LINE;
    // One match is enough to know that the sample will do.
    voro_highlight_match found[1];
    if (preview_matches(rule, SAMPLE_LINE, found, 1))
        return SAMPLE_LINE;
    // The spaces around the text satisfy whole words as well: with that option "gat" is not found
    // in the sample's "gate" but is found here.
    return "A voice says: " + text + " is here.";
}

// The same colouring as the output's: the whole line or each match in the
// rule's colours, the rest in the plain text colour, all on black.
void voro_highlights_dialog::draw_preview(voro_bitmap& canvas, int* from, int* to) const {
    canvas.Clear(voro_BLACK);
    int drawn_from = 0, drawn_to = 0;
    voro_font* font = preview_font();
    if (font) {
        voro_highlight_rule rule = editor_rule();
        std::string line = preview_line(rule);
        // One flag per byte of the line. Adjacent matches merge into one run, and drawing needs no
        // knowledge of the matches themselves.
        std::vector<char> coloured(line.size(), 0);
        voro_highlight_match found[voro_highlights::LINE_MATCHES_MAX];
        int count = preview_matches(rule, line, found, voro_highlights::LINE_MATCHES_MAX);
        for (int i = 0; i < count; i++) {
            size_t a = rule.whole_line ? 0 : found[i].start;
            size_t b = rule.whole_line ? line.size() : size_t(found[i].start) + found[i].length;
            std::fill(coloured.begin() + long(a), coloured.begin() + long(b), 1);
        }
        const voro_color plain = voro_color::from_rgb(ansi_palette[PLAIN_TEXT_ENTRY]);
        const voro_color fg = voro_color::from_rgb(int(rule.foreground));
        const voro_color bg = voro_color::from_rgb(int(rule.background));
        int width = 0, height = 0;
        font->GetCharacterSize('M', &width, &height);
        int x = PREVIEW_MARGIN;
        // Centred in the canvas, or at the top when the canvas is lower than the text.
        int y = std::max(0, (canvas.GetHeight() - height) / 2);
        drawn_from = drawn_to = x;
        // Each pass draws the longest stretch with equal flags. For the rule "me" the sample
        // splits into bytes 0-18 plain, 19-20 coloured, 21-23 plain, 24-25 coloured and the rest
        // plain.
        for (size_t i = 0; i < line.size();) {
            size_t end = i;
            while (end < line.size() && coloured[end] == coloured[i])
                end++;
            int length = int(end - i);
            // Rendering moves x on to the end of the run, so its left edge is saved first.
            int start = x;
            if (!coloured[i])
                x = canvas.RenderTextTransparent(font, line.data() + i, length, x, y, plain);
            else if (rule.has_background)
                x = canvas.RenderText(font, line.data() + i, length, x, y, fg, bg);
            else
                x = canvas.RenderTextTransparent(font, line.data() + i, length, x, y, fg);
            if (coloured[i]) {
                // Both are still equal before the first coloured run, which is the one that sets
                // the left edge.
                if (drawn_from == drawn_to)
                    drawn_from = start;
                drawn_to = x;
            }
            i = end;
        }
    }
    if (from)
        *from = drawn_from;
    if (to)
        *to = drawn_to;
}

void voro_highlights_dialog::on_paint_preview(wxPaintEvent&) {
    // A paint handler has to create a wxPaintDC, or the area is not marked as painted on some
    // platforms.
    wxPaintDC dc(preview);
    wxSize size = preview->GetClientSize();
    // Everything is drawn off screen and copied in one step, so no half-drawn preview is seen.
    voro_bitmap canvas(size.x, size.y);
    draw_preview(canvas);
    canvas.blit(dc, 0, 0);
}
