/*
 * Fills a group with sample drawings in five columns and two rows, under a title. buildTestCard
 * chooses a font and lets a temporary Card insert the samples; the parent group then holds the
 * nodes. Two samples keep moving through timer and tween callbacks, which hold their nodes weakly
 * and stop once those are gone. Some pictures are first rendered to an image or to a PNG in the
 * temporary directory, which therefore has to be set. A sample whose picture cannot be made is
 * left out and the others still appear.
 */
#include "platform/testcard/TestCard.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"
#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Effect.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "platform/storage/Storage.h"

namespace platform {

namespace {

// Drifting diagonal bands over the picture, the kind of kernel the game's screen filters use.
const char* kWavesKernel = R"(
vec4 kernel(vec2 uv, vec2 texel, float t, vec4 params, vec2 pixel) {
    vec2 bent = uv + vec2(sin(uv.y * 12.0 + t * 3.0), cos(uv.x * 12.0 + t * 2.0)) * params.y;
    vec4 c = sampleTexture(bent);
    float band = 0.5 + 0.5 * sin((uv.x + uv.y) * 20.0 - t * 4.0);
    c.rgb = mix(c.rgb, c.rgb * vec3(0.4, 0.8, 1.2), band * params.x);
    return c;
}
)";

// A name given by the caller is returned unchecked. Otherwise the first match in folder order,
// then name order, wins, and an empty string means none was found.
std::string findFont(const std::string& wanted) {
    if (!wanted.empty()) return wanted;
    for (const char* folder : {"vantor/fonts", "game/fonts", "fonts"}) {
        // Asked first because list would log an error for a folder that does not exist.
        if (!Storage::isDirectory(folder, Directory::Resource)) continue;
        for (const auto& name : Storage::list(folder, Directory::Resource)) {
            auto dot = name.rfind('.');
            // The comparison is case-sensitive: "Title.ttf" gives ".ttf" and matches, "Title.TTF"
            // does not, and a name without a dot gives an empty extension.
            std::string ext = dot == std::string::npos ? "" : name.substr(dot);
            if (ext == ".ttf" || ext == ".otf") return std::string(folder) + "/" + name;
        }
    }
    return {};
}

// Returns the node it was given, with its own type, so creating, placing and inserting fit in one
// expression. The node must not be null.
template <typename T>
std::shared_ptr<T> at(std::shared_ptr<T> node, float x, float y) {
    node->x = x;
    node->y = y;
    return node;
}

std::shared_ptr<RectNode> box(float w, float h, Colour c, float radius = 0) {
    auto r = RectNode::create(w, h, radius);
    r->setFillColour(c);
    return r;
}

// Holds the layout for one build. The window size is read once in the constructor, so a later
// resize moves nothing. Callbacks that outlive build must not capture this object.
class Card {
public:
    Card(std::shared_ptr<Group> parent, std::string font)
        : _parent(std::move(parent)), _font(std::move(font)) {
        _w = Window::contentWidth();
        _h = Window::contentHeight();
        _column = _w / 5;
    }

    void build() {
        // Inserted before the samples so that they lie on top of it. Positions are centres, hence
        // half the width and height.
        auto background = at(RectNode::create(_w, _h), _w / 2, _h / 2);
        background->fill = Paint::gradient({0.07f, 0.09f, 0.2f, 1}, {0.05f, 0.32f, 0.36f, 1});
        _parent->insert(background);
        label("Lidomere test card", _w / 2, 18, 16);
        shapes();
        madeImage();
        sprite();
        masked();
        blurredSnapshot();
        tween();
    }

private:
    // Centre of a column, counted from 0. At a width of 600 a column is 120 wide, so column(0) is
    // 60 and column(4) is 540. Fractions are allowed: column(1.5f) is 240, the border between
    // columns 1 and 2.
    float column(float i) const { return _column * (i + 0.5f); }

