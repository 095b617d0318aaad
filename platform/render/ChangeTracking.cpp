/*
 * Hashes a node together with its contents into a 64-bit signature that is cached for one drawing
 * pass. signatureOf looks in the node's render state first and otherwise runs compute, which calls
 * signatureOf again for the children of a group or the contents of a snapshot. The pass counter
 * ties this together: beginSignaturePass has to run before the tree is hashed again, or changes
 * made since the last hash go unseen. A second result, whether the picture depends on time,
 * travels up the same recursion and is read through animatesOnItsOwn.
 */
#include "platform/render/ChangeTracking.h"

#include <bit>
#include <cstring>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "platform/render/EffectRegistry.h"
#include "platform/render/RenderState.h"

namespace platform::detail {

namespace {

// Compared with the pass number stored on each node, so one increment outdates all cached
// signatures without walking the tree.
std::uint64_t g_pass = 1;

// A 64-bit running hash; the mixing step is a well-spread multiply-xorshift.
struct Hasher {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    void add(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // Hashes the exact bits, so 0.0 and -0.0 count as different; that costs at most a needless
    // redraw.
    void add(float f) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    void add(int i) { add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(i))); }
    void add(bool b) { add(static_cast<std::uint64_t>(b ? 1 : 2)); }
    void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    // The length goes first because the tail is padded with zeros: without it "a" and "a" plus a
    // zero byte would hash alike. Eleven characters give the length 11, one 8-byte word and a tail
    // holding the last 3; eight characters give one word and a zero tail.
    void add(const std::string& s) {
        add(static_cast<std::uint64_t>(s.size()));
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            add(word);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        add(tail);
    }
    void add(const Colour& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const Point& p) {
        add(p.x);
        add(p.y);
    }
};

// Hashes the fields that the paint's kind uses, so a leftover gradient on a plain colour paint
// cannot change the signature.
void addPaint(Hasher& h, const Paint& p) {
    h.add(static_cast<int>(p.kind));
    switch (p.kind) {
        case Paint::Kind::None:
            break;
        case Paint::Kind::Colour:
            h.add(p.colour);
            break;
        case Paint::Kind::Image:
            h.add(p.colour);
            h.add(p.imagePath);
            break;
        case Paint::Kind::Gradient:
            h.add(p.from);
            h.add(p.to);
            h.add(static_cast<int>(p.direction));
            break;
    }
}

// A texture by identity: its pixels never change once made (a context restart, which loses
// them all, is part of the whole stage's signature).
void addTexture(Hasher& h, const std::shared_ptr<Texture>& t) {
    h.add(t ? t->serial : 0);
}

// Sets animated to true when something depends on time and never resets it, so the caller must
// pass in false. An invisible node returns early with animated untouched and its children
// unvisited, so a timed effect inside it does not count as animation.
std::uint64_t compute(const Node& node, bool& animated) {
    Hasher h;
    NodeKind kind = kindOf(node);
    h.add(static_cast<int>(kind));
    h.add(node.isVisible);
    // Nothing of an invisible node (or one fully transparent) reaches the screen.
    if (!node.isVisible || node.alpha <= 0) return h.h;
    h.add(node.x);
    h.add(node.y);
    h.add(node.rotation);
    h.add(node.xScale);
    h.add(node.yScale);
    h.add(node.alpha);
    addPaint(h, node.fill);
    h.add(node.strokeWidth);
    h.add(node.strokeColour);
    if (!node.effect().empty()) {
        h.add(node.effect());
        if (const auto* effect = findEffect(node.effect())) {
            // The revision is shared by all effects, so defining any effect changes the signature
            // of each visible node that uses a known one.
            h.add(static_cast<int>(effectRevision()));
            for (std::size_t i = 0; i < effect->params.size(); ++i) h.add(effectParamValue(*effect, node, i));
            if (effect->timeDependent) {
                animated = true;
                h.add(static_cast<std::uint64_t>(std::bit_cast<std::uint64_t>(Runtime::nowMs())));
            }
        }
    }
    if (const auto& mask = node.mask()) {
        h.add(static_cast<const void*>(mask.get()));
        addTexture(h, mask->texture());
        h.add(node.maskX);
        h.add(node.maskY);
        h.add(node.maskScaleX);
        h.add(node.maskScaleY);
    }
    switch (kind) {
        case NodeKind::Group:
            for (const auto& child : static_cast<const Group&>(node).children()) {
                // Folding is order-dependent, so swapping two overlapping children changes the
                // result; the address also tells apart children that look the same.
                h.add(static_cast<const void*>(child.get()));
                h.add(signatureOf(*child));
                // Has to follow signatureOf on the child: before that, the flag for this pass
                // reads false.
                animated = animated || animatesOnItsOwn(*child);
            }
            break;
        case NodeKind::Rect: {
            const auto& rect = static_cast<const RectNode&>(node);
            h.add(rect.w);
            h.add(rect.h);
            h.add(rect.cornerRadius);
            break;
        }
        case NodeKind::Circle:
            h.add(static_cast<const CircleNode&>(node).radius);
            break;
        case NodeKind::Polygon:
            for (const auto& p : static_cast<const PolygonNode&>(node).vertices()) h.add(p);
            break;
        case NodeKind::Line:
            for (const auto& p : static_cast<const LineNode&>(node).points()) h.add(p);
            break;
        case NodeKind::Image: {
            const auto& image = static_cast<const ImageNode&>(node);
            addTexture(h, image.texture());
            h.add(image.w);
            h.add(image.h);
            break;
        }
        case NodeKind::Sprite: {
            const auto& sprite = static_cast<const SpriteNode&>(node);
            addTexture(h, sprite.texture());
            h.add(sprite.frame());
            h.add(sprite.w);
            h.add(sprite.h);
            break;
        }
        case NodeKind::Text: {
            const auto& params = static_cast<const TextNode&>(node).params();
            h.add(params.text);
            h.add(params.font);
            h.add(params.fontSize);
            h.add(params.width);
            h.add(static_cast<int>(params.align));
            h.add(params.colour);
            break;
        }
        case NodeKind::Snapshot: {
            const auto& snapshot = static_cast<const SnapshotNode&>(node);
            h.add(snapshot.w);
            h.add(snapshot.h);
            h.add(snapshot.clearColour);
            h.add(static_cast<std::uint64_t>(snapshot.revision()));
            h.add(signatureOf(*snapshot.group()));
            animated = animated || animatesOnItsOwn(*snapshot.group());
            break;
        }
        default:
            // A kind the renderer does not know draws nothing, but may be told apart.
            h.add(static_cast<const void*>(&node));
            break;
    }
    return h.h;
}

}  // namespace

std::uint64_t mixSignature(std::uint64_t into, std::uint64_t value) {
    Hasher h;
    h.h = into;
    h.add(value);
    return h.h;
}

void beginSignaturePass() {
    ++g_pass;
}

// Returns the cached value when the node was already hashed in this pass, so a property changed
// after that shows up in the next pass.
std::uint64_t signatureOf(const Node& node) {
    auto* state = node.renderState();
    if (state->signaturePass == g_pass) return state->signature;
    bool animated = false;
    // Marked first, so a node reached twice in one pass (a cycle through a snapshot) ends.
    state->signaturePass = g_pass;
    // A cycle that comes back to this node while compute is running reads these placeholders, 0
    // and not animated.
    state->signature = 0;
    state->animated = false;
    state->signature = compute(node, animated);
    state->animated = animated;
    return state->signature;
}

bool animatesOnItsOwn(const Node& node) {
    auto* state = node.renderState();
    return state->signaturePass == g_pass && state->animated;
}

}  // namespace platform::detail
