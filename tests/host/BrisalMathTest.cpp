/*
 * Checks the vectors, matrices and rectangle of BrisalMath against values worked out by hand.
 * Matrices come from the factory functions and are then read element by element or applied to
 * points, with expectNear comparing the transformed results. Together the tests pin the
 * conventions that callers depend on: the right-hand matrix acts first, translation sits in the
 * last row, and depth runs from -1 to +1. They also fix what degenerate input gives, such as NaN
 * from normalizing a zero vector or identity from inverting a singular matrix. The singular-matrix
 * warning is the one piece of state that outlives a call.
 */
#include "host/adapter/BrisalMath.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace BrisalMath;

namespace {

constexpr float kPi = 3.14159265358979f;

// The tolerance is absolute. It is needed even for quarter turns, because kPi / 2 is rounded to
// float and its cosine comes out as a tiny number instead of 0.
void expectNear(const Vector4& v, float x, float y, float z, float w, const std::string& what) {
    EXPECT_NEAR(v.x, x, 1e-5) << what;
    EXPECT_NEAR(v.y, y, 1e-5) << what;
    EXPECT_NEAR(v.z, z, 1e-5) << what;
    EXPECT_NEAR(v.w, w, 1e-5) << what;
}

TEST(BrisalMathTest, TransformsOfRowVectors) {
    struct Case {
        const char* what;
        Matrix4 m;
        Vector3 p;
        Vector4 expected;
    };
    // A quarter turn takes +x to +z about Y, +y to -z about X, and +x to -y about Z. In "rotateY *
    // translate" the point first moves to (2, 0, 0) and then turns to (0, 0, 2), so swapping the
    // factors changes the answer.
    const Case cases[] = {
        {"translate", Matrix4::translate(10, 20, 30), {1, 2, 3}, {11, 22, 33, 1}},
        {"rotateY", Matrix4::rotateY(kPi / 2), {1, 0, 0}, {0, 0, 1, 1}},
        {"rotateX", Matrix4::rotateX(kPi / 2), {0, 1, 0}, {0, 0, -1, 1}},
        {"rotateZ", Matrix4::rotateZ(kPi / 2), {1, 0, 0}, {0, -1, 0, 1}},
        // The right-hand matrix runs first: rotate to (0, 0, 1), then move.
        {"translate * rotateY",
         Matrix4::translate(1, 0, 0) * Matrix4::rotateY(kPi / 2),
         {1, 0, 0},
         {1, 0, 1, 1}},
        {"rotateY * translate",
         Matrix4::rotateY(kPi / 2) * Matrix4::translate(1, 0, 0),
         {1, 0, 0},
         {0, 0, 2, 1}},
        {"identity", Matrix4::identity(), {4, 5, 6}, {4, 5, 6, 1}},
    };
    for (const Case& c : cases) {
        Vector4 v = c.m * c.p;
        expectNear(v, c.expected.x, c.expected.y, c.expected.z, c.expected.w, c.what);
        // The four-component form with w = 1 agrees.
        expectNear(c.m * Vector4(c.p.x, c.p.y, c.p.z, 1), c.expected.x, c.expected.y, c.expected.z,
                   c.expected.w, std::string(c.what) + " (Vector4)");
    }
    // Directions (w = 0) ignore the translation.
    expectNear(Matrix4::translate(1, 2, 3) * Vector4(1, 0, 0, 0), 1, 0, 0, 0, "direction");
}

TEST(BrisalMathTest, ElementLayoutAndRotationsInDoublePrecision) {
    Matrix4 t = Matrix4::translate(1, 2, 3);
    EXPECT_EQ(t.m[12], 1);
    EXPECT_EQ(t.m30(), 1);
    EXPECT_EQ(t.m31(), 2);
    EXPECT_EQ(t.m32(), 3);
    // translation() is not a plain read of the last row: x and y come back negated and z as
    // stored, so (1, 2, 3) gives (-1, -2, 3).
    Vector3 tr = t.translation();
    EXPECT_EQ(tr.x, -1);
    EXPECT_EQ(tr.y, -2);
    EXPECT_EQ(tr.z, 3);

    // Compared exactly: the sine and cosine are taken in double and only then rounded to float.
    // Single-precision functions could differ in the last bit and fail here.
    const float r = 0.7f;
    Matrix4 z = Matrix4::rotateZ(r);
    EXPECT_EQ(z.m00(), static_cast<float>(std::cos(static_cast<double>(r))));
    EXPECT_EQ(z.m01(), -static_cast<float>(std::sin(static_cast<double>(r))));
    EXPECT_EQ(z.m10(), static_cast<float>(std::sin(static_cast<double>(r))));
    Matrix4 y = Matrix4::rotateY(r);
    EXPECT_EQ(y.m02(), static_cast<float>(std::sin(static_cast<double>(r))));
    EXPECT_EQ(y.m20(), -static_cast<float>(std::sin(static_cast<double>(r))));
    Matrix4 x = Matrix4::rotateX(r);
    EXPECT_EQ(x.m12(), -static_cast<float>(std::sin(static_cast<double>(r))));
    EXPECT_EQ(x.m21(), static_cast<float>(std::sin(static_cast<double>(r))));

    // The host reads the same floats as a column-major matrix and applies it to column vectors.
    Matrix4 m = Matrix4::translate(1, 0, 0) * Matrix4::rotateY(kPi / 2);
    // Elements 12 to 14, the last row here, become the last column there, which is where a matrix
    // for column vectors keeps its translation.
    auto host = Morva::Platform::Mat4::fromColumnMajor(m.m.data());
    auto p = host.transformPoint({1, 0, 0});
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.z, 1, 1e-5);
}