    void label(const std::string& text, float x, float y, float size = 9) {
        if (_font.empty()) return;
        TextNode::Params p;
        p.text = text;
        p.font = _font;
        p.fontSize = size;
        // Captions stay 4 units narrower than their column so that neighbours do not touch. Sizes
        // above 12 count as headings and get nearly the full width further down.
        p.width = _column - 4;
        p.align = TextAlign::Center;
        p.colour = {0.95f, 0.95f, 0.9f, 1};
        if (size > 12) p.width = _w - 20;
        if (auto t = TextNode::create(p)) _parent->insert(at(t, x, y));
    }

    void shapes() {
        float y = _h * 0.3f;
        auto rounded = at(box(_column * 0.55f, _column * 0.4f, {0.85f, 0.2f, 0.25f, 1}, 8), column(0), y);
        rounded->strokeWidth = 2;
        rounded->strokeColour = {1, 1, 1, 1};
        _parent->insert(rounded);
        auto circle = at(CircleNode::create(_column * 0.2f), column(1), y);
        circle->setFillColour({0.25f, 0.8f, 0.35f, 1});
        circle->strokeWidth = 1.5f;
        circle->strokeColour = {0.05f, 0.2f, 0.05f, 1};
        _parent->insert(circle);
        // A five-pointed star: concave, so the triangulation shows.
        std::vector<Point> star;
        // Ten corners, 36 degrees apart, starting straight up because y grows downwards. Even ones
        // lie on the outer radius and odd ones at 0.42 of it: with a column of 120, the first is
        // (0, -28.8) and the sixth about (0, 12.1).
        for (int i = 0; i < 10; ++i) {
            float a = static_cast<float>(i) * 3.14159265f / 5 - 3.14159265f / 2;
            float r = (i % 2 == 0 ? 1.0f : 0.42f) * _column * 0.24f;
            star.push_back({std::cos(a) * r, std::sin(a) * r});
        }
        auto polygon = at(PolygonNode::create(star), column(2), y);
        polygon->fill = Paint::gradient({1, 0.9f, 0.3f, 1}, {0.95f, 0.5f, 0.1f, 1});
        _parent->insert(polygon);
        // Seven points around the node's origin, alternating below and above it. With a column of
        // 120 they run from (-36, 14.4) through (-24, -14.4) to (36, 14.4).
        std::vector<Point> zigzag;
        for (int i = 0; i <= 6; ++i)
            zigzag.push_back(
                {(static_cast<float>(i) - 3) * _column * 0.1f, (i % 2 ? -1.0f : 1.0f) * _column * 0.12f});
        auto line = at(LineNode::create(zigzag), column(3), y);
        line->strokeWidth = 3;
        line->strokeColour = {0.6f, 0.85f, 1, 1};
        _parent->insert(line);
        // One caption serves four samples, so it is centred under columns 0 to 3.
        label("shapes, gradient, polygon, line", column(1.5f), y + _column * 0.42f);
    }

    // A checkerboard drawn once and captured into an image, then shown through a custom kernel.
    void madeImage() {
        // Never inserted into the parent: it exists only to be captured. Six squares of 8 units
        // make it 48 units wide, and the image is then resized to half a column.
        auto checker = Group::create();
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 6; ++col)
                checker->insert(at(
                    box(8, 8, (row + col) % 2 ? Colour{0.95f, 0.95f, 0.95f, 1} : Colour{0.2f, 0.4f, 0.9f, 1}),
                    static_cast<float>(col) * 8, static_cast<float>(row) * 8));
        auto image = Capture::node(checker);
        if (!image) return;
        float size = _column * 0.5f;
        image->w = image->h = size;
        _parent->insert(at(image, column(4), _h * 0.3f));
        // Defined before setEffect refers to it by name. In the kernel, params.x sets how strongly
        // the bands tint and params.y how far the picture bends.
        Effect::define("testcard.waves", kWavesKernel, {{"strength", 0.8f, 0, 1}, {"bend", 0.02f, 0, 0.1f}},
                       true);
        image->setEffect("testcard.waves");
        label("captured image, custom kernel", column(4), _h * 0.3f + _column * 0.42f);
    }

