// The game's three filters drawn by the real renderer (offscreen GL) over a small known
// picture, every pixel compared with the filter's formula worked out here on the CPU.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/display/Capture.h"
#include "platform/display/Effect.h"
#include "platform/display/Image.h"
#include "platform/display/Snapshot.h"
#include "tests/platform/StageFixture.h"
#include "vantor/shaders/Filters.h"

namespace {

using testsupport::Frame;
using testsupport::renderFrame;
using Vec3 = std::array<double, 3>;
using Vec4 = std::array<double, 4>;

// The picture: 32 by 16 texels, every one a different colour, opaque.
constexpr int kW = 32, kH = 16;
// Drawn one texel to one pixel: the content scale is 2, so 16 by 8 units, at whole pixels.
constexpr float kCentreX = 100, kCentreY = 60;
// Derived by hand from the constants above: the centre 100 times scale 2 is pixel 200, less half
// of 32 gives 184, and 60 times 2 less half of 16 gives 112. A change to the centre or the
// picture's size has to be carried over here.
constexpr int kLeft = 184, kTop = 112;  // its first pixel on the 1280 by 720 screen

// Red and green never wrap (they end at 251 and 247), so red alone tells the column and green the
// row, and a shifted or flipped picture shows up in the comparison. Blue mixes both and does wrap:
// its sum reaches 360 in the last corner.
std::array<int, 4> texel(int x, int y) {
    return {(x * 8 + 3) % 256, (y * 16 + 7) % 256, (x * 5 + y * 11 + 40) % 256, 255};
}

// What sampleTexture(uv) reads: clamped to the edge texels' centres, then bilinear.
Vec4 sample(double u, double v) {
    u = std::clamp(u, 0.5 / kW, 1 - 0.5 / kW);
    v = std::clamp(v, 0.5 / kH, 1 - 0.5 / kH);
    // Moves texel centres to whole numbers. The centre of column 3 is u = 3.5 / 32, which gives fx
    // = 3 and ax = 0, so an unshifted sample returns exactly that texel.
    const double fx = u * kW - 0.5, fy = v * kH - 0.5;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    Vec4 out{};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            // At the upper clamp fx is 31, so x0 + 1 would name a column outside the picture. Its
            // weight is 0 there, and the min keeps the index in range all the same.
            const auto t = texel(std::min(x0 + dx, kW - 1), std::min(y0 + dy, kH - 1));
            const double w = (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay);
            for (int k = 0; k < 4; ++k) out[k] += w * t[k] / 255.0;
        }
    return out;
}

// The fractional part, in 0 to 1 for negative sines too. The large factor magnifies rounding: a
// difference of 0.00001 in the sine moves the result by about 0.44. The tests therefore call
// photo() with a grain of 0 and check real grain only by its bounds.
double hash(double a, double b) {
    const double s = std::sin(12.9898 * a + 78.233 * b) * 43758.5453;
    return s - std::floor(s);
}

// Both positions are needed: the picture is sampled by u and v, while grain and the crt's column
// and row pattern follow the render target. Pixel (0, 0) of the picture has u = 1/64 but px =
// 184.5.
struct Pixel {
    double u, v;    // texture coordinate of the pixel's centre
    double px, py;  // the pixel's centre on the render target
};

// params[0], the aspect ratio, is not read. The result may lie outside 0 to 1; compare() clamps
// it.
Vec3 photo(const Pixel& p, const Vec4& params) {
    const double fade = params[1], grain = params[2], grey = params[3];
    const Vec4 t = sample(p.u, p.v);
    Vec3 c{t[0], t[1], t[2]};
    const Vec3 tint{1.05, 1.02, 0.97};
    const double d2 = (p.u - 0.5) * (p.u - 0.5) + (p.v - 0.5) * (p.v - 0.5);
    // The squared distance reaches 0.5 at the corners, where the slope alone would give 0.7. The
    // lower bound of 0.8 takes over once d2 passes 1/3.
    const double vignette = std::clamp(1 - 0.6 * d2, 0.8, 1.0);
    const double noise = (hash(10 * p.px, 10 * p.py) - 0.5) * 0.18 * grain;
    for (int k = 0; k < 3; ++k) {
        // Contrast is lowered around the middle, so 0 becomes 0.05 and 1 becomes 0.95. The fade
        // then pulls towards 0.1: at a fade of 1 every texel is 0.1, and red at the centre ends as
        // 0.1 * 1.05 * 1.1 = 0.1155.
        c[k] = 0.5 + 0.9 * (c[k] - 0.5);
        c[k] = c[k] + fade * (0.1 - c[k]);
        c[k] *= tint[k] * 1.1 * vignette;
        c[k] += noise;
    }
    // Grey is mixed in last, from the finished channels. Done before the tint, a greyscale of 1
    // would still leave the channels unequal.
    const double g = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    for (auto& x : c) x = x + grey * (g - x);
    return c;
}