TEST(BrisalMathTest, ProjectionsFollowTheOpenGLConventions) {
    // With a 90 degree field of view the scale is 1 / tan(45°) = 1. Depth uses (far + near) /
    // (near - far) = 1001 / -999 and 2 * far * near / (near - far) = 2000 / -999. The -1 in m23
    // makes w equal to -z, so visible points have negative z.
    Matrix4 p = Matrix4::perspectiveFOV(kPi / 2, 1, 1, 1000);
    EXPECT_FLOAT_EQ(p.m00(), 1);
    EXPECT_FLOAT_EQ(p.m11(), 1);
    EXPECT_FLOAT_EQ(p.m22(), 1001.0f / -999.0f);
    EXPECT_EQ(p.m23(), -1);
    EXPECT_FLOAT_EQ(p.m32(), 2000.0f / -999.0f);
    EXPECT_EQ(p.m33(), 0);
    EXPECT_EQ(p.m01(), 0);
    EXPECT_EQ(p.m30(), 0);
    // The near plane maps to depth -1 and the far plane to +1.
    Vector4 nearPt = p * Vector3(0, 0, -1), farPt = p * Vector3(0, 0, -1000);
    EXPECT_NEAR(nearPt.z / nearPt.w, -1, 1e-5);
    EXPECT_NEAR(farPt.z / farPt.w, 1, 1e-4);
    // An aspect of 2 halves the horizontal scale: 1 / 2.
    EXPECT_FLOAT_EQ(Matrix4::perspectiveFOV(kPi / 2, 2, 1, 1000).m00(), 0.5f);

    // The y scale is negative, so y grows downwards: (0, 0) lands on (-1, 1) and (960, 540) on (1,
    // -1), since 540 * 2 / -540 + 1 = -1.
    Matrix4 o = Matrix4::ortho(0, 960, 0, 540, -1, 1);
    EXPECT_FLOAT_EQ(o.m00(), 2.0f / 960);
    EXPECT_FLOAT_EQ(o.m11(), 2.0f / -540);
    EXPECT_FLOAT_EQ(o.m22(), -1);
    EXPECT_FLOAT_EQ(o.m30(), -1);
    EXPECT_FLOAT_EQ(o.m31(), 1);
    EXPECT_FLOAT_EQ(o.m32(), 0);
    EXPECT_EQ(o.m33(), 1);
    EXPECT_EQ(o.m23(), 0);
    expectNear(o * Vector3(960, 540, 0), 1, -1, 0, 1, "ortho corner");
}

TEST(BrisalMathTest, InverseUndoesTheMatrixAndSingularGivesIdentity) {
    // The perspective factor makes the last column differ from (0, 0, 0, 1), so an inverse that
    // handled only rotations and translations would fail.
    Matrix4 m = Matrix4::translate(3, -2, 7) * Matrix4::rotateY(0.4f) * Matrix4::rotateX(-1.1f) *
                Matrix4::perspectiveFOV(1.0f, 1.5f, 0.5f, 100);
    Matrix4 id = Matrix4::inverse(m) * m;
    // Indices 0, 5, 10 and 15 are the diagonal, hence i % 5 == 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(id.m[static_cast<size_t>(i)], i % 5 == 0 ? 1 : 0, 1e-4) << i;

    // The count of one below needs the warning to be still unspent: a test that inverts a singular
    // matrix earlier in the same run must reset it afterwards.
    Morva::Platform::LogCapture capture;
    Matrix4 singular = Matrix4::translate(1, 2, 3);
    singular.m[0] = 0; // x axis squashed to nothing
    Matrix4 inv = Matrix4::inverse(singular);
    EXPECT_EQ(inv.m, Matrix4::identity().m);
    // Warned once: a camera stuck in a degenerate pose asks every frame.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Matrix4::inverse(singular).m, Matrix4::identity().m);
    EXPECT_EQ(capture.messages().size(), 1u);
    EXPECT_TRUE(capture.contains("singular"));
    // A new run warns again.
    Matrix4::resetSingularWarning();
    // Called only for its warning; the result is not needed.
    Matrix4::inverse(singular);
    EXPECT_EQ(capture.messages().size(), 2u);
}