    // Four coloured discs saved as a sheet, then shown one frame at a time.
    void sprite() {
        const float frame = 24;
        auto sheet = Group::create();
        const Colour colours[] = {
            {1, 0.3f, 0.3f, 1}, {1, 0.8f, 0.2f, 1}, {0.3f, 0.9f, 0.4f, 1}, {0.4f, 0.6f, 1, 1}};
        // The radii shrink from 10 to 7, so a change of frame is visible by size as well as
        // colour. The centres are 24 units apart, one per frame cell.
        for (int i = 0; i < 4; ++i) {
            auto disc = at(CircleNode::create(frame / 2 - 2 - static_cast<float>(i)),
                           frame * static_cast<float>(i), 0);
            disc->setFillColour(colours[i]);
            sheet->insert(disc);
        }
        // The transparent box spans x from -12 to 84, exactly four cells of 24. The discs alone
        // would reach only from -10 to 79, and cutting that into equal frames would put them off
        // centre.
        sheet->insert(0,
                      at(box(frame * 4, frame, {0, 0, 0, 0}), frame * 1.5f, 0));  // fixes the sheet's extent
        sheet->x = _w / 2;
        sheet->y = _h / 2;
        // Saved at two pixels a unit and named as the "@2x" variant, so the sprite's natural
        // frame size stays 24 units and it is sharp on a large window.
        Capture::SaveOptions options;
        options.transparentBackground = true;
        // At a content scale of 4 this is 0.5, so the sheet of 96 by 24 units is saved as 192 by
        // 48 pixels.
        options.scale = 2 / Window::contentScale();
        if (!Capture::save(sheet, "testcard/sheet@2x.png", Directory::Temporary, options)) return;
        auto sprite = SpriteNode::create("testcard/sheet.png", static_cast<int>(frame), static_cast<int>(frame), 4,
                                         Directory::Temporary);
        if (!sprite) return;
        sprite->xScale = sprite->yScale = 1.5f;
        _parent->insert(at(sprite, column(0), _h * 0.7f));
        // The step holds itself weakly; only the pending timer keeps it alive.
        auto advance = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = advance;
        std::weak_ptr<SpriteNode> weak = sprite;
        *advance = [weak, self] {
            auto s = weak.lock();
            // The strong reference made here is handed to the next timer. If the sprite is gone,
            // no timer is started and the step is freed with the last callback.
            auto step = self.lock();
            if (!s || !step) return;
            // The remainder wraps the index: with four frames, 3 is followed by 0.
            s->setFrame((s->frame() + 1) % s->frameCount());
            Timer::after(400, [step] { (*step)(); });
        };
        Timer::after(400, [advance] { (*advance)(); });
        label("sprite sheet frames", column(0), _h * 0.7f + _column * 0.32f);
    }

    // A gradient square seen through a round mask made at run time.
    void masked() {
        float size = _column * 0.5f;
        auto picture = Group::create();
        // The square gives the picture its full extent; the disc alone would be only 0.9 of the
        // size across.
        picture->insert(box(size, size, {0, 0, 0, 1}));
        picture->insert(at(CircleNode::create(size * 0.45f), 0, 0));
        picture->x = _w / 2;
        picture->y = _h / 2;
        if (!Capture::save(picture, "testcard/mask.png", Directory::Temporary, Capture::SaveOptions{})) return;
        auto mask = Mask::create("testcard/mask.png", Directory::Temporary);
        if (!mask) return;
        auto square = at(RectNode::create(size, size), column(1), _h * 0.7f);
        square->fill = Paint::gradient({1, 0.3f, 0.7f, 1}, {0.3f, 0.2f, 1, 1}, GradientDirection::Right);
        square->setMask(mask);
        // Fits the mask to the square whatever size the saved picture has: a 60-unit square and a
        // mask 120 wide give 0.5.
        square->maskScaleX = size / mask->width();
        square->maskScaleY = size / mask->height();
        _parent->insert(square);
        label("image mask", column(1), _h * 0.7f + _column * 0.32f);
    }

