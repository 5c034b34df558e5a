#pragma once
// Every test starts from the state a run starts with and leaves nothing behind: the layer's
// run-state reset runs before each test and again after it (its fixture already gone). Each
// test binary installs it once, with the reset of the highest layer it links:
//   MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(Morva::Common::resetRunState);
#include <gtest/gtest.h>

namespace Morva::Test {

template <void (*Reset)()> class RunStateReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { Reset(); }
    void OnTestEnd(const testing::TestInfo&) override { Reset(); }

    // Appends the listener before the tests run; gtest owns it from then on.
    static bool install() {
        testing::UnitTest::GetInstance()->listeners().Append(new RunStateReset);
        return true;
    }
};

} // namespace Morva::Test

#define MORVA_RESET_RUN_STATE_AROUND_EACH_TEST(reset)                                                        \
    namespace {                                                                                              \
    [[maybe_unused]] const bool morvaRunStateResetInstalled =                                                \
        ::Morva::Test::RunStateReset<&reset>::install();                                                     \
    }
