#pragma once
// The process-wide instance of a class that also has instances of its own (the main scene
// manager, the main scheduler): made on first use, and ended and made afresh by the run-state
// reset.
#include <memory>

namespace Morva::Platform {

template <class T> class MainInstance {
public:
    T& get() {
        if (!instance_) instance_ = std::make_unique<T>();
        return *instance_;
    }
    void reset() { instance_.reset(); }

private:
    std::unique_ptr<T> instance_;
};

} // namespace Morva::Platform
