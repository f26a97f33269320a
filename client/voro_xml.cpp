/*
 * Reads and writes nested tags as a stream, with the open elements on a linked stack in both
 * directions. When reading, skip_chunk runs to a '<', read_block_ending collects the characters up
 * to the next angle bracket, and read_tag, read_data or skip_data pushes or pops to match.
 * read_data and skip_data work on the element that read_tag has just opened, so they belong after
 * a call that returned 1. The writer puts out text at once and takes each closing name from its
 * stack, so a start_tag needs its end_tag.
 */
#include "voro_xml.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "util.h"

namespace {

const char* const BOGUS_ENDING_TAG = "_BOGUS_ENDING_TAG_";
const char* const NULL_STRING_TEXT = "_UNCONVERTABLE_WXWRITABLECHARBUFFER_NULL_STRING_";

voro_xml_tag* push_tag(voro_xml_tag* stack, const char* name) {
    int length = int(strnlen(name, voro_xml_tag::NAME_LIMIT));
    return new voro_xml_tag{copy_string(name, length), stack};
}

// Pops the top entry; returns the new top. An empty stack stays empty.
voro_xml_tag* pop_tag(voro_xml_tag* stack) {
    if (!stack)
        return nullptr;
    voro_xml_tag* next = stack->next;
    // The name goes back through free and the entry through delete, matching how push_tag obtains
    // them.
    free(stack->name);
    delete stack;
    return next;
}

void free_stack(voro_xml_tag* stack) {
    while (stack)
        stack = pop_tag(stack);
}

// The numbers of the files are ints; a longer run of digits saturates
// instead of wrapping into a small, seemingly valid value.
int parse_number(const char* text, int* out) {
    // Text that is not a number leaves *out untouched, so a default set by the caller survives.
    if (!is_int(text, nullptr))
        return 0;
    long value = strtol(text, nullptr, 10);
    // Where long has 64 bits, 3000000000 arrives whole and is cut to 2147483647 here; a 32-bit
    // long has already saturated inside strtol.
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    *out = int(value);
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reader

voro_xml_reader::voro_xml_reader(FILE* f) : tag_stack(nullptr), file(f) {}

voro_xml_reader::~voro_xml_reader() { free_stack(tag_stack); }

void voro_xml_reader::push_stack_entry(const char* name) { tag_stack = push_tag(tag_stack, name); }

void voro_xml_reader::pop_stack_entry() { tag_stack = pop_tag(tag_stack); }

// The bracket that ends the block is consumed too. Reading "12</a>" stores "12" and reports '<',
// which leaves the stream at "/a>", where the next call sees a closing tag.
int voro_xml_reader::read_block_ending(char* buf, int len, int* ending, int* closing) {
    *ending = EOF;
    *closing = 0;
    if (!buf || len <= 0)
        return 0;
    int stored = 0;
    int first = 1;
    int c;
    while (file && (c = fgetc(file)) != EOF) {
        if (c == '<' || c == '>') {
            *ending = c;
            break;
        }
        if (first && c == '/')
            *closing = 1;
        first = 0;
        // Characters beyond the buffer are dropped but still read, so the position in the file
        // does not depend on len.
        if (stored < len - 1)
            buf[stored++] = char(c);
    }
    buf[stored] = 0;
    // Decoding comes after the cut, so len counts raw characters: "&lt;" needs four places before
    // it shrinks to one.
    compact_string(buf);
    return 1;
}

int voro_xml_reader::read_block(char* buf, int len) {
    int ending, closing;
    return read_block_ending(buf, len, &ending, &closing);
}

int voro_xml_reader::skip_chunk() {
    if (!file)
        return 0;
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == '<')
            return 1;
    }
    return 0;
}

