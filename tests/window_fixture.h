// A real main window for tests: a throw-away HOME with the preferences
// loaded once per suite, and a window whose timers stand still so that the
// test drives every tick. The window is shown unless the test says not to.
#ifndef TOVIC_WINDOW_FIXTURE_H
#define TOVIC_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include <wx/app.h>

#include "main.h"
#include "test_support.h"

class MainWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        reset_preferences();  // an earlier suite's folder is gone
        home = new scoped_home;
        create_global_fonts();
        load_system_config();
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    void SetUp() override { mw = new_window(); }
    void TearDown() override { destroy_window(); }

    voro_mw* new_window(bool shown = true) {
        voro_mw* w = new voro_mw("Morvane", wxDefaultPosition, wxSize(984, 728));
        w->poll_timer.Stop();
        w->ping_timer.Stop();
        w->save_timer.Stop();
        if (shown) {
            w->Show();
            wxYield();
        }
        return w;
    }
    void destroy_window() {
        if (!mw)
            return;
        if (!wxPendingDelete.Member(mw))
            mw->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        mw = nullptr;
    }

    void feed(const std::string& bytes) { mw->process_socket_data(bytes.data(), int(bytes.size())); }
    void tag(const std::string& name, const std::string& payload) {
        feed(";s" + name + ";" + payload + ";e" + name + ";");
    }

    static inline scoped_home* home = nullptr;
    voro_mw* mw = nullptr;
};

#endif