// Follows one pixel through bending, colour split, ghost images, vignette, stripes and the final
// power curve. t is in seconds and only drives a flicker of one part in a thousand.
Vec3 crt(const Pixel& p, const Vec4& params, double t) {
    const double warp = params[1], intensity = params[2];
    const double x = 2 * p.u - 1, y = 2 * p.v - 1;
    // Each axis is stretched by the square of the other, so the middle lines stay put and the
    // corners move most. With a warp of 2 the corner x = y = 1 lands at cu = 1.05 and cv = 1.4.
    const double cu = x * (1 + 0.05 * warp * y * y) / 2 + 0.5, cv = y * (1 + 0.4 * warp * x * x) / 2 + 0.5;
    // Black border outside the bent picture. Leaving here also keeps the product under the 0.3
    // power below from going negative, which would give NaN.
    if (cu < 0 || cv < 0 || cu > 1 || cv > 1) return {0, 0, 0};
    const double s = 0.0005;
    Vec3 c{sample(cu + s, cv + s)[0] + 0.01, sample(cu, cv)[1] + 0.01, sample(cu - s, cv - s)[2] + 0.01};
    c[0] += 0.03 * sample(cu + 0.0125 + s, cv - 0.0135 + s)[0];
    c[1] += 0.01875 * sample(cu - 0.011, cv - 0.01)[1];
    c[2] += 0.03 * sample(cu - 0.01 - s, cv - 0.009 - s)[2];
    const double vignette = std::pow(16 * cu * cv * (1 - cu) * (1 - cv), 0.3);
    // Pixel centres make these 0.5, 1.5 or 2.5. At px = 184.5 the column is 1.5, so green is the
    // lit channel.
    const double column = std::fmod(p.px, 3), row = std::fmod(p.py, 3);
    const int lit = column < 1 ? 0 : column < 2 ? 1 : 2;
    const double rowFactor = row < 1 ? 0.95 : row < 2 ? 1.0 : 0.9;
    // 0 for the first column of three and 1 for the other two, so the intensity darkens two
    // columns out of three.
    const double k = std::clamp((column - 1) * 2, 0.0, 1.0);
    const Vec4 bleed = sample(cu, cv + 0.002);
    for (int i = 0; i < 3; ++i) {
        c[i] = std::clamp(0.6 * c[i] + 0.4 * c[i] * c[i], 0.0, 1.0);
        c[i] *= vignette * 2.8 * (1 + 0.001 * std::sin(10 * t));
        const double triad = i == lit ? 1.1 : 0.9;
        c[i] = (0.65 * c[i] + 0.35 * c[i] * triad) * 1.05;
        c[i] *= rowFactor * (1 - 0.85 * intensity * k);
        // An intensity of 2 makes the column factor 1 - 1.7 = -0.7, and a negative base with this
        // exponent would be NaN, hence the max. The bleed is added after the curve, so the dark
        // columns keep a trace of the picture.
        c[i] = std::pow(std::max(c[i], 0.0), 1 / 1.5) + 0.05 * bleed[i];
    }
    return c;  // before the noise, which the comparison allows for
}