TEST(BrisalMathTest, LookatPlacesAnObjectFacingTheTarget) {
    // The result places an object at the eye with its +z axis towards the target. It is not itself
    // a view matrix; that is its inverse, taken below.
    Matrix4 m = Matrix4::lookat({1, 2, 3}, {1, 2, 10}, {0, 1, 0});
    // Row 2 is the viewing direction, row 3 the eye.
    EXPECT_FLOAT_EQ(m.m22(), 1);
    EXPECT_FLOAT_EQ(m.m30(), 1);
    EXPECT_FLOAT_EQ(m.m31(), 2);
    EXPECT_FLOAT_EQ(m.m32(), 3);
    EXPECT_FLOAT_EQ(m.m33(), 1);
    // x = up × z = (1, 0, 0), y = z × x = (0, 1, 0).
    EXPECT_FLOAT_EQ(m.m00(), 1);
    EXPECT_FLOAT_EQ(m.m11(), 1);
    // The view (its inverse) takes the target onto the local +z axis.
    Vector4 local = Matrix4::inverse(m) * Vector3(1, 2, 10);
    expectNear(local, 0, 0, 7, 1, "target in view space");

    // An up vector along the viewing direction falls back to (0, 0, 1): rows stay finite and unit.
    for (Vector3 up : {Vector3(0, 1, 0), Vector3(0, -3, 0), Vector3(0, 0, 0)}) {
        Matrix4 d = Matrix4::lookat({0, 0, 0}, {0, 5, 0}, up);
        Vector3 x(d.m00(), d.m01(), d.m02()), y(d.m10(), d.m11(), d.m12());
        EXPECT_NEAR(x.length(), 1, 1e-5);
        EXPECT_NEAR(y.length(), 1, 1e-5);
        EXPECT_NEAR(Vector3::dotProduct(x, Vector3(0, 1, 0)), 0, 1e-6);
        EXPECT_NEAR(y.z, 1, 1e-6); // the fallback up is kept as the object's up
    }
    // Looking along (0, 0, 1) with up (0, 0, 1): the second fallback (0, 1, 0) applies.
    Matrix4 alongZ = Matrix4::lookat({0, 0, 0}, {0, 0, 1}, {0, 0, 1});
    EXPECT_NEAR(alongZ.m11(), 1, 1e-6);
}

TEST(BrisalMathTest, VectorOperations) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    // An index outside 0 to 2 reads as NaN instead of failing, on either side of the range.
    EXPECT_TRUE(std::isnan(v[3]));
    EXPECT_TRUE(std::isnan(v[-1]));
    v[1] = 5;
    // Neither this write nor the set() after it changes a component: v is still (1, 5, 3) below.
    v[3] = 9;
    v.set(7, 9);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 5);
    EXPECT_EQ(v.z, 3);
    EXPECT_EQ(Vector3(2).y, 2);
    Vector3 w(7, 8, 9);
    // Assigning one indexed element to another copies the number. v.z stays 7 even after w[0] is
    // overwritten with NaN on the next line.
    v[2] = w[0];
    w[0] = w[3]; // reads NaN, and writes it
    v[3] = w[1];
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.z, 7);
    EXPECT_TRUE(std::isnan(w.x));

    // A zero vector has no direction and gives NaN, not zero, so a caller that may hold one has to
    // check first.
    Vector3 n = Vector3::normalize(Vector3(0, 0, 0));
    EXPECT_TRUE(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
    Vector3 u = Vector3::normalize(Vector3(3, 0, 4));
    EXPECT_FLOAT_EQ(u.x, 0.6f);
    EXPECT_FLOAT_EQ(u.z, 0.8f);
    Vector3 c = Vector3::crossProduct({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.z, 1);
    EXPECT_EQ(Vector3::dotProduct({1, 2, 3}, {4, 5, 6}), 32);
    auto h = Vector3(1, -2, 3).getHostVector3();
    EXPECT_EQ(h, (Morva::Platform::Vec3{1, -2, 3})); // no sign change here

    Vector2 a(6, 8);
    // Works component by component: 6 / 2 + 1 = 4 and 8 / 4 + 1 = 3.
    Vector2 q = a / Vector2(2, 4) + 1.0f;
    EXPECT_EQ(q.x, 4);
    EXPECT_EQ(q.y, 3);
    EXPECT_EQ((-a).x, -6);

    const Vector4 p(1, 2, 3, 4), s(2, 2, 2, 2);
    Vector4 prod = p * s, sum = p + s, diff = p - s, half = p / 2;
    EXPECT_EQ(prod.w, 8);
    EXPECT_EQ(sum.x, 3);
    EXPECT_EQ(diff.y, 0);
    EXPECT_EQ(half.z, 1.5f);
    EXPECT_EQ(p.x, 1); // operands unchanged
    EXPECT_EQ(s.x, 2);
    EXPECT_EQ(p.getXYZ().z, 3);

    // The last two arguments are width and height, not a second corner: right is 10 + 30 = 40 and
    // bottom 20 + 40 = 60.
    Rectangle r(10, 20, 30, 40);
    EXPECT_EQ(r.Left(), 10);
    EXPECT_EQ(r.Top(), 20);
    EXPECT_EQ(r.Right(), 40);
    EXPECT_EQ(r.Bottom(), 60);
}

} // namespace