    void blurredSnapshot() {
        // Wide enough for most of columns 2 and 3, and centred on their border. The children are
        // placed relative to the snapshot's centre, so the box sits to the left at a negative x.
        float w = _column * 1.6f, h = _column * 0.6f;
        auto snapshot = at(SnapshotNode::create(w, h), column(2.5f), _h * 0.7f);
        snapshot->clearColour = {0.1f, 0.1f, 0.12f, 1};
        snapshot->group()->insert(at(box(w * 0.3f, h * 0.5f, {1, 0.85f, 0.3f, 1}, 4), -w * 0.25f, 0));
        auto dot = at(CircleNode::create(h * 0.3f), w * 0.2f, 0);
        dot->setFillColour({0.3f, 0.9f, 1, 1});
        snapshot->group()->insert(dot);
        if (!_font.empty()) {
            TextNode::Params p;
            p.text = "blurred";
            p.font = _font;
            p.fontSize = 14;
            if (auto t = TextNode::create(p)) snapshot->group()->insert(t);
        }
        snapshot->setEffect("filter.blurGaussian");
        // Both directions get the same size and sigma, so the blur spreads evenly and does not
        // streak one way.
        snapshot->setEffectParam("horizontal.blurSize", 6);
        snapshot->setEffectParam("horizontal.sigma", 4);
        snapshot->setEffectParam("vertical.blurSize", 6);
        snapshot->setEffectParam("vertical.sigma", 4);
        _parent->insert(snapshot);
        label("snapshot with Gaussian blur", column(2.5f), _h * 0.7f + h / 2 + 10);
    }

    void tween() {
        auto square = at(box(14, 14, {1, 1, 1, 1}, 3), column(4) - _column * 0.3f, _h * 0.7f);
        _parent->insert(square);
        // The square swings 0.3 of a column to either side of column 4's centre: with a column of
        // 120, between 504 and 576.
        float left = square->x, right = column(4) + _column * 0.3f;
        auto swing = std::make_shared<std::function<void(bool)>>();
        // A strong capture of itself would be a cycle and never be freed. After this method
        // returns, the running tween's callback is what keeps the function alive.
        std::weak_ptr<std::function<void(bool)>> self = swing;
        std::weak_ptr<RectNode> weak = square;
        *swing = [weak, self, left, right](bool outward) {
            auto s = weak.lock();
            auto swing = self.lock();
            if (!s || !swing) return;
            // Each leg heads for fixed end values, so repeated swings do not drift, and the way
            // back restores the rotation and full opacity.
            TweenTarget target;
            target.x = outward ? right : left;
            target.rotation = outward ? 180.0f : 0.0f;
            target.alpha = outward ? 0.4f : 1.0f;
            // On completion the same function is called with the direction reversed, which makes
            // the movement endless while the square exists.
            Tween::to(s, target, 1200, 0, Easing::InOutQuad, [swing, outward] { (*swing)(!outward); });
        };
        (*swing)(true);
        label("tween: move, turn, fade", column(4), _h * 0.7f + _column * 0.32f);
    }

    std::shared_ptr<Group> _parent;
    std::string _font;
    float _w = 0, _h = 0, _column = 0;
};

}  // namespace

// A null parent is ignored. The group is not cleared first, so a second call puts another card
// over the first.
void buildTestCard(const std::shared_ptr<Group>& parent, const std::string& fontPath) {
    if (!parent) return;
    std::string font = findFont(fontPath);
    if (font.empty()) log("Test card: no font found in the resource directory; texts are left out");
    Card(parent, font).build();
}

}  // namespace platform
