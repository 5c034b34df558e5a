#include "platform/HostMath.h"

#include <gtest/gtest.h>

using namespace Morva::Platform;

namespace {

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(HostMathTest, EulerAnglesTurnZThenXThenYAndReadBackInRange) {
    // A quarter turn about y takes +x to -z and +z to +x.
    expectNear(Quat::euler(0, 90, 0) * Vec3::right(), {0, 0, -1});
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), {1, 0, 0});
    // z is applied first, then x: +x about z (90) is +y, then about x (90) +y goes to +z.
    expectNear(Quat::euler(90, 0, 90) * Vec3::right(), {0, 0, 1});

    const Vec3 cases[] = {{10, 20, 30}, {350, 5, 180}, {0, 270, 0}, {45, 0, 300}, {300, 200, 100}};
    for (Vec3 e : cases) {
        Quat q = Quat::euler(e);
        Vec3 back = q.eulerAngles();
        EXPECT_GE(back.x, 0.0f);
        EXPECT_LT(back.x, 360.0f);
        // Away from straight up or down, each angle reads back as it was given.
        expectNear(back, e, 2e-3f);
        // The angles may differ (x beyond 90 flips the others) but must give the same rotation.
        Quat again = Quat::euler(back);
        for (Vec3 v : {Vec3::right(), Vec3::up(), Vec3::forward()})
            expectNear(again * v, q * v);
    }
    // -10 reads back as 350.
    EXPECT_NEAR(Quat::euler(0, -10, 0).eulerAngles().y, 350, 1e-3);
    // Straight down: still the same rotation.
    Quat down = Quat::euler(90, 30, 0);
    expectNear(Quat::euler(down.eulerAngles()) * Vec3::right(), down * Vec3::right());
}

TEST(HostMathTest, LookRotationTurnsForwardAndKeepsUpNear) {
    Quat q = Quat::lookRotation({1, 0, 0}, {0, 1, 0});
    expectNear(q * Vec3::forward(), {1, 0, 0});
    expectNear(q * Vec3::up(), {0, 1, 0});
    Quat tilted = Quat::lookRotation({0, 0, 2}, {1, 1, 0});
    expectNear(tilted * Vec3::forward(), {0, 0, 1});
    float s = std::sqrt(0.5f);
    expectNear(tilted * Vec3::up(), {s, s, 0});
    // Degenerate inputs stay finite.
    EXPECT_EQ(Quat::lookRotation({0, 0, 0}), Quat::identity());
    expectNear(Quat::lookRotation({0, 1, 0}, {0, 1, 0}) * Vec3::forward(), {0, 1, 0});
    expectNear(Quat::lookRotation({0, 0, -1}, {0, 0, 1}) * Vec3::forward(), {0, 0, -1});
}

TEST(HostMathTest, MatricesComposeRightToLeftAndInvert) {
    Mat4 t = Mat4::translation({1, 2, 3});
    Mat4 r = Mat4::rotation(Quat::euler(0, 90, 0));
    expectNear((t * r).transformPoint({1, 0, 0}), {1, 2, 2});
    expectNear((r * t).transformPoint({1, 0, 0}), {3, 2, -2});

    Mat4 m = Mat4::trs({4, -5, 6}, Quat::euler(10, 20, 30), {2, 3, 0.5f});
    auto inv = m.inverse();
    ASSERT_TRUE(inv.has_value());
    Mat4 id = *inv * m;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(id.at(row, c), row == c ? 1 : 0, 1e-5) << row << c;
    EXPECT_FALSE(Mat4::scaling({1, 0, 1}).inverse().has_value());
}

TEST(HostMathTest, QuaternionInverseUndoesTheTurnEvenWhenNotUnitLength) {
    const Quat q = Quat::euler(10, 20, 30);
    const Quat scaled{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
    for (Quat p : {q, scaled}) {
        const Quat id = p * p.inverse();
        EXPECT_NEAR(id.w, 1, 1e-6);
        expectNear({id.x, id.y, id.z}, {0, 0, 0}, 1e-6f);
    }
    expectNear(q.inverse() * (q * Vec3{1, 2, 3}), {1, 2, 3});
    EXPECT_EQ(Quat(0, 0, 0, 0).inverse(), Quat::identity());
    EXPECT_EQ(Quat(0, 0, 0, 0).normalized(), Quat::identity());
    expectNear((Quat::euler(0, 90, 0) * Quat::euler(90, 0, 0)) * Vec3::up(),
               Quat::euler(0, 90, 0) * (Quat::euler(90, 0, 0) * Vec3::up()));
}

} // namespace
