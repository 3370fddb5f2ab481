// What the layer's main() leaves for the application object: how to start
// the window system once a window is to be shown. Private to the platform
// layer.
#pragma once

#include <functional>

namespace platform {

// Set by main(); empty where the process has made its Qt application itself
// (the tests) or the window system has already been started.
std::function<void()>& WindowSystemStarter();

// Runs the starter, once. CWinApp::InitInstance calls it, so that a program
// that ends on its command line never touches the window system.
void StartWindowSystem();

}  // namespace platform
