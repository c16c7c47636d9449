#pragma once
// Where edsim's messages go.
//
// On Windows edsim is a program of the GUI subsystem, so that it opens no console window of its own.
// Started from a console it still writes there: to the standard handles it was given when they are
// redirected, else to the console of the process that started it. Text goes to a console as UTF-16, so
// that every path shows as it is, and to a file or pipe as UTF-8 with Windows line ends. An error that
// ends edsim with nowhere to write it, as when it was started by a double click, shows in a message box.
// Natively the three write to stdout and stderr.

#include <string_view>

namespace simulator::console {

// Finds the parent's console for the standard handles that lead nowhere; call once, before the others.
void Attach();
// What was asked for (the usage, a summary, what /register did): stdout.
void Print(std::string_view utf8);
// A warning that edsim goes on after: stderr, or nowhere.
void Warn(std::string_view utf8);
// The error that ends edsim: stderr, or a message box.
void Fail(std::string_view utf8);

}  // namespace simulator::console