void voro_xml_reader::compact_string(char* text) {
    if (!text)
        return;
    static const struct {
        const char* entity;
        int length;
        char value;
    } entities[] = {{"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}};
    // Decoding in place works because an entity is longer than its value, so out never overtakes
    // in. A decoded '&' is not looked at again: "&amp;lt;" becomes "&lt;", not '<'.
    char* out = text;
    const char* in = text;
    while (*in) {
        bool decoded = false;
        if (*in == '&') {
            for (const auto& e : entities) {
                if (strncmp(in, e.entity, size_t(e.length)) == 0) {
                    *out++ = e.value;
                    in += e.length;
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded)
            *out++ = *in++;
    }
    *out = 0;
}

int voro_xml_reader::read_tag(char* buf, int len) {
    if (!buf || len <= 0)
        return 0;
    // At the end of the file the caller finds an empty string, not old contents.
    buf[0] = 0;
    if (!skip_chunk())
        return 0;
    int ending, closing;
    read_block_ending(buf, len, &ending, &closing);
    if (closing) {
        // A closing tag ends the innermost open element whatever its name; buf keeps the text with
        // its '/'.
        pop_stack_entry();
        return 0;
    }
    push_stack_entry(buf);
    return 1;
}

// After the text of a one-line element comes its closing tag. Child
// elements where text was expected are skipped whole, so that the reader
// stays in step with the tags around the element.
void voro_xml_reader::finish_element(int ending) {
    // The entry's address marks the nesting level. For "<a>5<b>6</b></a>" the text "5" ends at
    // '<', b is pushed and skipped until a is on top again, and "/a" then ends the loop.
    voro_xml_tag* element = tag_stack;
    char tag[SKIPPED_TAG_MAX + 1];
    for (;;) {
        if (ending == EOF)
            break;
        // A '>' in the text: the next tag is further on.
        if (ending == '>' && !skip_chunk())
            break;
        int closing;
        read_block_ending(tag, CLOSING_TAG_MAX + 1, &ending, &closing);
        if (closing)
            break;
        push_stack_entry(tag);
        skip_data();
        if (tag_stack != element)
            return;  // the child's end was not found: end of file
        ending = '>';
    }
    if (tag_stack == element)
        pop_stack_entry();
}

int voro_xml_reader::read_data(int* out) {
    if (!out)
        return 0;
    char text[NUMBER_TEXT_MAX + 1];
    int ending, closing;
    read_block_ending(text, sizeof text, &ending, &closing);
    // Runs before the number is parsed, so bad text also leaves the reader behind the element.
    finish_element(ending);
    return parse_number(text, out);
}

int voro_xml_reader::read_data(char* buf, int len) {
    if (!buf || len <= 0)
        return 0;
    int ending, closing;
    read_block_ending(buf, len, &ending, &closing);
    finish_element(ending);
    return 1;
}

void voro_xml_reader::skip_data() {
    voro_xml_tag* element = tag_stack;
    if (!element)
        return;
    char tag[SKIPPED_TAG_MAX + 1];
    while (skip_chunk()) {
        int ending, closing;
        read_block_ending(tag, sizeof tag, &ending, &closing);
        if (!closing) {
            push_stack_entry(tag);
            continue;
        }
        // Compared before the pop: only the closing tag met with the starting element on top ends
        // the skip. Inside a, "</b>" finds b there and the loop goes on.
        bool done = tag_stack == element;
        pop_stack_entry();
        if (done || !tag_stack)
            return;
    }
}

// ---------------------------------------------------------------------------
// Writer

voro_xml_writer::voro_xml_writer(FILE* f) : indent(0), tag_stack(nullptr), file(f) {}

voro_xml_writer::~voro_xml_writer() { free_stack(tag_stack); }

void voro_xml_writer::print_indent() {
    if (!file)
        return;
    for (int i = 0; i < indent; i++)
        fputs("    ", file);
}

void voro_xml_writer::print_blank_line() {
    if (file)
        fputc('\n', file);
}

// Escaping keeps a bracket in the text from ending the reader's block early. '&' is escaped as
// well, so that a literal "&lt;" comes back unchanged from compact_string.
void voro_xml_writer::write_string(const char* text) {
    if (!file || !text)
        return;
    for (; *text; text++) {
        switch (*text) {
        case '<':
            fputs("&lt;", file);
            break;
        case '>':
            fputs("&gt;", file);
            break;
        case '&':
            fputs("&amp;", file);
            break;
        default:
            fputc(*text, file);
        }
    }
}

void voro_xml_writer::start_tag(const char* name, int newline) {
    if (!file || !name)
        return;
    tag_stack = push_tag(tag_stack, name);
    print_indent();
    fputc('<', file);
    // Written from the stack's copy, so a name cut to NAME_LIMIT reads the same in the opening and
    // closing tags.
    write_string(tag_stack->name);
    fputs(newline ? ">\n" : ">", file);
    indent++;
}

void voro_xml_writer::end_tag(int newline) {
    if (!file)
        return;
    // Lowered before the indentation is printed, which lines the closing tag up with its opening
    // tag.
    if (indent > 0)
        indent--;
    // With newline 0 the closing tag follows the text directly, as the single fields need.
    if (newline)
        print_indent();
    fputs("</", file);
    // A call with no element open writes the placeholder name instead of following a null pointer.
    write_string(tag_stack ? tag_stack->name : BOGUS_ENDING_TAG);
    fputs(">\n", file);
    tag_stack = pop_tag(tag_stack);
}

void voro_xml_writer::write_single_field(const char* name, int value) {
    if (!file || !name)
        return;
    start_tag(name, 0);
    fprintf(file, "%d", value);
    end_tag(0);
}

// The files hold 8-bit text: each character of the string is one byte.
void voro_xml_writer::write_single_field(const char* name, const wxString& text) {
    if (!file || !name)
        return;
    start_tag(name, 0);
    wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    // A failed conversion gives no data, or an empty buffer for a non-empty
    // string.
    bool converted = bytes.data() && (bytes.length() > 0 || text.empty());
    // The placeholder tells a failed conversion apart from an empty string, which gives an empty
    // element.
    write_string(converted ? bytes.data() : NULL_STRING_TEXT);
    end_tag(0);
}
