// The script runner's pace on arithmetic: one pass of a loop whose body is ten VARIABLE commands
// (constants and variables added, subtracted, multiplied, divided and taken modulo) and the
// loop's exit test, run until a million arithmetic commands have been done. Nothing waits; the
// pass's time budget is measured on the steady clock, as in the game, but never runs out.
// Reports commands per second, and arithmetic commands per second.
#include "script/FakeScriptContext.h"

#include "data/gamedata/SystemData.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <vector>

namespace {

using namespace Morva;
using Test::FuncType;
using Test::Line;

constexpr int ITERATIONS = 100000;
constexpr int ARITHMETIC_PER_ITERATION = 10;
// The loop's exit test and the end of its block (IFVARIABLE, ENDIF, ENDLOOP) each time round.
constexpr int FLOW_PER_ITERATION = 3;

// Destination kind 0 (a variable), its index, the source kind (0 a constant, 2 a variable),
// the constant or the variable's index, the operator (0 =, 1 +, 2 -, 3 *, 4 /, 6 modulo).
Line variable(int index, int source, int value, int op) {
    return {FuncType::VARIABLE, 1, {0, index, source, value, op}};
}

std::vector<Line> arithmeticLoop() {
    return {
        {FuncType::VARIABLE, 0, {0, 0, 0, 0, 0}},
        {FuncType::LOOP, 0, {}},
        variable(0, 0, 1, 1),
        variable(1, 2, 0, 0),
        variable(1, 0, 3, 3),
        variable(2, 2, 1, 1),
        variable(2, 2, 0, 2),
        variable(3, 2, 2, 0),
        variable(3, 0, 7, 4),
        variable(4, 2, 3, 1),
        variable(4, 0, 1000, 6),
        variable(5, 2, 4, 2),
        {FuncType::IFVARIABLE, 1, {0, ITERATIONS, 1}},
        {FuncType::BREAK, 2, {}},
        {FuncType::ENDIF, 1, {}},
        {FuncType::ENDLOOP, 0, {}},
    };
}

void BM_ArithmeticLoop(benchmark::State& state) {
    Test::FakeScriptContext field;
    // The steady clock, and a budget that a pass never spends.
    Engine::ScriptRunner::sClock = nullptr;
    Engine::ScriptRunner::sTimeoutTick = INT_MAX;
    Engine::ScriptRunner& runner = field.add(Test::Script::Trigger::NONE, arithmeticLoop());
    for (auto _ : state) {
        runner.Run();
        const bool ended = runner.Update();
        benchmark::DoNotOptimize(ended);
        if (!ended || field.systemData().GetVariable(0, {}) != ITERATIONS) {
            state.SkipWithError("the loop did not run to its end in one pass");
            break;
        }
    }
    const double arithmetic = double(state.iterations()) * ITERATIONS * ARITHMETIC_PER_ITERATION;
    const double commands =
        double(state.iterations()) * ITERATIONS * (ARITHMETIC_PER_ITERATION + FLOW_PER_ITERATION);
    state.counters["commands/s"] = benchmark::Counter(commands, benchmark::Counter::kIsRate);
    state.counters["arithmetic/s"] = benchmark::Counter(arithmetic, benchmark::Counter::kIsRate);
    Engine::ScriptRunner::resetStatics();
}
BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
