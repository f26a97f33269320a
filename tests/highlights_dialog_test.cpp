// The Highlights dialog: rules added, changed and deleted through its
// controls; refusals; the preview's pixels; labels and keyboard order; and
// the Preferences item that opens it over the main window, stores on OK and
// leaves the character alone on Cancel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "main.h"
#include "test_support.h"
#include "tvconfig.h"
#include "voro_bitmap.h"
#include "voro_font.h"
#include "voro_highlights.h"
#include "voro_highlights_dialog.h"
#include "window_fixture.h"

namespace {

// Uses EXPECT because an ASSERT cannot stand in a function that returns a value. A misspelt colour
// name therefore fails the test but lets it run on.
uint32_t named(const char* name) {
    uint32_t rgb = 0;
    EXPECT_TRUE(voro_highlights::parse_colour(name, &rgb)) << name;
    return rgb;
}

// Without `bg` the rule has no background. Fields not set here keep the defaults of
// voro_highlight_rule.
voro_highlight_rule make_rule(const std::string& text, const char* fg, const char* bg = nullptr) {
    voro_highlight_rule r;
    r.text = text;
    r.foreground = named(fg);
    if (bg) {
        r.has_background = 1;
        r.background = named(bg);
    }
    return r;
}

// The result of add() is not checked, so a rule it refuses would show up only as a missing entry
// in the list.
voro_highlights list_of(const std::vector<voro_highlight_rule>& rules) {
    voro_highlights h;
    for (const voro_highlight_rule& r : rules)
        h.add(r);
    return h;
}

// "text: colours (options)" per rule, joined by "; ".
std::string describe(const voro_highlights& h) {
    std::string out;
    for (int i = 0; i < h.count(); i++) {
        const voro_highlight_rule& r = h.rule(i);
        if (!out.empty())
            out += "; ";
        // Uses the dialog's own wording, so a named colour appears by name and any other as hex,
        // for example "dragon: white on darkred (sound bump)".
        out += r.text + ": " + std::string(voro_highlights_dialog::colours_text(r).utf8_str());
        std::string options(voro_highlights_dialog::options_text(r).utf8_str());
        if (!options.empty())
            out += " (" + options + ")";
    }
    return out;
}

// The events a player's hand would send.
void send(wxWindow* w, wxCommandEvent& e) {
    // The event object is set as for a real event, and ProcessEvent() runs the handlers before it
    // returns. The dialog's state can be checked right after a call.
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}
void click(wxButton* b) {
    // A sent event would reach the handler of a disabled button too, which a real press cannot do,
    // so the state is checked first. The ASSERT ends this helper, not the test.
    ASSERT_TRUE(b->IsEnabled()) << b->GetLabel();
    wxCommandEvent e(wxEVT_BUTTON, b->GetId());
    send(b, e);
}
// SetValue() sends a text event by itself, so unlike the helpers below this one sends none.
void type(wxTextCtrl* t, const char* text) { t->SetValue(text); }
void press_enter(wxTextCtrl* t) {
    wxCommandEvent e(wxEVT_TEXT_ENTER, t->GetId());
    send(t, e);
}
// Setting a check box from code sends no event, so the box is set first and the event follows with
// the same state.
void tick(wxCheckBox* c, bool on) {
    c->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, c->GetId());
    e.SetInt(on);
    send(c, e);
}
void choose(wxChoice* c, const char* name) {
    // Fails when the list has no such name. Selecting from code sends no event, hence the one
    // built below.
    ASSERT_TRUE(c->SetStringSelection(name)) << name;
    wxCommandEvent e(wxEVT_CHOICE, c->GetId());
    e.SetInt(c->GetSelection());
    send(c, e);
}
void pick(wxColourPickerCtrl* p, const wxColour& colour) {
    p->SetColour(colour);
    // The event's constructor records the picker as its source, so send() is not needed.
    wxColourPickerEvent e(p, p->GetId(), colour);
    p->GetEventHandler()->ProcessEvent(e);
}

