#include "app/Morva.h"
#include "platform/Log.h"

#include <exception>
#include <string>
#include <vector>

using namespace Morva;

int main(int argc, char** argv) {
    // Nothing is meant to throw this far; whatever does is reported, and the run fails.
    try {
        return App::runMorva(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        Platform::Log::error(std::string("morva: unexpected error: ") + e.what());
    } catch (...) {
        Platform::Log::error("morva: unexpected error");
    }
    return 1;
}
