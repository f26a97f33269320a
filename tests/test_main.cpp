// GoogleTest entry point: starts the toolkit (under a virtual display) so
// that tests of windows, fonts and drawing contexts can run.
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cstdio>

namespace {

void assert_to_failure(const wxString& file, int line, const wxString& func,
                       const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assertion in " << func.utf8_str() << ": " << cond.utf8_str() << " "
        << msg.utf8_str();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "tovic_tests: cannot start the toolkit (no X display?)\n");
        return 1;
    }
    // A logged error must never open a modal box on the virtual display.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(assert_to_failure);
    wxTheApp->CallOnInit();

    int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