// Holds one frame and one dialog at a time. Tests that walk a table call TearDown() after each
// row, and the pointers set to null there let the framework's own call at the end find nothing to
// do.
class HighlightsDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { create_global_fonts(); }

    void TearDown() override {
        // The dialog goes before the frame that is its parent. Both deletions may be deferred, so
        // pending events and the idle pass run here to keep an old dialog from reaching into the
        // next row.
        if (dialog)
            dialog->Destroy();
        dialog = nullptr;
        if (frame)
            frame->Destroy();
        frame = nullptr;
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }

    // Overwrites both pointers, so TearDown() has to come before a second call or the first pair
    // is never destroyed. The dialog is created but not shown.
    voro_highlights_dialog* open(const voro_highlights& rules, const wxString& channels = wxEmptyString) {
        frame = new wxFrame(nullptr, wxID_ANY, "Morvane", wxDefaultPosition, wxSize(800, 600));
        dialog = new voro_highlights_dialog(frame, rules, channels);
        return dialog;
    }

    wxFrame* frame = nullptr;
    voro_highlights_dialog* dialog = nullptr;
};

// Built before main() runs, so parse_colour() must work without any setup. The tests refer to
// these rules by index: 0 Gandalf, 1 tells you, 2 dragon.
const voro_highlights THREE = list_of(
    {make_rule("Gandalf", "yellow"), make_rule("tells you", "cyan"), make_rule("dragon", "white", "darkred")});

