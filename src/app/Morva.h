#pragma once
// The morva program as a function of its arguments (those after the program's name): main calls
// it, and so can a test that must run the program's own path in its own process.
#include <string>
#include <vector>

namespace Morva::App {

// The exit status: 0 after the run, 1 when the run failed, 2 for arguments, inputs or outputs
// that stop the run before it starts (with the reason on standard error).
int runMorva(const std::vector<std::string>& args);

} // namespace Morva::App
