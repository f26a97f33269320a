#include <cstdlib>

#include "command_line.h"
#include "desktop.h"
#include "main.h"

// The toolkit creates the application object and calls voro_app::OnInit.
int main(int argc, char** argv) {
    // Before the toolkit starts: it would read options of its own.
    const int status = answer_command_line(argc, argv, stdout, stderr);
    if (status != START_CLIENT)
        return status;
    // Every panel draws itself on the CPU: without this the toolkit loads an
    // OpenGL driver at start-up (tens of megabytes of resident memory) only
    // to choose visuals. A player's own setting wins.
    setenv("GDK_GL", "disable", 0);
    voro_app* app = new voro_app;
    name_for_desktop(*app);
    wxApp::SetInstance(app);
    return wxEntry(argc, argv);
}
