/*
 * Checks the geometry and range helpers of Maths against results worked out by hand. The angle,
 * distance and rectangle helpers are tried both with platform types and with Json; the Json forms
 * must report a missing or unusable coordinate as an empty optional, or as false for the
 * rectangle. Angles and rotated rectangles run as parameterised cases, and only the scaling test
 * needs the platform runtime, because it creates display nodes.
 */
#include <gtest/gtest.h>

#include "platform/display/Node.h"
#include "platform/display/Shapes.h"
#include "support/Headless.h"
#include "vantor/lib/Maths.h"

using vantor::Json;
using vantor::Maths;

namespace {

struct AngleCase {
    // The target as seen from (0, 0). Since y grows downwards, (0, -10) is straight up.
    platform::Point to;
    double degrees;
};

class AngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleTest, ZeroIsStraightUpAndAnglesGrowClockwise) {
    EXPECT_NEAR(Maths::angleBetweenVectors(platform::Point{0, 0}, GetParam().to), GetParam().degrees, 1e-9);
}

// Covers the four axes and two diagonals. (-10, -10) is up and to the left, which must give 315
// rather than -45.
INSTANTIATE_TEST_SUITE_P(Maths, AngleTest,
                         ::testing::Values(AngleCase{{0, -10}, 0}, AngleCase{{10, 0}, 90},
                                           AngleCase{{0, 10}, 180}, AngleCase{{-10, 0}, 270},
                                           AngleCase{{10, -10}, 45}, AngleCase{{-10, -10}, 315}));

TEST(Maths, AngleStaysBelow360AndNeedsBothCoordinates) {
    // A hair left of straight up: just under 360, where adding 360 can round up to 360.
    for (float dx : {-1e-7f, -1e-13f, -1e-14f, -3e-15f, -1e-15f, -1e-16f}) {
        // With dx = -1e-15 the raw angle is about -5.7e-15 degrees, while doubles just below 360
        // lie about 5.7e-14 apart, so simply adding 360 rounds to exactly 360.
        double a = Maths::angleBetweenVectors(platform::Point{0, 0}, platform::Point{dx, -10});
        EXPECT_GE(a, 0) << dx;
        EXPECT_LT(a, 360) << dx;
    }
    EXPECT_EQ(Maths::angleBetweenVectors(Json{{"x", 0}, {"y", 0}}, Json{{"x", 10}}), std::nullopt);
    EXPECT_NEAR(*Maths::angleBetweenVectors(Json{{"x", 5}, {"y", 5}}, Json{{"x", 5}, {"y", 15}}), 180, 1e-9);
}

// The Json form reads numbers only: the string "0" is not converted and gives no result, just like
// a missing y.
TEST(Maths, DistanceBetweenVectors) {
    EXPECT_DOUBLE_EQ(Maths::distanceBetweenVectors(platform::Point{1, 1}, platform::Point{4, 5}), 5);
    EXPECT_DOUBLE_EQ(*Maths::distanceBetweenVectors(Json{{"x", 0}, {"y", 0}}, Json{{"x", -6}, {"y", 8}}), 10);
    EXPECT_EQ(Maths::distanceBetweenVectors(Json{{"x", 0}}, Json{{"x", 1}, {"y", 1}}), std::nullopt);
    EXPECT_EQ(Maths::distanceBetweenVectors(Json{{"x", 0}, {"y", "0"}}, Json{{"x", 1}, {"y", 1}}),
              std::nullopt);
}