// Returns alpha as well, which goes through the same steps as the colours. params[0], the scan
// line count, is not read. Coordinates bent past the edge read the edge texels through the clamp
// in sample(), where crt() gives black.
Vec4 tv(const Pixel& p, const Vec4& params, double t) {
    const double warp = params[1], m = params[2];
    const double x = p.u - 0.5, y = p.v - 0.5;
    const double d2 = x * x + y * y;
    const double cu = x * (1 + 0.05 * warp * y * y) + 0.5, cv = y * (1 + 0.4 * warp * x * x) + 0.5;
    const double w = 1.0 / kW, h = 1.0 / kH;
    // The misalignment counts in texels: at 1, red is read two columns to the right, blue two to
    // the left and green one row up.
    Vec4 c{sample(cu + 2 * w * m, cv)[0], sample(cu, cv - h * m)[1], sample(cu - 2 * w * m, cv)[2], 1};
    const Vec4 cast{1.10, 1.00, 0.90, 1.0};
    for (int i = 0; i < 4; ++i) {
        c[i] = std::clamp(0.5 * c[i] + 0.6 * c[i] * c[i], 0.0, 1.0);
        // Alpha enters here as 1 and drops below 1 where d2 exceeds about 0.32. In the corner
        // pixel d2 is 0.454, so alpha is about 0.52 before the wave is added.
        c[i] *= (1.2 - 2 * d2) * cast[i] * 1.8;
        c[i] += 0.1 * std::sin(10 * t + cv / h) + 0.01 * std::sin(150 * t);
    }
    return c;
}

// SetUp stores the known picture as a file and defines the filters, picture() puts it on the stage
// with one filter, and compare() checks the rendered frame against a CPU formula.
class FiltersTest : public testsupport::StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int v : texel(x, y)) rgba.push_back(static_cast<std::uint8_t>(v));
        ASSERT_TRUE(platform::Capture::savePixels(rgba, kW, kH, "filters/picture.png",
                                                  platform::Directory::Temporary));
        for (const auto* f : {&vantor::Filters::photo(), &vantor::Filters::crt(), &vantor::Filters::tv()})
            ASSERT_TRUE(vantor::Filters::define(*f)) << f->name;
    }

    // Sets the parameters by position, so `params` must follow the filter's registered order, and
    // a filter may have at most four. With three, the last value is ignored. Failure is reported
    // with EXPECT and a null return, since ASSERT works only in functions returning void.
    std::shared_ptr<platform::ImageNode> picture(const std::string& filter, const Vec4& params) {
        auto image = platform::ImageNode::create("filters/picture.png", kW / 2.0f, kH / 2.0f,
                                                 platform::Directory::Temporary);
        EXPECT_NE(image, nullptr);
        if (!image) return nullptr;
        image->x = kCentreX;
        image->y = kCentreY;
        image->setEffect(filter);
        const auto* names = platform::Effect::params(filter);
        for (std::size_t i = 0; names && i < names->size(); ++i) image->setEffectParam((*names)[i].name, params[i]);
        root()->insert(image);
        return image;
    }

    // Every pixel of the picture against `expected` (straight RGB over the black stage);
    // `slack(value)` is how far a channel may be off.
    static void compare(const Frame& f, const std::function<Vec3(const Pixel&)>& expected,
                        const std::function<double(double)>& slack, const std::string& what) {
        int bad = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Sampled at pixel centres, which at one texel to a pixel are also the texel
                // centres.
                const Pixel p{(x + 0.5) / kW, (y + 0.5) / kH, kLeft + x + 0.5, kTop + y + 0.5};
                const Vec3 want = expected(p);
                const auto got = f.pixel(kLeft + x, kTop + y);
                const int channels[3] = {got.r, got.g, got.b};
                for (int k = 0; k < 3; ++k) {
                    // The formulas may leave 0 to 1 but a stored channel cannot, so the clamp
                    // comes before the scaling to 255.
                    const double w = std::clamp(want[k], 0.0, 1.0) * 255;
                    // The counter rises only for a channel beyond its slack. The first five are
                    // printed and the rest only counted, so a broken filter does not flood the
                    // log.
                    if (std::abs(channels[k] - w) > slack(w) && bad++ < 5)
                        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") channel " << k << " is "
                                      << channels[k] << ", the formula gives " << w;
                }
            }
        EXPECT_EQ(bad, 0) << what;
    }
};

