#include "main.h"

// The toolkit creates the application object and calls voro_app::OnInit.
int main(int argc, char** argv) {
    wxApp::SetInstance(new voro_app);
    return wxEntry(argc, argv);
}