TEST(Maths, PointInRectangleIncludesEdges) {
    platform::Bounds box{10, 20, 30, 40};  // xMin, yMin, xMax, yMax
    EXPECT_TRUE(Maths::pointInRectangle(10, 20, box));
    EXPECT_TRUE(Maths::pointInRectangle(30, 40, box));
    EXPECT_TRUE(Maths::pointInRectangle(20, 30, box));
    EXPECT_FALSE(Maths::pointInRectangle(9.99f, 30, box));
    EXPECT_FALSE(Maths::pointInRectangle(20, 40.01f, box));

    Json bounds = {{"xMin", 10}, {"xMax", 30}, {"yMin", 20}, {"yMax", 40}};
    EXPECT_TRUE(Maths::pointInRectangle(30.0, 20.0, bounds));
    // An absent coordinate means "not inside" rather than an error, so callers can pass on an
    // optional position unchecked.
    EXPECT_FALSE(Maths::pointInRectangle(std::nullopt, 20.0, bounds));
    EXPECT_FALSE(Maths::pointInRectangle(20.0, std::nullopt, bounds));
    Json incomplete = bounds;
    incomplete.erase("yMax");
    EXPECT_FALSE(Maths::pointInRectangle(20.0, 30.0, incomplete));
    // Bounds that are not an object at all must also give false, not throw.
    EXPECT_FALSE(Maths::pointInRectangle(20.0, 30.0, Json::array()));
}

struct RotatedCase {
    // The rotation is in degrees, about the centre of the bar.
    double x, y, rotation;
    bool inside;
};

class RotatedRectangleTest : public ::testing::TestWithParam<RotatedCase> {};

// A 20 by 4 bar centred at (100, 50).
TEST_P(RotatedRectangleTest, EvenOddRuleOverTheRotatedCorners) {
    const auto& c = GetParam();
    EXPECT_EQ(Maths::pointInRotatedRectangle(c.x, c.y, {100, 50}, 20, 4, c.rotation), c.inside)
        << "(" << c.x << ", " << c.y << ") at " << c.rotation << " degrees";
}

// The point (105, 55) is 5 right and 5 below the centre. Unrotated it misses, as the bar reaches
// only 2 down; at 45 it lies on the long axis, about 7.1 out of 10 along. A positive rotation
// therefore turns the bar clockwise on screen.
INSTANTIATE_TEST_SUITE_P(Maths, RotatedRectangleTest,
                         ::testing::Values(RotatedCase{100, 50, 0, true}, RotatedCase{109, 51, 0, true},
                                           RotatedCase{111, 50, 0, false}, RotatedCase{100, 53, 0, false},
                                           // Standing upright: long along y.
                                           RotatedCase{100, 58, 90, true}, RotatedCase{108, 50, 90, false},
                                           // Diagonal: (105, 55) lies on the bar only when rotated by 45.
                                           RotatedCase{105, 55, 45, true}, RotatedCase{105, 55, 0, false},
                                           RotatedCase{105, 45, 45, false}, RotatedCase{105, 45, -45, true}));

TEST(Maths, NormaliseAcrossRangesDoesNotClamp) {
    EXPECT_DOUBLE_EQ(Maths::normaliseAcrossRanges(5, 0, 10, 0, 100), 50);
    EXPECT_DOUBLE_EQ(Maths::normaliseAcrossRanges(15, 0, 10, 0, 100), 150);
    // The target range may run backwards: 2 is a fifth of the way from 0 to 10, and a fifth of the
    // way from 1 to 0 is 0.8.
    EXPECT_DOUBLE_EQ(Maths::normaliseAcrossRanges(2, 0, 10, 1, 0), 0.8);
    EXPECT_DOUBLE_EQ(Maths::normaliseAcrossRanges(-1, -2, 2, 100, 200), 125);
}

TEST(Maths, CalculateScaleToFitStretchesEachAxis) {
    testsupport::ensureRuntime();
    auto rect = platform::RectNode::create(100, 50);
    // The axes are independent: 200 / 100 gives 2 and 200 / 50 gives 4, so proportions are not
    // kept. An axis without a target size keeps scale 1.
    EXPECT_EQ(Maths::calculateScaleToFit(*rect, 200, 200), (std::pair<float, float>{2, 4}));
    EXPECT_EQ(Maths::calculateScaleToFit(*rect, 50, std::nullopt), (std::pair<float, float>{0.5f, 1}));
    EXPECT_EQ(Maths::calculateScaleToFit(*rect, std::nullopt, std::nullopt), (std::pair<float, float>{1, 1}));

    // A group has no size of its own: its content bounds count.
    auto group = platform::Group::create();
    group->insert(platform::RectNode::create(100, 50));
    EXPECT_EQ(Maths::calculateScaleToFit(*group, 200, 200), (std::pair<float, float>{2, 4}));
}

}  // namespace