TEST_F(FiltersTest, RegisteredWithTheirParametersInOrder) {
    struct Case {
        const char* filter;
        std::vector<std::string> names;
        std::vector<float> defaults, minima, maxima;
    };
    // The order of the names matters as much as the values, because picture() assigns parameters
    // by position.
    const Case cases[] = {
        {vantor::Filters::kPhoto,
         {"aspectRatio", "fade", "grain", "greyscale"},
         {1, 0.15f, 0.35f, 0},
         {0, 0, 0, 0},
         {10, 1, 1, 1}},
        {vantor::Filters::kCrt, {"aspectRatio", "warp", "intensity"}, {1.77f, 0.2f, 1}, {0, 0, 0}, {10, 2, 2}},
        {vantor::Filters::kTv, {"scanlines", "warp", "misalignment"}, {4000, 3.2f, 0.3f}, {0, -5, 0}, {10000, 5, 1}},
    };
    for (const auto& c : cases) {
        const auto* params = platform::Effect::params(c.filter);
        ASSERT_NE(params, nullptr) << c.filter;
        ASSERT_EQ(params->size(), c.names.size()) << c.filter;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ((*params)[i].name, c.names[i]) << c.filter;
            EXPECT_FLOAT_EQ((*params)[i].defaultValue, c.defaults[i]) << c.filter << " " << c.names[i];
            EXPECT_FLOAT_EQ((*params)[i].minimum, c.minima[i]) << c.filter << " " << c.names[i];
            EXPECT_FLOAT_EQ((*params)[i].maximum, c.maxima[i]) << c.filter << " " << c.names[i];
        }
    }
    // Out of range values are held to the range, as for any effect.
    auto image = picture(vantor::Filters::kTv, {4000, 3.2, 0.3, 0});
    ASSERT_NE(image, nullptr);
    // Below the minimum of -5 listed for warp above, so the minimum itself must come back.
    image->setEffectParam("warp", -9);
    EXPECT_FLOAT_EQ(image->effectParam("warp"), -5);
}

TEST_F(FiltersTest, PhotoFollowsItsFormula) {
    const Vec4 cases[] = {
        {1, 0.15, 0, 0},  // the defaults without grain
        {1, 1, 0, 0},     // fully faded: flat dark grey before tint and vignette
        {1, 0, 0, 1},     // fully grey
        {7, 0.5, 0, 0.4},  // aspectRatio changes nothing
    };
    for (const auto& params : cases) {
        // Each case draws at the same place, so the previous picture has to go first.
        root()->removeAll();
        picture(vantor::Filters::kPhoto, params);
        const auto f = renderFrame();
        compare(f, [&](const Pixel& p) { return photo(p, params); }, [](double) { return 3.0; },
                "photo " + std::to_string(params[1]) + "/" + std::to_string(params[3]));
    }
}

TEST_F(FiltersTest, PhotoGreyscaleGivesEqualChannelsAndGrainIsBoundedNoise) {
    const Vec4 grey{1, 0.15, 0, 1};
    picture(vantor::Filters::kPhoto, grey);
    auto f = renderFrame();
    for (int x = 0; x < kW; x += 5) {
        const auto c = f.pixel(kLeft + x, kTop + 3);
        // One step of 255 is left for rounding.
        EXPECT_LE(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 1) << x;
    }

    // Full grain moves every channel by at most 0.09 from the grain-free value, and not all alike.
    root()->removeAll();
    const Vec4 grainy{1, 0.15, 1, 0};
    picture(vantor::Filters::kPhoto, grainy);
    f = renderFrame();
    const Vec4 clean{1, 0.15, 0, 0};
    // Start at the far ends, so that the first pixels replace them.
    double low = 1, high = -1, sum = 0;
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Pixel p{(x + 0.5) / kW, (y + 0.5) / kH, kLeft + x + 0.5, kTop + y + 0.5};
            const double off = f.pixel(kLeft + x, kTop + y).g / 255.0 - photo(p, clean)[1];
            low = std::min(low, off);
            high = std::max(high, off);
            sum += off;
            ++n;
        }
    // The extra 0.015 is almost four steps of 255, for rounding and small differences between GPU
    // and CPU. The hash less 0.5, times 0.18, gives the 0.09.
    EXPECT_GE(low, -0.09 - 0.015);
    EXPECT_LE(high, 0.09 + 0.015);
    EXPECT_GT(high - low, 0.08) << "no grain to be seen";
    EXPECT_LT(std::abs(sum / n), 0.02) << "grain darkens or lightens on the whole";
}

