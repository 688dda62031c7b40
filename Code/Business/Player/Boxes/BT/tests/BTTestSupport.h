#pragma once
// The torrent tests' process set-up: private XDG folders removed at the end, one QApplication,
// and a wait on the event loop.
#include <functional>
#include <string>

// Call first in main(); makes the folders and the application.
void btTestSetUpProcess(int& argc, char** argv);
// Only the application, for a child process that inherits the parent's folders.
void btTestSetUpChild(int& argc, char** argv);
// The private root of this process's XDG folders.
const std::string& btTestRoot();
// Runs the event loop until the condition holds (true) or a generous limit passes (false).
bool btSpinUntil(const std::function<bool()>& condition, int seconds = 90);
