#include <cstdlib>

#include "main.h"

// The toolkit creates the application object and calls voro_app::OnInit.
int main(int argc, char** argv) {
    // Every panel draws itself on the CPU: without this the toolkit loads an
    // OpenGL driver at start-up (tens of megabytes of resident memory) only
    // to choose visuals. A player's own setting wins.
    setenv("GDK_GL", "disable", 0);
    wxApp::SetInstance(new voro_app);
    return wxEntry(argc, argv);
}