TEST_F(FiltersTest, CrtFollowsItsFormula) {
    // The defaults, then the strongest warp without column darkening, then no warp with the
    // strongest darkening. The fourth value has no parameter to go to.
    const Vec4 cases[] = {{1.77, 0.2, 1, 0}, {1.77, 2, 0, 0}, {0, 0, 2, 0}};
    for (const auto& params : cases) {
        root()->removeAll();
        picture(vantor::Filters::kCrt, params);
        const auto f = renderFrame();
        // Read right after the render: the formula matches only if this is the time the frame was
        // drawn with.
        const double t = platform::Runtime::nowMs() / 1000;
        // The per-pixel noise scales by up to 1.5% either way.
        compare(f, [&](const Pixel& p) { return crt(p, params, t); }, [](double v) { return 0.016 * v + 3; },
                "crt warp " + std::to_string(params[1]) + " intensity " + std::to_string(params[2]));
    }
}

TEST_F(FiltersTest, TvFollowsItsFormulaAndLetsTheBackgroundThroughAtTheCorners) {
    // The scan line count takes three very different values that tv() ignores, so the test also
    // holds that it changes nothing in the picture.
    const Vec4 cases[] = {{4000, 3.2, 0.3, 0}, {0, -5, 0, 0}, {10000, 0, 1, 0}};
    for (const auto& params : cases) {
        root()->removeAll();
        picture(vantor::Filters::kTv, params);
        const auto f = renderFrame();
        const double t = platform::Runtime::nowMs() / 1000;
        // Over the black stage a partly transparent pixel shows its colour times its alpha.
        compare(
            f,
            [&](const Pixel& p) {
                // Colour is clamped before it is multiplied by alpha: 1.5 at an alpha of 0.5 must
                // show as 0.5, not 0.75.
                const Vec4 c = tv(p, params, t);
                const double a = std::clamp(c[3], 0.0, 1.0);
                return Vec3{std::clamp(c[0], 0.0, 1.0) * a, std::clamp(c[1], 0.0, 1.0) * a,
                            std::clamp(c[2], 0.0, 1.0) * a};
            },
            [](double) { return 3.0; }, "tv warp " + std::to_string(params[1]));
    }
}

TEST_F(FiltersTest, ScreenFiltersKeepAnimatingInsideASnapshotNobodyInvalidates) {
    // A television in a scene sits inside the scene's snapshot; its scan lines must roll on
    // although nothing in the scene changes.
    auto snapshot = platform::SnapshotNode::create(40, 20);
    // The snapshot takes the centre the picture has in the other tests and the picture stays at
    // the snapshot's origin, so kLeft and kTop still hold.
    snapshot->x = kCentreX;
    snapshot->y = kCentreY;
    auto image = platform::ImageNode::create("filters/picture.png", kW / 2.0f, kH / 2.0f,
                                             platform::Directory::Temporary);
    ASSERT_NE(image, nullptr);
    image->setEffect(vantor::Filters::kTv);
    snapshot->group()->insert(image);
    root()->insert(snapshot);
    const auto first = renderFrame();
    testsupport::runFrames(7);
    const auto later = renderFrame();
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            changed += first.pixel(kLeft + x, kTop + y).g != later.pixel(kLeft + x, kTop + y).g;
    EXPECT_GT(changed, kW * kH / 2) << "the snapshot kept its first picture";

    // A still photo inside a snapshot does not make it redraw every frame; changing it does.
    image->setEffect(vantor::Filters::kPhoto);
    // The first render takes in the change of effect; the second is the one whose statistics are
    // judged.
    renderFrame();
    renderFrame();
    EXPECT_FALSE(platform::Stage::lastFrameStats().drawn) << "redrawn although nothing changed";
    image->setEffectParam("greyscale", 1);
    const auto grey = renderFrame();
    EXPECT_EQ(platform::Stage::lastFrameStats().snapshotsRedrawn, 1);
    const auto c = grey.pixel(kLeft + 3, kTop + 3);
    // This texel has red 27 and blue 88, so equal channels can only come from the greyscale.
    EXPECT_EQ(c.r, c.b) << "the new parameter reached the snapshot";
}

}  // namespace
