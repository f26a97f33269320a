// The Highlights dialog: a character's rules in a list, an editor for one
// rule with a preview drawn as the output would draw it, and the channels
// whose text raises a notification. It edits copies; the caller stores
// them when the player presses OK.
#ifndef TOVIC_VORO_HIGHLIGHTS_DIALOG_H
#define TOVIC_VORO_HIGHLIGHTS_DIALOG_H

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "voro_highlights.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxComboBox;
class wxListEvent;
class wxListView;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class voro_bitmap;
class voro_font;

class voro_highlights_dialog : public wxDialog {
public:
    voro_highlights_dialog(wxWindow* parent, const voro_highlights& rules, const wxString& channels);
    ~voro_highlights_dialog() override;

    // What the player made of them.
    const voro_highlights& rules() const { return list; }
    wxString channels() const;

    // What the buttons and the list do, for the tests as well.
    // Selects a row and fills the editor with its rule; -1 selects none.
    void select(int row);
    int selected() const { return current; }
    // Adds the editor's rule; its index, or -1 with the reason shown.
    int add_current();
    // Puts the editor's rule in place of the selected one; its index or -1.
    int apply_current();
    // Enter in the text field: applies to the rule with that text, else adds.
    int enter_current();
    void delete_selected();
    // The rule the editor holds now (its text not yet cleaned).
    voro_highlight_rule editor_rule() const;
    // The last refusal shown in the dialog; empty after a success.
    wxString message() const;

    // The preview: the sample line for a rule's text, and its drawing on a
    // canvas of the preview's size. from and to receive the x range drawn
    // in the rule's colours (equal when nothing matched).
    static std::string preview_line(const voro_highlight_rule& rule);
    void draw_preview(voro_bitmap& canvas, int* from = nullptr, int* to = nullptr) const;

    // The list's row texts: the rule, its colours, its options.
    static wxString colours_text(const voro_highlight_rule& rule);
    static wxString options_text(const voro_highlight_rule& rule);

    // The controls, in tab order.
    wxListView* rule_list = nullptr;
    wxButton* add_button = nullptr;
    wxButton* apply_button = nullptr;
    wxButton* delete_button = nullptr;
    wxTextCtrl* text_field = nullptr;
    wxCheckBox* whole_words_check = nullptr;
    wxCheckBox* whole_line_check = nullptr;
    wxChoice* foreground_choice = nullptr;
    wxColourPickerCtrl* foreground_picker = nullptr;
    wxCheckBox* background_check = nullptr;
    wxChoice* background_choice = nullptr;
    wxColourPickerCtrl* background_picker = nullptr;
    wxComboBox* sound_field = nullptr;
    wxCheckBox* notify_check = nullptr;
    wxPanel* preview = nullptr;
    wxTextCtrl* channels_field = nullptr;

private:
    void build(const wxString& channels);
    void fill_list();
    void fit_columns();
    void show_row(int row);
    void fill_editor(const voro_highlight_rule& rule);
    void refuse(const wxString& why);
    void update_state();
    voro_font* preview_font() const;

    void on_selected(wxListEvent&);
    void on_add(wxCommandEvent&);
    void on_apply(wxCommandEvent&);
    void on_delete(wxCommandEvent&);
    void on_enter(wxCommandEvent&);
    void on_edited(wxCommandEvent&);
    void on_choice(wxCommandEvent&);
    void on_picked(wxColourPickerEvent&);
    void on_paint_preview(wxPaintEvent&);

    voro_highlights list;
    int current = -1;
    wxStaticText* message_text = nullptr;
    // Glyphs of the panel's font, for when the game's font is missing.
    std::unique_ptr<voro_font> fallback_font;
};

// Shows the dialog modally and returns wxID_OK or wxID_CANCEL; tests put
// their own answer in its place.
extern int (*run_highlights_dialog)(voro_highlights_dialog& dialog);
int show_highlights_dialog(voro_highlights_dialog& dialog);

#endif
