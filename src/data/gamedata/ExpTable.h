#pragma once
// The experience table shared by every party: at row c and column i, the total experience a
// hero on curve c needs to reach level i + 2. Column 98 (level 100, never reached) is the
// curve's maximum. Row 2 is the plain running sum of min(25 L + L^3, 120000) over the levels
// L = 1 .. i + 1; rows 0, 1, 3 and 4 are that sum times 1.02, 1.01, 0.99 and 0.98, truncated.
#include <array>
#include <cstdint>

namespace Morva::Common::GameData {

inline constexpr int EXP_CURVES = 5;
inline constexpr int EXP_COLUMNS = 99;
using ExpTable = std::array<std::array<std::int32_t, EXP_COLUMNS>, EXP_CURVES>;

constexpr ExpTable makeExpTable() {
    ExpTable t{};
    std::int32_t sum = 0;
    for (int i = 0; i < EXP_COLUMNS; ++i) {
        const int level = i + 1;
        const double cube = static_cast<double>(level) * level * level;
        const std::int32_t base = 25 * level + static_cast<std::int32_t>(cube);
        sum += base < 120000 ? base : 120000;
        const double s = sum;
        t[0][i] = static_cast<std::int32_t>(s * 1.02);
        t[1][i] = static_cast<std::int32_t>(s * 1.01);
        t[2][i] = sum;
        t[3][i] = static_cast<std::int32_t>(s * 0.99);
        t[4][i] = static_cast<std::int32_t>(s * 0.98);
    }
    return t;
}

} // namespace Morva::Common::GameData
