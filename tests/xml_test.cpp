/*
 * Drives the XML reader and writer over temporary files and compares what was read or written with
 * exact expected text. On the reading side, read_tag opens an element and returns its name; the
 * caller then takes its text with read_data, drops it with skip_data, or keeps calling read_tag
 * for the children until that returns 0. Both classes keep the open elements on a linked
 * tag_stack, whose depth shows whether reader and file are still in step. The writer tests read
 * the file back through the same stream, which has to be rewound first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "util.h"
#include "voro_xml.h"

namespace {

// A read-only stream holding the text.
FILE* stream_of(const std::string& text) {
    // The caller closes the stream, which also removes the temporary file. The rewind is needed
    // because writing leaves the position at the end, where a reader would find nothing.
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
}

std::string contents_of(FILE* f) {
    std::string out;
    rewind(f);
    // An int, not a char: the byte 0xFF must stay distinct from EOF.
    int c;
    while ((c = fgetc(f)) != EOF)
        out += char(c);
    return out;
}

// Counts the elements still open, from the innermost outwards; a null stack counts as 0.
int stack_depth(const voro_xml_tag* t) {
    int n = 0;
    for (; t; t = t->next)
        n++;
    return n;
}

// Walks a file the way the configuration loader does and records what it
// sees: "name=text" for one-line elements listed in `text_keys`, "+name" /
// "-name" around containers, "?name" for skipped elements.
struct walker {
    // Held by reference, so nested walk() calls carry on from the same file position.
    voro_xml_reader& reader;
    std::vector<std::string> text_keys;
    std::vector<std::string> container_keys;
    std::vector<std::string> seen;

    bool listed(const std::vector<std::string>& keys, const char* tag) {
        for (const auto& k : keys)
            if (wordcmp(tag, k.c_str()))
                return true;
        return false;
    }

    void walk() {
        // Each level of recursion has its own buffer, so the container's name is still there for
        // the "-" entry after the nested walk has reused the reader.
        char tag[100];
        while (reader.read_tag(tag, sizeof tag)) {
            if (listed(text_keys, tag)) {
                char text[100];
                reader.read_data(text, sizeof text);
                seen.push_back(std::string(tag) + "=" + text);
            } else if (listed(container_keys, tag)) {
                seen.push_back("+" + std::string(tag));
                // The nested walk ends when read_tag returns 0, at a closing tag or at the end of
                // the file. That is why a file cut off inside a list still yields "-list".
                walk();
                seen.push_back("-" + std::string(tag));
            } else {
                seen.push_back("?" + std::string(tag));
                reader.skip_data();
            }
        }
    }
};

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

struct walk_case {
    const char* what;
    const char* file;
    const char* expected;
};

// A closing tag ends the current level whatever its name: in "<list></x><a>1</a></list>" the
// "</x>" closes the list, so a=1 is recorded outside it and "</list>" then ends the outer walk.
const walk_case walk_cases[] = {
    {"plain list", "<list><a>1</a><b>two</b></list><a>3</a>", "+list a=1 b=two -list a=3"},
    {"entities decode", "<a>x &lt;y&gt; &amp; z</a>", "a=x <y> & z"},
    {"unknown entity and lone ampersand stay", "<a>&quot; & &amp &ampx</a>", "a=&quot; & &amp &ampx"},
    {"attribute words ignored by the caller", "<a id=\"3\">5</a>", "a id=\"3\"=5"},
    {"unknown element with two nested levels is skipped",
     "<list><u><v><w>x</w></v><v></v></u><a>1</a></list>", "+list ?u a=1 -list"},
    {"cut off inside text", "<list><a>1</a><b>tw", "+list a=1 b=tw -list"},
    {"cut off inside a closing tag", "<list><a>1</a", "+list a=1 -list"},
    {"cut off inside a tag name returns it once", "<list><na", "+list ?na -list"},
    {"cut off inside a skipped element", "<list><u><v>", "+list ?u -list"},
    {"stray closing tag at the top ends the walk", "</x><a>1</a>", ""},
    {"stray closing tag inside a list ends the list", "<list></x><a>1</a></list>", "+list -list a=1"},
    {"text around tags is not looked at", "junk <a>1</a> more junk", "a=1"},
    {"child elements where text was expected are skipped whole",
     "<list><a><c>9</c><d><e>1</e></d></a><b>2</b></list>", "+list a= b=2 -list"},
    {"a '>' inside text", "<list><a>1>2</a><b>3</b></list>", "+list a=1 b=3 -list"},
    {"empty file", "", ""},
};

}  // namespace

TEST(XmlReader, WalksFilesOfEveryShape) {
    for (const auto& c : walk_cases) {
        FILE* f = stream_of(c.file);
        voro_xml_reader reader(f);
        walker w{reader, {"a", "b"}, {"list"}, {}};
        w.walk();
        EXPECT_EQ(joined(w.seen), c.expected) << c.what;
        fclose(f);
    }
}

TEST(XmlReader, NumbersParseLikeIsIntAndLeaveTargetOtherwise) {
    const struct {
        const char* text;
        int ok;
        int value;
    } cases[] = {
        {"42", 1, 42},         {"+7", 1, 7},          {"-3", 1, -3},        {"12abc", 1, 12},
        {" 5", 0, -99},        {"abc", 0, -99},       {"-x", 0, -99},       {"", 0, -99},
        {"99999999999", 1, 2147483647},               {"-99999999999", 1, -2147483647 - 1},
        {"&lt;3", 0, -99},
    };
    for (const auto& c : cases) {
        // The second element shows where the reader stands after the number, whether or not the
        // number was accepted.
        FILE* f = stream_of(std::string("<n>") + c.text + "</n><next>1</next>");
        voro_xml_reader reader(f);
        char tag[20];
        ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
        // No row parses to -99, so finding it afterwards means the target was not written.
        int value = -99;
        EXPECT_EQ(reader.read_data(&value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // Refused text must still use up the closing tag and pop the element, or the next read_tag
        // would start out of step.
        EXPECT_EQ(stack_depth(reader.tag_stack), 0) << c.text;
        ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1) << c.text;
        EXPECT_STREQ(tag, "next");
        fclose(f);
    }
}

TEST(XmlReader, TextLongerThanTheBufferIsCutAndTheReaderStaysInStep) {
    FILE* f = stream_of("<a>" + std::string(5000, 'x') + "</a><b>7</b>");
    voro_xml_reader reader(f);
    char tag[20];
    char text[10];
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    // Nine characters and the NUL fill the buffer. The other 4991 have to be read and dropped up
    // to the closing tag, and the result is still 1.
    EXPECT_EQ(reader.read_data(text, sizeof text), 1);
    EXPECT_STREQ(text, "xxxxxxxxx");
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "b");
    int value = 0;
    EXPECT_EQ(reader.read_data(&value), 1);
    EXPECT_EQ(value, 7);
    fclose(f);
}

TEST(XmlReader, LongTagNameIsCutToTheCallersBuffer) {
    // The closing tag deliberately bears another name: skip_data ends the element on it all the
    // same, so only the nesting counts.
    FILE* f = stream_of("<" + std::string(300, 'n') + ">1</x><b>2</b>");
    voro_xml_reader reader(f);
    char tag[8];
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "nnnnnnn");
    reader.skip_data();
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "b");
    fclose(f);
}

TEST(XmlReader, SkipDataStopsRightAfterTheElementsClosingTag) {
    FILE* f = stream_of("<top><u><v><w>1</w><w>2</w></v><v><w>3</w></v></u><after>5</after></top>");
    voro_xml_reader reader(f);
    char tag[20];
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    ASSERT_STREQ(tag, "u");
    reader.skip_data();
    // Only "top" is still open. The closing tags of the nested v and w elements must not be taken
    // for the end of "u".
    EXPECT_EQ(stack_depth(reader.tag_stack), 1);
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "after");
    fclose(f);
}

TEST(XmlReader, NullOrEmptyTargetsReadNothing) {
    FILE* f = stream_of("<a>1</a>");
    voro_xml_reader reader(f);
    char tag[20];
    // Refused calls must not move the file position: "a" is still the next tag, and later its text
    // is still unread when a valid target comes along.
    EXPECT_EQ(reader.read_tag(nullptr, 20), 0);
    EXPECT_EQ(reader.read_tag(tag, 0), 0);
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    EXPECT_EQ(reader.read_data(static_cast<int*>(nullptr)), 0);
    EXPECT_EQ(reader.read_data(static_cast<char*>(nullptr), 5), 0);
    int value = 0;
    EXPECT_EQ(reader.read_data(&value), 1);
    EXPECT_EQ(value, 1);
    fclose(f);

    // A reader without a file behaves as if it were at the end of one.
    voro_xml_reader no_file(nullptr);
    EXPECT_EQ(no_file.read_tag(tag, sizeof tag), 0);
    no_file.skip_data();
}

TEST(XmlReader, DeeplyNestedFileIsSkippedWithLittleMemory) {
    // "deep" is in neither key list, so skip_data has to pair off all 100000 levels, while the
    // walker itself recurses just once, for "top".
    const int levels = 100000;
    std::string text = "<top><deep>";
    for (int i = 0; i < levels; i++)
        text += "<a>";
    for (int i = 0; i < levels; i++)
        text += "</a>";
    text += "</deep><after>1</after></top>";
    FILE* f = stream_of(text);
    voro_xml_reader reader(f);
    walker w{reader, {"after"}, {"top"}, {}};
    w.walk();
    EXPECT_EQ(joined(w.seen), "+top ?deep after=1 -top");
    fclose(f);
}

TEST(XmlReader, EmptyElementTagIsPushedAndNeverPopped) {
    FILE* f = stream_of("<a/><b>1</b>");
    voro_xml_reader reader(f);
    char tag[20];
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    // The slash is kept as part of the name, and no closing tag follows that could end the
    // element.
    EXPECT_STREQ(tag, "a/");
    ASSERT_EQ(reader.read_tag(tag, sizeof tag), 1);
    EXPECT_STREQ(tag, "b");
    int value;
    reader.read_data(&value);
    // read_data popped "b"; the one entry left is "a/".
    EXPECT_EQ(stack_depth(reader.tag_stack), 1);
    fclose(f);
}

TEST(XmlWriter, IndentsContainersAndWritesOneLineElements) {
    FILE* f = tmpfile();
    {
        voro_xml_writer w(f);
        // With 1 the children go on lines of their own, four spaces deeper per level; the matching
        // end_tag must get 1 as well to step back out.
        w.start_tag("single_config", 1);
        w.write_single_field("name", wxString("Bob"));
        w.start_tag("popup_window_list", 1);
        w.start_tag("single_popup_window", 1);
        w.write_single_field("x", 10);
        w.end_tag(1);
        w.end_tag(1);
        w.end_tag(1);
        w.print_blank_line();
        // As many end_tag as start_tag calls bring the indentation back to 0.
        EXPECT_EQ(w.indent, 0);
    }
    EXPECT_EQ(contents_of(f),
              "<single_config>\n"
              "    <name>Bob</name>\n"
              "    <popup_window_list>\n"
              "        <single_popup_window>\n"
              "            <x>10</x>\n"
              "        </single_popup_window>\n"
              "    </popup_window_list>\n"
              "</single_config>\n"
              "\n");
    fclose(f);
}

TEST(XmlWriter, EscapesTheThreeCharactersAndReadsThemBack) {
    FILE* f = tmpfile();
    voro_xml_writer w(f);
    w.write_single_field("t", wxString("a<b>&c \"d\""));
    // Only <, > and & are replaced; the quotes stay as they are.
    EXPECT_EQ(contents_of(f), "<t>a&lt;b&gt;&amp;c \"d\"</t>\n");
    // contents_of left the position at the end, so the reader needs the stream rewound.
    rewind(f);
    voro_xml_reader r(f);
    char tag[10], text[40];
    ASSERT_EQ(r.read_tag(tag, sizeof tag), 1);
    r.read_data(text, sizeof text);
    EXPECT_STREQ(text, "a<b>&c \"d\"");
    fclose(f);
}

TEST(XmlWriter, BogusEndingTagWhenNothingIsOpen) {
    FILE* f = tmpfile();
    voro_xml_writer w(f);
    // With an empty stack there is no name to close, so a fixed one is written; the element that
    // follows is not affected.
    w.end_tag(1);
    // With 0 no line break follows the opening tag, so both tags end up on one line.
    w.start_tag("a", 0);
    w.end_tag(0);
    EXPECT_EQ(contents_of(f), "</_BOGUS_ENDING_TAG_>\n<a></a>\n");
    fclose(f);
}

TEST(XmlWriter, StringWithoutEightBitFormIsWrittenAsTheNullText) {
    FILE* f = tmpfile();
    voro_xml_writer w(f);
    w.write_single_field("a", wxString(L"\x263a"));
    // An empty string is not a failed conversion and must give an empty element, not the null text
    // above.
    w.write_single_field("b", wxString(""));
    // Given the converter, the byte 0xE9 becomes one character, which is then written as the same
    // single byte.
    w.write_single_field("c", wxString("caf\xe9", wxConvISO8859_1));
    EXPECT_EQ(contents_of(f),
              "<a>_UNCONVERTABLE_WXWRITABLECHARBUFFER_NULL_STRING_</a>\n"
              "<b></b>\n"
              "<c>caf\xe9</c>\n");
    fclose(f);
}

TEST(XmlWriter, NullFileWritesNothingAndKeepsNoState) {
    voro_xml_writer w(nullptr);
    w.start_tag("a", 1);
    w.write_single_field("b", 1);
    w.end_tag(1);
    // Balanced calls without a file must leave neither indentation nor stack entries behind.
    EXPECT_EQ(w.indent, 0);
    EXPECT_EQ(w.tag_stack, nullptr);
}