TEST_F(HighlightsDialog, EditsTheListThroughItsControls) {
    // Each row opens a new dialog on `start`, lets `act` work the controls and then compares the
    // list. `selected` is -1 when no row is selected, and `refused` means the dialog shows a
    // message.
    struct row {
        const char* what;
        voro_highlights start;
        std::function<void(voro_highlights_dialog&)> act;
        std::string rules;
        int selected;
        bool refused;
    } rows[] = {
        {"add with word and notify choices", voro_highlights(),
         [](voro_highlights_dialog& d) {
             type(d.text_field, "Gandalf");
             choose(d.foreground_choice, "yellow");
             tick(d.whole_words_check, true);
             tick(d.notify_check, true);
             click(d.add_button);
         },
         "Gandalf: yellow (words, notify)", 0, false},
        {"add with a background and a sound, after the others", list_of({make_rule("Gandalf", "yellow")}),
         [](voro_highlights_dialog& d) {
             // The spaces around the text are dropped before it is stored.
             type(d.text_field, "  dragon ");
             choose(d.foreground_choice, "white");
             tick(d.background_check, true);
             choose(d.background_choice, "darkred");
             d.sound_field->SetValue("bump");
             click(d.add_button);
         },
         "Gandalf: yellow; dragon: white on darkred (sound bump)", 1, false},
        {"add a whole-line rule in a picked colour", voro_highlights(),
         [](voro_highlights_dialog& d) {
             type(d.text_field, "tells you");
             // A picked colour need not have a name; this one has none and is listed as #123456.
             pick(d.foreground_picker, wxColour(0x12, 0x34, 0x56));
             tick(d.whole_line_check, true);
             click(d.add_button);
         },
         "tells you: #123456 (line)", 0, false},
        {"apply new colours to the selected rule", THREE,
         [](voro_highlights_dialog& d) {
             // Selecting loads the rule into the editor, so what the test leaves alone, such as
             // the text, is applied unchanged.
             d.select(1);
             choose(d.foreground_choice, "red");
             tick(d.background_check, true);
             choose(d.background_choice, "black");
             click(d.apply_button);
         },
         "Gandalf: yellow; tells you: red on black; dragon: white on darkred", 1, false},
        {"apply a new text renames the rule in its place", THREE,
         [](voro_highlights_dialog& d) {
             // Apply changes the selected rule where it stands: it keeps its index, and with it
             // its rank over later rules, and its yellow.
             d.select(0);
             type(d.text_field, "Saruman");
             click(d.apply_button);
         },
         "Saruman: yellow; tells you: cyan; dragon: white on darkred", 0, false},
        {"apply takes the background off", THREE,
         [](voro_highlights_dialog& d) {
             d.select(2);
             tick(d.background_check, false);
             // "(none)" means no sound and must not be stored as the name of one; otherwise the
             // description would end in a sound option.
             d.sound_field->SetValue("(none)");
             click(d.apply_button);
         },
         "Gandalf: yellow; tells you: cyan; dragon: white", 2, false},
        {"delete leaves the selection on the next row", THREE,
         [](voro_highlights_dialog& d) {
             // The index stays at 1, which after the deletion is the dragon rule.
             d.select(1);
             click(d.delete_button);
         },
         "Gandalf: yellow; dragon: white on darkred", 1, false},
        {"delete of the last row selects the one before", THREE,
         [](voro_highlights_dialog& d) {
             // Index 2 is gone once the last row is deleted, so the selection steps back to 1.
             d.select(2);
             click(d.delete_button);
         },
         "Gandalf: yellow; tells you: cyan", 1, false},
        {"delete of the only row selects none", list_of({make_rule("Gandalf", "yellow")}),
         [](voro_highlights_dialog& d) {
             d.select(0);
             click(d.delete_button);
         },
         "", -1, false},
        {"Enter in the text field adds a new text", THREE,
         [](voro_highlights_dialog& d) {
             // Enter goes by the text, not by the selected row. "orc" is new, so it is appended
             // with the yellow still in the editor from Gandalf, and Gandalf itself stays as it
             // was.
             d.select(0);
             type(d.text_field, "orc");
             press_enter(d.text_field);
         },
         "Gandalf: yellow; tells you: cyan; dragon: white on darkred; orc: yellow", 3, false},
        {"Enter on a known text changes that rule", THREE,
         [](voro_highlights_dialog& d) {
             // Row 0 is selected, yet the text belongs to rule 2, so rule 2 changes and becomes
             // selected. It takes over the whole editor: the new spelling, green, and no
             // background, because the editor was filled from Gandalf, which has none.
             d.select(0);
             type(d.text_field, "DRAGON");
             choose(d.foreground_choice, "green");
             press_enter(d.text_field);
         },
         "Gandalf: yellow; tells you: cyan; DRAGON: green", 2, false},
        {"an empty text is not added", THREE,
         [](voro_highlights_dialog& d) {
             // Spaces alone count as empty. Both buttons are disabled, so click() would fail;
             // add_current() is called directly to reach the refusal, which returns -1 and leaves
             // a message.
             type(d.text_field, "   ");
             EXPECT_FALSE(d.add_button->IsEnabled());
             EXPECT_FALSE(d.apply_button->IsEnabled());
             EXPECT_EQ(d.add_current(), -1);
         },
         "Gandalf: yellow; tells you: cyan; dragon: white on darkred", 0, true},
        {"a text another rule has is not added", THREE,
         [](voro_highlights_dialog& d) {
             // Add never changes an existing rule, unlike Enter: the same text in another case is
             // refused and the red is not taken over.
             type(d.text_field, "gandalf");
             choose(d.foreground_choice, "red");
             click(d.add_button);
         },
         "Gandalf: yellow; tells you: cyan; dragon: white on darkred", 0, true},
        {"apply does not take another rule's text", THREE,
         [](voro_highlights_dialog& d) {
             // Renaming rule 2 to the text of rule 1 would leave two rules with one text, so it is
             // refused and the selection stays.
             d.select(2);
             type(d.text_field, "Tells You");
             click(d.apply_button);
         },
         "Gandalf: yellow; tells you: cyan; dragon: white on darkred", 2, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        voro_highlights_dialog* d = open(r.start);
        r.act(*d);
        EXPECT_EQ(describe(d->rules()), r.rules);
        EXPECT_EQ(d->selected(), r.selected);
        // The dialog's own index and the row marked in the list control have to agree, including
        // -1 for none.
        EXPECT_EQ(d->rule_list->GetFirstSelected(), r.selected);
        EXPECT_EQ(d->rule_list->GetItemCount(), d->rules().count());
        EXPECT_EQ(!d->message().empty(), r.refused) << d->message();
        // Frees this row's frame and dialog before open() replaces the pointers.
        TearDown();
    }
}

TEST_F(HighlightsDialog, SelectingARowFillsTheEditor) {
    voro_highlight_rule dragon = make_rule("dragon", "white", "darkred");
    dragon.whole_words = dragon.notify = 1;
    dragon.sound = "tick";
    voro_highlights_dialog* d = open(list_of({make_rule("Gandalf", "yellow"), dragon}), "tell, clan");
    // A dialog opened on a list with rules starts with the first one selected.
    EXPECT_EQ(d->selected(), 0);
    d->rule_list->Select(1);  // as a click does
    // Lets any handling that was queued by the selection finish before the editor is read.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(d->selected(), 1);
    EXPECT_EQ(d->text_field->GetValue(), "dragon");
    EXPECT_TRUE(d->whole_words_check->GetValue());
    EXPECT_FALSE(d->whole_line_check->GetValue());
    EXPECT_TRUE(d->notify_check->GetValue());
    EXPECT_TRUE(d->background_check->GetValue());
    EXPECT_EQ(d->foreground_choice->GetStringSelection(), "white");
    EXPECT_EQ(d->background_choice->GetStringSelection(), "darkred");
    EXPECT_EQ(d->sound_field->GetValue(), "tick");
    // Reading the controls back must give the very rule that filled them; a field lost on the way
    // would be wiped by the next Apply.
    EXPECT_TRUE(d->editor_rule() == dragon);
    EXPECT_EQ(d->rule_list->GetItemText(1, 1), "white on darkred");
    EXPECT_EQ(d->rule_list->GetItemText(1, 2), "words, notify, sound tick");
    EXPECT_EQ(d->channels(), "tell, clan");
    // Outer spaces are dropped when the channels are read back.
    d->channels_field->SetValue(" tell, newbie ");
    EXPECT_EQ(d->channels(), "tell, newbie");
}

TEST_F(HighlightsDialog, FullListSaysSo) {
    voro_highlights full;
    // The number makes each text different, as a text already in the list would be refused for
    // that reason and not because the list is full.
    for (int i = 0; i < voro_highlights::RULES_MAX; i++)
        full.add(make_rule("rule" + std::to_string(i), "red"));
    voro_highlights_dialog* d = open(full);
    type(d->text_field, "one more");
    click(d->add_button);
    EXPECT_EQ(d->rules().count(), voro_highlights::RULES_MAX);
    EXPECT_NE(d->message().Find("full"), wxNOT_FOUND) << d->message();
    // Deleting one rule frees a place. The next addition lands in the last position and clears the
    // earlier message.
    d->select(3);
    click(d->delete_button);
    type(d->text_field, "one more");
    click(d->add_button);
    EXPECT_EQ(d->rules().rule(voro_highlights::RULES_MAX - 1).text, "one more");
    EXPECT_TRUE(d->message().empty());
}

// Pixels of one colour in columns [from, to) and outside them.
struct colour_count {
    int inside = 0, outside = 0;
};
bool near(uint32_t pixel, uint32_t rgb) {
    // Compares each of the three colour channels with a tolerance of 2: a channel of 128 accepts
    // 126 to 130.
    for (int shift = 0; shift < 24; shift += 8) {
        int a = int((pixel >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
        if (a < b - 2 || a > b + 2)
            return false;
    }
    return true;
}
int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }
// Ink of colour c drawn over base: the pixel lies on the way from base to
// c, at least a third of the way (an antialiased edge counts too).
bool ink(uint32_t pixel, uint32_t c, uint32_t base) {
    // The share of ink is measured on the channel where the two colours differ most, since
    // rounding matters least there. For 0xFF8000 on black the distances are 255 red, 128 green and
    // 0 blue, so red is used.
    auto reach = [&](int shift) { return std::abs(channel(c, shift) - channel(base, shift)); };
    int widest = 0;
    // Starts at 8 because `widest` already stands for the channel at shift 0.
    for (int shift = 8; shift < 24; shift += 8) {
        if (reach(shift) > reach(widest))
            widest = shift;
    }
    int span = channel(c, widest) - channel(base, widest);
    // The ink has the colour of its ground, so it cannot be told apart, and the division below
    // would be by zero.
    if (span == 0)
        return false;
    // k is 0 at the base and 1 at the full colour. The pixel 0x804000 of that orange gives 128 /
    // 255, about 0.5, and the limits above 1 leave room for rounding.
    double k = double(channel(pixel, widest) - channel(base, widest)) / span;
    if (k < 0.33 || k > 1.05)
        return false;
    for (int shift = 0; shift < 24; shift += 8) {
        double expected = channel(base, shift) + (channel(c, shift) - channel(base, shift)) * k;
        // The other channels must have moved by the same share. For k = 0.5 the green of that
        // orange should be near 64; a pixel of another hue misses by more than 4 and is not
        // counted.
        if (std::abs(channel(pixel, shift) - expected) > 4)
            return false;
    }
    return true;
}
// `test` gets each pixel without its top byte. The range is half open, so with `from` equal to
// `to` all hits count as outside.
template <class Test>
colour_count count_pixels(const voro_bitmap& canvas, int from, int to, const Test& test) {
    colour_count c;
    for (int y = 0; y < canvas.GetHeight(); y++) {
        const uint32_t* row = canvas.row(y);
        for (int x = 0; x < canvas.GetWidth(); x++) {
            if (test(row[x] & 0xFFFFFF))
                (x >= from && x < to ? c.inside : c.outside)++;
        }
    }
    return c;
}

TEST_F(HighlightsDialog, PreviewColoursTheMatchAsTheOutputDoes) {
    // The colour expected for the part of the sample that no rule colours.
    const uint32_t plain = uint32_t(ansi_palette[1]);
    struct row {
        const char* what;
        voro_highlight_rule rule;
        int whole_line;
        bool game_font;
        std::string line;
    } rows[] = {
        {"a match in the sample", make_rule("Gandalf", "yellow"), 0, true,
         "Gandalf tells you: meet me at the gate."},
        {"the whole line", make_rule("tells you", "cyan"), 1, true, "Gandalf tells you: meet me at the gate."},
        {"a text the sample lacks, on its background", make_rule("dragon", "white", "darkred"), 0, true,
         "A voice says: dragon is here."},
        {"without the game's font", make_rule("gate", "orange", "darkblue"), 0, false,
         "Gandalf tells you: meet me at the gate."},
        {"no text: the plain sample", make_rule("", "red"), 0, true, "Gandalf tells you: meet me at the gate."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Declared inside the loop and filled before the dialog opens, so the dialog is built
        // without the fonts. They come back at the end of the row, after TearDown() has removed
        // the dialog.
        std::unique_ptr<scoped_fonts_aside> aside;
        if (!r.game_font)
            aside.reset(new scoped_fonts_aside);
        voro_highlights_dialog* d = open(voro_highlights());
        type(d->text_field, r.rule.text.c_str());
        // The picker is used rather than the choice, and it takes red, green and blue separately
        // from the packed value.
        pick(d->foreground_picker, wxColour((r.rule.foreground >> 16) & 0xFF, (r.rule.foreground >> 8) & 0xFF,
                                            r.rule.foreground & 0xFF));
        tick(d->whole_line_check, r.whole_line != 0);
        tick(d->background_check, r.rule.has_background != 0);
        if (r.rule.has_background)
            choose(d->background_choice, voro_highlights::colour_name(r.rule.background).c_str());
        // The sample sentence serves when it contains the text; otherwise a line is made around
        // the text, so there is a match to show.
        EXPECT_EQ(voro_highlights_dialog::preview_line(d->editor_rule()), r.line);

        wxSize size = d->preview->GetClientSize();
        ASSERT_GT(size.x, 300);
        ASSERT_GT(size.y, 8);
        voro_bitmap canvas(size.x, size.y);
        int from = -1, to = -1;
        // Draws into a bitmap of the preview's size and reports the columns the highlight covers,
        // which split the counts below.
        d->draw_preview(canvas, &from, &to);
        // Antialiased edges blend into whatever lies beneath, so ink on a background has to be
        // measured from that background and not from black.
        uint32_t under = r.rule.has_background ? r.rule.background : 0;
        colour_count fg =
            count_pixels(canvas, from, to, [&](uint32_t p) { return ink(p, r.rule.foreground, under); });
        colour_count text = count_pixels(canvas, from, to, [&](uint32_t p) { return ink(p, plain, 0); });
        if (r.rule.text.empty()) {
            // Without a text there is no coloured range, and all the ink is plain.
            EXPECT_EQ(from, to);
            EXPECT_GT(text.outside, 20);
            EXPECT_EQ(fg.outside, 0);
        } else {
            EXPECT_LT(from, to);
            EXPECT_GT(fg.inside, 30);
            EXPECT_EQ(fg.outside, 0);
            // No plain ink may remain inside the match. Outside there must be some, except with
            // the whole-line option, which leaves nothing uncoloured.
            EXPECT_EQ(text.inside, 0);
            EXPECT_EQ(text.outside > 0, !r.whole_line);
        }
        colour_count bg =
            count_pixels(canvas, from, to, [&](uint32_t p) { return near(p, r.rule.background); });
        if (r.rule.has_background) {
            // More than two full rows' worth of pixels: a range 50 columns wide needs over 100.
            // This shows a filled area and not just a few stray pixels, while leaving room for the
            // letters drawn over it.
            EXPECT_GT(bg.inside, (to - from) * 2);
            EXPECT_EQ(bg.outside, 0);
        }
        // The background is black outside the coloured part.
        EXPECT_EQ(canvas.row(0)[0] & 0xFFFFFF, 0u);
        EXPECT_EQ(canvas.row(size.y - 1)[size.x - 1] & 0xFFFFFF, 0u);
        TearDown();
    }
}

// Controls that show a value but do not say what it is for. Check boxes and buttons carry their
// own label and are checked separately.
bool is_input(wxWindow* w) {
    return dynamic_cast<wxTextCtrl*>(w) || dynamic_cast<wxChoice*>(w) || dynamic_cast<wxComboBox*>(w) ||
           dynamic_cast<wxColourPickerCtrl*>(w);
}

// The text a screen reader finds before a control: a label, or the check
// box whose colour it is.
wxString label_before(wxWindow* previous) {
    // Looks at the direct predecessor only. For the first child that is null, both casts fail and
    // the empty result makes the test report a missing label.
    if (auto* s = dynamic_cast<wxStaticText*>(previous))
        return s->GetLabel();
    if (auto* c = dynamic_cast<wxCheckBox*>(previous))
        return c->GetLabel();
    return wxEmptyString;
}

TEST_F(HighlightsDialog, EveryControlHasALabelAndTheKeyboardFollowsTheLayout) {
    voro_highlights_dialog* d = open(THREE);
    d->Show();
    // The positions compared below are settled once the dialog is shown and its events have been
    // handled.
    wxYield();
    // `previous` is any child, labels included, while `previous_stop` is the last one the keyboard
    // can reach. The label check needs the first, the order check the second.
    wxWindow* previous = nullptr;
    wxWindow* previous_stop = nullptr;
    int inputs = 0;
    // The children come in the order in which they were created, which is also the default order
    // of the Tab key.
    for (wxWindow* w : d->GetChildren()) {
        wxString name = w->GetClassInfo()->GetClassName();
        if (is_input(w)) {
            inputs++;
            EXPECT_FALSE(label_before(previous).empty()) << name << " has no label before it";
        }
        if (auto* c = dynamic_cast<wxCheckBox*>(w)) {
            EXPECT_FALSE(c->GetLabel().empty());
        }
        if (auto* b = dynamic_cast<wxButton*>(w)) {
            EXPECT_FALSE(b->GetLabel().empty());
        }
        // The platform orders OK and Cancel itself.
        bool stop = w->CanAcceptFocusFromKeyboard() && w->GetId() != wxID_OK && w->GetId() != wxID_CANCEL;
        if (stop && previous_stop) {
            wxRect a = previous_stop->GetRect(), b = w->GetRect();
            // The middle of the next control must lie below the bottom of the last one. This
            // allows for controls of unequal height: with a bottom of 40, one at y = 38 and 24
            // high has its middle at 50 and counts as the next row.
            bool next_row = b.y + b.height / 2 > a.GetBottom();
            bool same_row_right = b.y < a.GetBottom() && b.x >= a.GetRight();
            EXPECT_TRUE(next_row || same_row_right)
                << previous_stop->GetClassInfo()->GetClassName() << " at " << a.x << "," << a.y << " then "
                << name << " at " << b.x << "," << b.y;
        }
        if (stop)
            previous_stop = w;
        previous = w;
    }
    EXPECT_EQ(inputs, 7);  // text, two colour choices and pickers, sound, channels
    EXPECT_EQ(d->GetTitle(), "Highlights");
    EXPECT_EQ(d->GetEscapeId(), wxID_CANCEL);
    EXPECT_NE(d->FindWindow(wxID_OK), nullptr);
    EXPECT_NE(d->FindWindow(wxID_CANCEL), nullptr);
}

TEST_F(HighlightsDialog, ModalLoopEndsWithEscapeOrOk) {
    struct row {
        const char* what;
        bool escape;
        int answer;
    } rows[] = {
        {"Escape in the text field", true, wxID_CANCEL},
        {"the OK button", false, wxID_OK},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        voro_highlights_dialog* d = open(THREE);
        bool escape = r.escape;
        // Queued before the modal loop starts and run inside it, because show_highlights_dialog()
        // does not return until the dialog ends.
        d->CallAfter([d, escape] {
            if (escape) {
                // The key is sent to the text field and has to find its way up to the dialog, as
                // when the player is typing there.
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(d->text_field);
                d->text_field->GetEventHandler()->ProcessEvent(key);
            } else {
                click(static_cast<wxButton*>(d->FindWindow(wxID_OK)));
            }
        });
        // A loop the press did not end must not hang the run.
        wxTimer guard;
        // wxID_ABORT is the answer of neither row, so a loop that did not end shows up as a failed
        // comparison after ten seconds.
        guard.Bind(wxEVT_TIMER, [d](wxTimerEvent&) {
            if (d->IsModal())
                d->EndModal(wxID_ABORT);
        });
        guard.StartOnce(10000);
        EXPECT_EQ(show_highlights_dialog(*d), r.answer);
        // The handler holds the dialog's pointer, so the timer stops before TearDown() destroys
        // it.
        guard.Stop();
        TearDown();
    }
}

// ---------------------------------------------------------------------------
// The Preferences item over the real main window

int dialogs_opened = 0;
// What fake_run() returns; set it before the menu item is called.
int next_answer = wxID_CANCEL;

// Stands in for the modal dialog. It checks that the dialog was opened with the stored rules and
// channels, then makes the same edits whatever the answer will be. Any difference between the rows
// therefore comes from how the caller treats OK and Cancel.
int fake_run(voro_highlights_dialog& d) {
    dialogs_opened++;
    EXPECT_EQ(describe(d.rules()), "Gandalf: yellow");
    EXPECT_EQ(d.channels(), "tell");
    type(d.text_field, "dragon");
    choose(d.foreground_choice, "white");
    tick(d.background_check, true);
    choose(d.background_choice, "darkred");
    click(d.add_button);
    d.channels_field->SetValue("tell, clan");
    return next_answer;
}

class HighlightsDialogWindow : public MainWindowFixture {
protected:
    // Set in the constructor because it runs before SetUp(), where the base fixture does its work.
    HighlightsDialogWindow() { show_window = first_tick_connects = false; }
    void SetUp() override {
        MainWindowFixture::SetUp();
        run_highlights_dialog = fake_run;
        dialogs_opened = 0;
    }
    void TearDown() override {
        run_highlights_dialog = show_highlights_dialog;
        MainWindowFixture::TearDown();
    }
    std::string character_file(const char* name) {
        // Read from the fixture's own home folder, not the real one.
        return read_file(home->path / ".config" / "morvane" / (std::string(name) + ".cfg"));
    }
};

TEST_F(HighlightsDialogWindow, OkStoresAndSavesCancelChangesNothing) {
    // Two names, so each row has a character file of its own and the Cancel row cannot see what OK
    // wrote.
    struct row {
        const char* name;
        int answer;
        std::string rules;
        const char* channels;
        bool saved;
    } rows[] = {
        {"Cora", wxID_CANCEL, "Gandalf: yellow", "tell", false},
        {"Okko", wxID_OK, "Gandalf: yellow; dragon: white on darkred", "tell, clan", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log_in(r.name);
        TvConfig::SetHighlights(list_of({make_rule("Gandalf", "yellow")}));
        TvConfig::SetNotifyChannels("tell");
        next_answer = r.answer;
        mw->menu_highlights();
        EXPECT_EQ(dialogs_opened, 1);
        // Reset for the next row, which again expects exactly one dialog.
        dialogs_opened = 0;
        EXPECT_EQ(describe(*TvConfig::GetHighlights()), r.rules);
        EXPECT_EQ(TvConfig::GetNotifyChannels(), r.channels);
        std::string file = character_file(r.name);
        // Compares presence with `saved`, so the Cancel row also proves that the edits did not
        // reach the file.
        EXPECT_EQ(file.find("<text>dragon</text>") != std::string::npos, r.saved) << file;
        EXPECT_EQ(file.find("<background>#800000</background>") != std::string::npos, r.saved) << file;
        EXPECT_EQ(file.find("tell, clan") != std::string::npos, r.saved) << file;
    }
}

TEST_F(HighlightsDialogWindow, WithoutACharacterTheItemSaysToLogInFirst) {
    // Nobody is logged in here, so the item has to refuse before any dialog opens.
    mw->menu_highlights();
    EXPECT_EQ(dialogs_opened, 0);
    EXPECT_NE(display_text().find("Highlights belong to a character: log in first."), std::string::npos)
        << display_text();
}

// Writes the picture of the dialog for the docs when TOVIC_SCREENSHOT names
// the file; run it alone with --gtest_also_run_disabled_tests.
TEST_F(HighlightsDialog, DISABLED_Screenshot) {
    const char* path = getenv("TOVIC_SCREENSHOT");
    if (!path)
        GTEST_SKIP() << "TOVIC_SCREENSHOT names no file";
    voro_highlight_rule gandalf = make_rule("Gandalf", "yellow");
    gandalf.whole_words = gandalf.notify = 1;
    voro_highlight_rule tells = make_rule("tells you", "cyan");
    tells.whole_line = 1;
    tells.sound = "tick";
    voro_highlights_dialog* d =
        open(list_of({gandalf, tells, make_rule("dragon", "white", "darkred")}), "tell, clan");
    d->select(2);
    d->Move(20, 20);
    d->Show();
    d->Raise();
    // About one second in all, handling events in between, so that the window is fully painted
    // before the screen is copied.
    for (int i = 0; i < 20; i++) {
        wxYield();
        wxMilliSleep(50);
    }
    // Read after the wait, because the window manager may have placed the dialog elsewhere than
    // asked.
    wxRect r = d->GetScreenRect();
    wxBitmap shot(r.width, r.height, 24);
    {
        // The inner block ends the drawing context, which releases the bitmap before it is saved.
        wxMemoryDC memory(shot);
        wxScreenDC screen;
        memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    EXPECT_TRUE(shot.SaveFile(path, wxBITMAP_TYPE_PNG));
}

}  // namespace
