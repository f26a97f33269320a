// Log writers: the HTML page and the plain text, byte for byte.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "main.h"
#include "tvconfig.h"
#include "voro_ansi_display.h"

namespace {

// Used as a printf format, so its single %s is the only percent sign it may hold. The ctime text
// put there ends in a newline, which leaves the closing title tag on a line of its own.
const char* const HTML_HEAD =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<html>\n<head>\n<title>Morvane Logfile - %s</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n"
    "<style type=\"text/css\">\n"
    "body     {background-color:#000000}\n"
    ".dwhite  {color:606060}\n"
    ".white   {color:a0a0a0}\n"
    ".bwhite  {color:ffffff}\n"
    ".dred    {color:550000}\n"
    ".red     {color:aa0000}\n"
    ".bred    {color:ff5555}\n"
    ".dyellow {color:774000}\n"
    ".yellow  {color:aa8800}\n"
    ".byellow {color:ffff55}\n"
    ".dgreen  {color:005500}\n"
    ".green   {color:00aa00}\n"
    ".bgreen  {color:55ff55}\n"
    ".dcyan   {color:008060}\n"
    ".cyan    {color:0080aa}\n"
    ".bcyan   {color:40ffff}\n"
    ".dblue   {color:000088}\n"
    ".blue    {color:0000cc}\n"
    ".bblue   {color:5050ff}\n"
    ".dpurple {color:550088}\n"
    ".purple  {color:aa00cc}\n"
    ".bpurple {color:ff40ff}\n"
    "</style>\n"
    "</head>\n"
    "<body><pre><tt>\n";
const char* const HTML_FOOT = "\n</tt></pre></body>\n</html>\n";

class LogWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The palette is a global pointer that one test replaces, so it is put back afterwards to
        // keep later tests independent.
        saved_palette = ansi_palette;
        frame = new wxFrame(nullptr, wxID_ANY, "log writer test");
        display = new voro_ansi_display(frame, wxID_ANY, "log");
        display->SetSize(0, 0, 400, 300);
    }
    void TearDown() override {
        // The display is a child window of the frame and is destroyed with it, so it must not be
        // deleted separately.
        delete frame;
        ansi_palette = saved_palette;
    }
    void feed(const std::string& bytes) {
        display->display_socket_data(bytes.data(), int(bytes.size()));
    }
    // Takes over the stream: it rewinds past what the renderer wrote, reads to the end and closes
    // it, which also removes the temporary file.
    static std::string read_back(FILE* f) {
        std::string out;
        rewind(f);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
            out.append(buf, n);
        fclose(f);
        return out;
    }
    std::string html() {
        FILE* f = tmpfile();
        display->render_html_to_file(f, when);
        return read_back(f);
    }
    std::string text() {
        FILE* f = tmpfile();
        display->render_text_to_file(f);
        return read_back(f);
    }
    // The page around the given body.
    std::string page(const std::string& body) {
        // The filled-in header must fit this buffer, or snprintf would cut it short and every page
        // comparison would fail.
        char head[4096];
        snprintf(head, sizeof(head), HTML_HEAD, ctime(&when));
        return head + body + HTML_FOOT;
    }

    const int* saved_palette = nullptr;
    wxFrame* frame = nullptr;
    voro_ansi_display* display = nullptr;
    // Goes both to the renderer and to ctime in page(), so the titles agree in whatever time zone
    // the test runs.
    time_t when = 1700000000;
};

TEST_F(LogWriter, EmptyScrollbackGivesHeaderAndFooterOnly) {
    EXPECT_EQ(html(), page(""));
    EXPECT_EQ(text(), "");
}

TEST_F(LogWriter, NodesBecomeSpansWithTheirClass) {
    struct {
        const char* in;
        const char* body;
    } cases[] = {
        {"plain\n", "<span class=\"white\">plain\n</span>"},
        {"a<b&c>d", "<span class=\"white\">a&lt;b&amp;c&gt;d</span>"},
        {"\x1b[1m\x1b[31mX", "<span class=\"bred\">X</span>"},
        {"\x1b[0m\x1b[1mX", "<span class=\"bwhite\">X</span>"},
        {"\x1b[2m\x1b[34mX", "<span class=\"dblue\">X</span>"},
        {"\x1b[7m\x1b[32mX", "<span class=\"green\">X</span>"},
        {"\x1b[5m\x1b[36mX", "<span class=\"cyan\">X</span>"},
        {"\x1b[33mA\x1b[35mB",
         "<span class=\"yellow\">A</span><span class=\"purple\">B</span>"},
        {"t\x1b[31m\r\n\xe9", "<span class=\"white\">t</span><span class=\"red\">\n.</span>"},
    };
    // Clearing has to reset the colour as well as the text: the last case expects a white "t"
    // although the one before it ended in purple. That case also shows the carriage return
    // dropped, the newline kept in the red span and byte e9 written as a dot.
    for (const auto& c : cases) {
        display->clear_scrollback();
        feed(c.in);
        EXPECT_EQ(html(), page(c.body)) << c.in;
    }
}

TEST_F(LogWriter, UnknownColourCodeIsBogus) {
    // Sets a colour directly that matches no class in the style sheet, which escape sequences
    // could not do as plainly.
    display->set_color(0x123456, 0x30, 0);
    display->write("odd");
    EXPECT_EQ(html(), page("<span class=\"bogus\">odd</span>"));
}

TEST_F(LogWriter, StyleSheetKeepsTheDefaultPalette) {
    // Switched before feeding, so the text is coloured from the other palette, yet the expected
    // class name and style sheet stay the same.
    ansi_palette = ansi_color_zmud;
    feed("\x1b[31mz");
    EXPECT_EQ(html(), page("<span class=\"red\">z</span>"));
}

TEST_F(LogWriter, PlainTextIsTheRawReplayText) {
    feed("one \x1b[1m\x1b[32mtwo\x1b[0m\r\nthree\tfour\n");
    // Text that arrives while updates are suspended must still reach the log.
    display->suspend_updates();
    feed("hidden\n");
    EXPECT_EQ(text(), "one two\nthree\tfour\nhidden\n");
}

}  // namespace
