// Streaming reader and writer for the small XML subset of the configuration
// files: nested elements without attributes, each holding child elements or
// one piece of text, and the entities for '<', '>' and '&'.
#ifndef TOVIC_VORO_XML_H
#define TOVIC_VORO_XML_H

#include <cstdio>

#include <wx/string.h>

// One open element. The name is a heap copy cut to NAME_LIMIT characters:
// a file may nest deeply, so a level costs only what its name needs.
struct voro_xml_tag {
    static const int NAME_LIMIT = 7999;

    char* name;
    voro_xml_tag* next;  // the enclosing element
};

// Walks a file tag by tag. The caller owns the FILE and opens it "rb".
class voro_xml_reader {
public:
    // Capacities of the internal reads that callers do not size.
    static const int NUMBER_TEXT_MAX = 99;
    static const int CLOSING_TAG_MAX = 99;
    static const int SKIPPED_TAG_MAX = 999;

    explicit voro_xml_reader(FILE* f);
    ~voro_xml_reader();
    voro_xml_reader(const voro_xml_reader&) = delete;
    voro_xml_reader& operator=(const voro_xml_reader&) = delete;

    // 1 for an opening tag (pushed), 0 for a closing tag (popped), at the
    // end of the file, or for a null buf / len <= 0.
    int read_tag(char* buf, int len);
    // The text of the element just opened, then its closing tag.
    int read_data(int* out);
    int read_data(char* buf, int len);
    // Skips the rest of the element just opened, nested elements included.
    void skip_data();

    int read_block(char* buf, int len);
    // Skips up to and including the next '<'; 0 at the end of the file.
    int skip_chunk();
    static void compact_string(char* text);
    void pop_stack_entry();

    voro_xml_tag* tag_stack;
    FILE* file;

private:
    // read_block that reports what ended the block ('<', '>' or EOF) and
    // whether its first character was '/'.
    int read_block_ending(char* buf, int len, int* ending, int* closing);
    void push_stack_entry(const char* name);
    // Consumes what is left of the element just opened after its text.
    void finish_element(int ending);
};

// Writes such a file, four spaces of indentation per level. The caller owns
// the FILE; with a null FILE every write does nothing.
class voro_xml_writer {
public:
    explicit voro_xml_writer(FILE* f);
    ~voro_xml_writer();
    voro_xml_writer(const voro_xml_writer&) = delete;
    voro_xml_writer& operator=(const voro_xml_writer&) = delete;

    void start_tag(const char* name, int newline);
    void end_tag(int newline);
    void write_string(const char* text);
    void write_single_field(const char* name, int value);
    void write_single_field(const char* name, const wxString& text);
    void print_indent();
    void print_blank_line();

    int indent;
    voro_xml_tag* tag_stack;
    FILE* file;
};

#endif
