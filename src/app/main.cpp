#include "platform/Log.h"

int main() {
    Morva::Platform::Log::info("morva");
    return 0;
}
