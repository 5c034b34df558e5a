#include "platform/StopSignal.h"

#include "platform/Log.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <string>

namespace Morva::Platform {
namespace {

// Only a lock-free flag may be written from a signal handler.
volatile std::sig_atomic_t stopAsked = 0;

extern "C" void onStopSignal(int) {
    stopAsked = 1;
}

} // namespace

bool StopSignal::install() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // The handler is used once: a second signal finds the default action and ends the process.
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGINT, SIGTERM})
        if (sigaction(signal, &action, nullptr) != 0) {
            Log::error(std::string("cannot catch signal ") + std::to_string(signal) + ": " +
                       std::strerror(errno));
            return false;
        }
    return true;
}

bool StopSignal::requested() {
    return stopAsked != 0;
}

void StopSignal::clear() {
    stopAsked = 0;
}

} // namespace Morva::Platform
