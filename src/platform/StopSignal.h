#pragma once
// Ctrl+C (SIGINT) and SIGTERM as a request to stop. The frame loop looks at the request once a
// frame and ends as when the window is closed, so the program shuts down in its usual order. A
// second signal, while that shutdown runs, ends the process at once.
namespace Morva::Platform {

class StopSignal {
public:
    // Installs the handlers of SIGINT and SIGTERM; false (and logged) when they cannot be set.
    static bool install();
    // Whether a stop was asked for since install() or clear().
    static bool requested();
    // Forgets a request (tests).
    static void clear();
};

} // namespace Morva::Platform
