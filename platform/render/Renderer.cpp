/*
 * Draws the display tree with OpenGL into an offscreen screen target, which is then copied to the
 * window unless running headless. drawNode walks the tree, multiplying transforms and alpha, and
 * the emit functions add vertices to one open batch that flush turns into a draw call when the
 * program, texture, target or masks change. The target stack in the shared state says where
 * drawing goes, so each beginTarget needs its endTarget. renderStage skips an unchanged frame and
 * redraws stale snapshots before the main pass; presentFrame comes after it. rendererInit must
 * succeed first, and pixel readbacks advance in steps against fences.
 */
#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Window.h"
#include "platform/core/WindowBackend.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "platform/render/ChangeTracking.h"
#include "platform/render/EffectRegistry.h"
#include "platform/render/Gl.h"
#include "platform/render/ImageLoader.h"
#include "platform/render/RenderState.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Shaders.h"
#include "platform/render/Triangulator.h"

namespace platform::detail {

extern bool g_glAlive;
extern unsigned g_glGeneration;

// One shared set of counts. renderStage copies it to `last` and zeroes it whether the frame was
// drawn or skipped, so a finished frame's numbers are read from lastFrameCounters.
RenderCounters& renderCounters() {
    static RenderCounters c;
    return c;
}

namespace {

// One corner of a quad or triangle. It carries what differs between nodes, so that nodes of
// different colours, sizes and radii can share a draw call.
struct Vertex {
    float px, py;  // target pixels
    float lx, ly;  // local shape coordinates
    float hw, hh, radius, stroke;
    Colour a, b, s;  // fill A, fill B, stroke (straight alpha)
    float u, v;
    float mode, gradient;
};
// Four floats of position, four of box shape, twelve of colour, two of uv and two for mode and
// gradient make 24, with no padding between them. bindVertexLayout reads hw to stroke, and each
// Colour, as one four-float attribute, so moving or adding a field means changing that layout as
// well.
static_assert(sizeof(Vertex) == 24 * sizeof(float));

// Part of a texture as fractions of its size; the defaults take the whole of it.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// The rows turn a target pixel (x, y, 1) into the mask's u and v. The defaults give -1 for every
// pixel, outside the mask's 0 to 1, which pushMask relies on to hide everything.
struct MaskBinding {
    GLuint texture = 0;
    float row0[3] = {0, 0, -1}, row1[3] = {0, 0, -1};
};

// One entry of the drawing stack. Masks belong to the entry, so a snapshot's contents start
// unmasked, and the masks around the snapshot apply when its texture is drawn.
struct Target {
    GLuint fbo = 0;
    int width = 0, height = 0;
    std::vector<MaskBinding> masks;
    // False for a target only looked at (its size), not drawn into.
    bool drawing = true;
    // Nothing drawn into it yet since it was cleared.
    bool untouched = true;
    // Its first draw was an opaque picture over every pixel, drawn without blending: every
    // pixel keeps alpha 1 whatever is drawn over it (blending onto alpha 1 gives alpha 1).
    bool opaqueBase = false;
};

// The vertices, indices and batch fields describe a single open batch, which flush empties and
// resets as a whole. Code that fills the vertex list without useBatch must flush first and submit
// right after.
struct RendererState {
    bool ready = false;
    bool headless = false;
    // Built when first needed: [mode][masks], and blur [plain, shaped, two-row][masks].
    std::array<std::array<std::unique_ptr<ShaderProgram>, 3>, 4> main;
    // blurProgram chooses the first index; the second is the number of masks in force, 0 to 2.
    std::array<std::array<std::unique_ptr<ShaderProgram>, 3>, 3> blur;
    // Keeps a program that fails in every frame from being logged every time; rendererInit clears
    // it.
    bool programFailed = false;
    GLuint vao = 0, vbo = 0, ibo = 0, white = 0;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    int batchMode = -1;  // the open batch's program mode, -1 when empty
    GLuint batchTexture = 0;
    // The open batch covers what is under it: drawn without blending, which gives the same
    // pixels (source alpha 1 keeps nothing of the destination) for less fill work.
    bool batchOpaque = false;
    // The open batch maps texels one to one onto whole pixels: sampled nearest, which reads each
    // pixel's own texel as filtering would, for a fraction of the work of a software rasteriser.
    bool batchNearest = false;
    GLuint nearestSampler = 0;
    // Innermost last: back() is the target that draws go to and whose masks apply.
    std::vector<Target> targets;
    RenderTarget screen;
    // Scratch targets handed out by tempTarget, at most eight.
    std::vector<std::unique_ptr<RenderTarget>> temps;
    Colour clear{0, 0, 0, 1};
    RenderCounters last;
    bool warnedMaskDepth = false;
    // What the screen target shows, for frames in which nothing has changed.
    bool caching = true;
    // True once screenSignature describes a picture drawn in this context; shutdown clears it.
    bool screenDrawn = false;
    std::uint64_t screenSignature = 0;
    // Offscreen: whether work was queued since the last fence, and that fence.
    bool pendingFrames = false;
    // A GLsync kept as an untyped pointer, waited for by the next headless frame.
    void* lastFence = nullptr;
    // A capture drawing every snapshot inside afresh, apart from the snapshots' own textures.
    bool freshSnapshots = false;
};

// The functions below share this one instance without a lock, so they have to be called from one
// thread, the one that holds the GL context.
RendererState& R() {
    static RendererState s;
    return s;
}

Colour withAlpha(Colour c, float alpha) {
    c.a *= alpha;
    return c;
}

// Each pointer call records the array buffer bound at that moment in the bound vertex array, so
// rendererInit binds both beforehand. After that, binding the array is enough to bring the layout
// back.
void bindVertexLayout() {
    auto stride = static_cast<GLsizei>(sizeof(Vertex));
    auto attrib = [stride](GLuint index, GLint size, std::size_t offset) {
        glCheck(glEnableVertexAttribArray(index));
        glCheck(glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(offset)));
    };
    attrib(0, 2, offsetof(Vertex, px));
    attrib(1, 2, offsetof(Vertex, lx));
    attrib(2, 4, offsetof(Vertex, hw));
    attrib(3, 4, offsetof(Vertex, a));
    attrib(4, 4, offsetof(Vertex, b));
    attrib(5, 4, offsetof(Vertex, s));
    attrib(6, 2, offsetof(Vertex, u));
    attrib(7, 2, offsetof(Vertex, mode));
}

// Runs inside submit, with the program already in use. Masks take texture units 1 and 2, innermost
// first: with A, B and C pushed in that order, unit 1 gets C, unit 2 gets B and A is ignored. Unit
// 0 is made active again for the picture that submit binds next.
void setCommonUniforms(ShaderProgram& program) {
    auto& r = R();
    const Target& t = r.targets.back();
    glCheck(glUniform2f(program.uniform("u_targetSize"), static_cast<float>(t.width),
                        static_cast<float>(t.height)));
    glCheck(glUniform1i(program.uniform("u_texture"), 0));
    glCheck(glUniform1i(program.uniform("u_mask0"), 1));
    glCheck(glUniform1i(program.uniform("u_mask1"), 2));
    int count = static_cast<int>(std::min<std::size_t>(t.masks.size(), 2));
    // The innermost masks are the last ones pushed.
    for (int i = 0; i < count; ++i) {
        const MaskBinding& m = t.masks[t.masks.size() - 1 - static_cast<std::size_t>(i)];
        glCheck(glActiveTexture(GL_TEXTURE1 + static_cast<GLenum>(i)));
        glCheck(glBindTexture(GL_TEXTURE_2D, m.texture));
        glCheck(glUniform3fv(program.uniform(i == 0 ? "u_mask0Row0" : "u_mask1Row0"), 1, m.row0));
        glCheck(glUniform3fv(program.uniform(i == 0 ? "u_mask0Row1" : "u_mask1Row1"), 1, m.row1));
    }
    glCheck(glActiveTexture(GL_TEXTURE0));
}

// Draws what is in the shared vertex and index lists, then empties them. The program is made
// current before its uniforms are set, since glUniform calls act on the current program. A texture
// of 0 is replaced by the white pixel, so unit 0 has something valid to sample. Effects and blurs
// call this directly with their own program; plain batches come through flush.
void submit(ShaderProgram& program, GLuint texture) {
    auto& r = R();
    if (r.indices.empty()) return;
    if (!r.targets.empty()) r.targets.back().untouched = false;
    program.use();
    setCommonUniforms(program);
    glCheck(glActiveTexture(GL_TEXTURE0));
    glCheck(glBindTexture(GL_TEXTURE_2D, texture ? texture : r.white));
    glCheck(glBindVertexArray(r.vao));
    glCheck(glBindBuffer(GL_ARRAY_BUFFER, r.vbo));
    glCheck(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.vertices.size() * sizeof(Vertex)),
                         r.vertices.data(), GL_STREAM_DRAW));
    glCheck(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo));
    glCheck(glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(r.indices.size() * sizeof(std::uint32_t)), r.indices.data(),
                         GL_STREAM_DRAW));
    // A sampler object overrides the texture's own filtering on unit 0. It is unbound after the
    // draw so that later draws get the texture's settings back.
    if (r.batchNearest) glCheck(glBindSampler(0, r.nearestSampler));
    glCheck(glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indices.size()), GL_UNSIGNED_INT, nullptr));
    if (r.batchNearest) glCheck(glBindSampler(0, 0));
    renderCounters().drawCalls++;
    r.vertices.clear();
    r.indices.clear();
}

// Deeper nesting still counts as two, which also keeps the result within the last index of the
// program tables.
int activeMasks() {
    return static_cast<int>(std::min<std::size_t>(R().targets.back().masks.size(), 2));
}

// A valid program in the slot is reused. A new one is stored only if it builds, so a failing slot
// stays empty and is tried again on the next call, while the message is logged for the first
// failure alone.
ShaderProgram* buildProgram(std::unique_ptr<ShaderProgram>& slot, const std::string& fragment) {
    auto& r = R();
    if (slot && slot->isValid()) return slot.get();
    auto program = std::make_unique<ShaderProgram>();
    std::string message;
    if (!program->build(vertexShaderSource(), fragment, &message)) {
        if (!r.programFailed) log("GL error: a built-in program does not compile: " + message);
        r.programFailed = true;
        return nullptr;
    }
    slot = std::move(program);
    return slot.get();
}

ShaderProgram* mainProgram(int mode, int masks) {
    return buildProgram(R().main[static_cast<std::size_t>(mode)][static_cast<std::size_t>(masks)],
                        mainFragmentSource(mode, masks));
}

// Spread wins over shaped when the slot is chosen; the one call that asks for spread passes shaped
// as false, so a slot does not mix two sources.
ShaderProgram* blurProgram(bool shaped, int masks, bool spread = false) {
    std::size_t kind = spread ? 2 : shaped ? 1 : 0;
    return buildProgram(R().blur[kind][static_cast<std::size_t>(masks)],
                        blurFragmentSource(shaped, masks, spread));
}

// Sends the open batch with the program for its mode and the number of masks in force now. Masks
// and target are read at this moment, not when the vertices were added, which is why pushMask,
// popMask, beginTarget and endTarget flush before changing them. Without a usable program the
// vertices are dropped, and the batch is reset in either case.
void flush() {
    auto& r = R();
    if (r.batchMode >= 0 && !r.indices.empty()) {
        if (auto* program = mainProgram(r.batchMode, activeMasks())) {
            if (r.batchOpaque) {
                glCheck(glDisable(GL_BLEND));
                renderCounters().opaqueDrawCalls++;
            }
            submit(*program, r.batchTexture);
            if (r.batchOpaque) glCheck(glEnable(GL_BLEND));
        }
    }
    r.vertices.clear();
    r.indices.clear();
    r.batchMode = -1;
    r.batchTexture = 0;
    r.batchOpaque = false;
    r.batchNearest = false;
}

// Corners go round the quad in order. The second quad of a batch has base 4 and gives the
// triangles 4, 5, 6 and 4, 6, 7. Nothing here checks which batch the quad joins, so useBatch or
// flush comes first.
void appendQuad(const Vertex (&q)[4]) {
    auto& r = R();
    auto base = static_cast<std::uint32_t>(r.vertices.size());
    r.vertices.insert(r.vertices.end(), q, q + 4);
    r.indices.insert(r.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The values index the `main` program table and also travel to the shader as floats in
// Vertex::mode, so both depend on them staying 0 to 3.
enum Mode : int { kFlat = 0, kTextured = 1, kShape = 2, kShapeTextured = 3 };

// Painter's order is kept: a draw joins the open batch when it needs the same program and, for
// textured modes, the same texture.
void useBatch(int mode, GLuint texture, bool opaque = false, bool nearest = false) {
    auto& r = R();
    bool textured = mode == kTextured || mode == kShapeTextured;
    if (r.batchMode >= 0 && (r.batchMode != mode || (textured && r.batchTexture != texture) ||
                             r.batchOpaque != opaque || r.batchNearest != nearest))
        flush();
    r.batchMode = mode;
    // Marked here and not only in submit, because vertices may still be waiting in the batch: a
    // full-size picture added after them must not be taken for the target's first draw.
    if (!r.targets.empty()) r.targets.back().untouched = false;
    if (textured) r.batchTexture = texture;
    r.batchOpaque = opaque;
    r.batchNearest = nearest && r.nearestSampler != 0;
}

void bindTarget(const Target& t) {
    glCheck(glBindFramebuffer(GL_FRAMEBUFFER, t.fbo));
    glCheck(glViewport(0, 0, t.width, t.height));
}

// Pending vertices belong to the old target, so they are drawn before the switch. glClear stores
// the colour as given, so it is premultiplied here to match the rest of the target: white at alpha
// 0.5 is cleared as 0.5, 0.5, 0.5, 0.5.
void beginTarget(GLuint fbo, int width, int height, Colour clear) {
    flush();
    auto& r = R();
    if (r.screen.isValid() && fbo == r.screen.framebuffer()) renderCounters().screenPasses++;
    r.targets.push_back(Target{fbo, width, height, {}});
    bindTarget(r.targets.back());
    glCheck(glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a));
    glCheck(glClear(GL_COLOR_BUFFER_BIT));
}

// Draws what is left into the target being closed, then binds the one beneath it again. When the
// stack becomes empty no framebuffer is restored, so whoever uses GL next must bind its own.
void endTarget() {
    flush();
    auto& r = R();
    r.targets.pop_back();
    if (r.targets.empty()) return;
    bindTarget(r.targets.back());
    if (r.targets.back().drawing && r.screen.isValid() && r.targets.back().fbo == r.screen.framebuffer())
        renderCounters().screenPasses++;
}

// A scratch target of the given size; `other` is one already in use that must not be handed out.
RenderTarget* tempTarget(int width, int height, const RenderTarget* other = nullptr) {
    auto& r = R();
    for (auto& t : r.temps)
        if (t.get() != other && t->isValid() && t->width() == width && t->height() == height) return t.get();
    // A handful of sizes is the usual working set; drop the oldest beyond that.
    if (r.temps.size() >= 8) {
        // Scratch targets are appended as they are made, so the first that is not `other` is the
        // oldest. A pointer handed out earlier can die here; a caller protects the one it still
        // needs by passing it as `other`.
        auto victim =
            std::find_if(r.temps.begin(), r.temps.end(), [other](const auto& t) { return t.get() != other; });
        r.temps.erase(victim);
    }
    auto t = std::make_unique<RenderTarget>();
    // Allocating may leave the new framebuffer bound. blurPass binds its target before drawing and
    // brings the outer one back afterwards.
    if (!t->ensureSize(width, height)) return nullptr;
    r.temps.push_back(std::move(t));
    return r.temps.back().get();
}

// ---- vertices ------------------------------------------------------------------------------

Vertex vertexAt(const Affine& m, float lx, float ly) {
    // Fields the caller does not set stay zero, which means no radius, no stroke and transparent
    // colours.
    Vertex v{};
    Point p = m.apply(lx, ly);
    v.px = p.x;
    v.py = p.y;
    v.lx = lx;
    v.ly = ly;
    return v;
}

// Gives 0 on the side where the gradient starts and 1 where it ends: with Up, a point a quarter of
// the way down gives 0.75. Positions outside 0 to 1, from the margin round a shape, come out
// outside that range too.
float gradientAt(GradientDirection direction, float tx, float ty) {
    switch (direction) {
        case GradientDirection::Down:
            return ty;
        case GradientDirection::Up:
            return 1 - ty;
        case GradientDirection::Right:
            return tx;
        case GradientDirection::Left:
            return 1 - tx;
    }
    return ty;
}

// The defaults are fully transparent, so an untouched ShapeFill draws a stroke with nothing inside
// it.
struct ShapeFill {
    Colour a{0, 0, 0, 0}, b{0, 0, 0, 0};
    GradientDirection direction = GradientDirection::Down;
    GLuint texture = 0;
};

// A rounded box of half size (hw, hh) centred on the local origin of `m`, with an
// anti-aliased edge and an optional stroke centred on the outline.
void emitShape(const Affine& m, float hw, float hh, float radius, float stroke, const ShapeFill& fill,
               Colour strokeColour) {
    // A box with only one empty side goes on, and the fractions below fall back to 0.5 for that
    // side rather than dividing by zero.
    if (hw <= 0 && hh <= 0) return;
    float sx = std::max(m.scaleX(), 1e-4f), sy = std::max(m.scaleY(), 1e-4f);
    // The quad reaches past the box by half the stroke and 1.5 target pixels, which leaves room
    // for the soft edge. With a stroke of 4 and a scale of 2 the margin is 2 + 0.75 = 2.75 units,
    // or 5.5 pixels. The scales are kept above zero because they divide here.
    float mx = stroke / 2 + 1.5f / sx, my = stroke / 2 + 1.5f / sy;
    const float xs[4] = {-hw - mx, hw + mx, hw + mx, -hw - mx};
    const float ys[4] = {-hh - my, -hh - my, hh + my, hh + my};
    Vertex q[4];
    for (int i = 0; i < 4; ++i) {
        Vertex v = vertexAt(m, xs[i], ys[i]);
        v.hw = hw;
        v.hh = hh;
        v.radius = radius;
        v.stroke = stroke;
        // Counted from the box and not from the enlarged quad: with hw 10 and a margin of 2.75 the
        // left corner gets -2.75 / 20 = -0.1375. The picture and the gradient therefore still run
        // from 0 to 1 across the box itself.
        float tx = hw > 0 ? (xs[i] + hw) / (2 * hw) : 0.5f, ty = hh > 0 ? (ys[i] + hh) / (2 * hh) : 0.5f;
        v.u = tx;
        v.v = ty;
        v.a = fill.a;
        v.b = fill.b;
        v.s = strokeColour;
        v.mode = fill.texture ? kShapeTextured : kShape;
        v.gradient = gradientAt(fill.direction, tx, ty);
        q[i] = v;
    }
    useBatch(fill.texture ? kShapeTextured : kShape, fill.texture);
    appendQuad(q);
}

// A round-capped segment as a rounded box turned along it.
void emitSegment(const Affine& m, Point p0, Point p1, float width, Colour colour) {
    // From (0, 0) to (30, 40) with width 10, the length is 50 and the direction (0.6, 0.8), so the
    // box is centred on (15, 20) with half sizes 30 and 5. The extra half width at each end makes
    // room for the round caps. Two equal points have no direction; they take the x axis and come
    // out as a dot.
    float dx = p1.x - p0.x, dy = p1.y - p0.y, length = std::sqrt(dx * dx + dy * dy);
    float ux = length > 0 ? dx / length : 1, uy = length > 0 ? dy / length : 0;
    Affine frame{ux, uy, -uy, ux, (p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    ShapeFill fill;
    fill.a = fill.b = colour;
    emitShape(m * frame, length / 2 + width / 2, width / 2, width / 2, 0, fill, Colour{0, 0, 0, 0});
}

void emitTexturedQuad(const Affine& m, float hw, float hh, const UvRect& uv, Colour tint, GLuint texture,
                      bool opaque = false, bool nearest = false) {
    // The quad ends exactly at the box, without emitShape's margin, so a picture drawn one to one
    // touches no pixels but its own.
    const float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0}, vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    Vertex q[4];
    for (int i = 0; i < 4; ++i) {
        Vertex v = vertexAt(m, xs[i], ys[i]);
        v.u = us[i];
        v.v = vs[i];
        v.a = v.b = tint;
        v.mode = kTextured;
        q[i] = v;
    }
    useBatch(kTextured, texture, opaque, nearest);
    appendQuad(q);
}

// ---- effects -------------------------------------------------------------------------------

// One quad for an effect program: uv runs 0..1 across the node; a corner radius makes the
// program cut the rounded outline.
void effectQuad(const Affine& m, float hw, float hh, float radius, Colour tint, Vertex (&q)[4]) {
    // The margin is added only when a rounded outline has to be cut, and it pushes uv past 0 to 1
    // as in emitShape. The half sizes divide below, so they must be positive; drawWithEffect turns
    // empty nodes away beforehand.
    float mx = 0, my = 0;
    if (radius > 0) {
        mx = 1.5f / std::max(m.scaleX(), 1e-4f);
        my = 1.5f / std::max(m.scaleY(), 1e-4f);
    }
    const float xs[4] = {-hw - mx, hw + mx, hw + mx, -hw - mx},
                ys[4] = {-hh - my, -hh - my, hh + my, hh + my};
    for (int i = 0; i < 4; ++i) {
        Vertex v = vertexAt(m, xs[i], ys[i]);
        v.u = (xs[i] + hw) / (2 * hw);
        v.v = (ys[i] + hh) / (2 * hh);
        v.hw = hw;
        v.hh = hh;
        v.radius = radius;
        v.a = v.b = tint;
        v.mode = radius > 0 ? kShape : kTextured;
        q[i] = v;
    }
}

// Normalised Gaussian weights for offsets 0..radius (in texels), paired for bilinear fetches.
struct BlurTaps {
    // One centre tap plus up to 32 pairs for the largest radius of 64 texels, which is why the
    // arrays hold 33. The default is a single tap of full weight, a plain fetch.
    int count = 1;
    float offsets[33] = {0};
    float weights[33] = {1};
};

// One bilinear fetch between two neighbouring texels reads both at once when it is placed at their
// weighted mean. Radius 3 gives three taps: the centre, one between texels 1 and 2, and one on
// texel 3 alone, since 4 lies past the radius.
BlurTaps gaussianTaps(float radius, float sigma) {
    BlurTaps taps;
    int r = std::clamp(static_cast<int>(std::lround(radius)), 0, 64);
    double s = std::max(static_cast<double>(sigma), 0.01);
    auto weight = [s](int i) { return std::exp(-static_cast<double>(i * i) / (2 * s * s)); };
    double total = weight(0);
    taps.weights[0] = static_cast<float>(weight(0));
    for (int i = 1; i <= r; i += 2) {
        double w0 = weight(i), w1 = i + 1 <= r ? weight(i + 1) : 0.0;
        taps.offsets[taps.count] = static_cast<float>((i * w0 + (i + 1) * w1) / (w0 + w1));
        taps.weights[taps.count] = static_cast<float>(w0 + w1);
        // Doubled because each tap stands for both sides of the centre, which enters the total
        // once. After the division, the centre plus twice the other weights makes 1.
        total += 2 * (w0 + w1);
        ++taps.count;
    }
    for (int i = 0; i < taps.count; ++i) taps.weights[i] = static_cast<float>(taps.weights[i] / total);
    return taps;
}

void setBlurUniforms(ShaderProgram& program, const UvRect& uv, int width, int height, float dx, float dy,
                     const BlurTaps& taps) {
    // Width and height are those of the part of the source that uv covers, so a step of one texel
    // is a fraction of that part: 200 texels across give 0.005.
    glCheck(glUniform4f(program.uniform("u_uvRect"), uv.u0, uv.v0, uv.u1, uv.v1));
    glCheck(glUniform2f(program.uniform("u_texel"), 1.0f / static_cast<float>(width),
                        1.0f / static_cast<float>(height)));
    glCheck(glUniform2f(program.uniform("u_direction"), dx, dy));
    glCheck(glUniform1i(program.uniform("u_taps"), taps.count));
    glCheck(glUniform1fv(program.uniform("u_offsets"), taps.count, taps.offsets));
    glCheck(glUniform1fv(program.uniform("u_weights"), taps.count, taps.weights));
}

// Draws a full-target quad of `source` through `program` into `target`.
void blurPass(RenderTarget& target, ShaderProgram& program, GLuint source, const UvRect& uv, int sourceWidth,
              int sourceHeight, float dx, float dy, const BlurTaps& taps, float spread) {
    // The target is cleared first so that nothing from its last use shows. Its stack entry has no
    // masks, so these passes need a program built for none, and endTarget brings back the outer
    // target with the masks it had.
    beginTarget(target.framebuffer(), target.width(), target.height(), Colour{0, 0, 0, 0});
    Vertex q[4];
    float w = static_cast<float>(target.width()), h = static_cast<float>(target.height());
    effectQuad(Affine::translate(w / 2, h / 2), w / 2, h / 2, 0, Colour{1, 1, 1, 1}, q);
    appendQuad(q);
    program.use();
    setBlurUniforms(program, uv, sourceWidth, sourceHeight, dx, dy, taps);
    if (spread > 0) glCheck(glUniform1f(program.uniform("u_spread"), spread));
    submit(program, source);
    endTarget();
}

void drawBlur(Node& node, const Affine& m, Texture& texture, const UvRect& uv, float hw, float hh,
              float radius, Colour tint) {
    // The size in texels of the part being shown, kept at 1 or more because later steps divide by
    // it.
    int rw = std::max(1, static_cast<int>(std::lround((uv.u1 - uv.u0) * static_cast<float>(texture.width))));
    int rh = std::max(1, static_cast<int>(std::lround((uv.v1 - uv.v0) * static_cast<float>(texture.height))));
    float across = node.effectParam("horizontal.blurSize"), down = node.effectParam("vertical.blurSize");
    float sigmaAcross = node.effectParam("horizontal.sigma"), sigmaDown = node.effectParam("vertical.sigma");
    // A wide blur loses nothing when it runs on a smaller copy of a large picture, and a
    // software rasteriser spends its time per pixel: halve the size for every five texels of
    // blur, down to a quarter.
    float narrowest = std::min(across, down);
    // A 100 by 100 picture with a blur of 12 starts at 4, but 100 / 4 = 25 is under 32, so the
    // loop goes back to 2 and the copy is 50 by 50. The smaller of the two blurs decides, so that
    // one that is strong in a single direction does not coarsen the other.
    int f = narrowest >= 10 ? 4 : narrowest >= 5 ? 2 : 1;
    while (f > 1 && (rw / f < 32 || rh / f < 32)) f /= 2;
    int tw = (rw + f - 1) / f, th = (rh + f - 1) / f;
    RenderTarget* first = tempTarget(tw, th);
    ShaderProgram* pass = blurProgram(false, 0);
    ShaderProgram* firstPass = f >= 4 ? blurProgram(false, 0, true) : pass;
    if (!first || !pass || !firstPass) return;
    // Horizontal pass into the scratch copy: offsets in the source's texels; a quarter-size copy
    // reads two rows apart so every source row counts.
    blurPass(*first, *pass, texture.id, uv, rw, rh, 1, 0, gaussianTaps(across, sigmaAcross),
             f >= 4 ? 1.0f : 0.0f);

    // One texel of the copy spans f texels of the source, so the vertical blur shrinks with it: 12
    // becomes 6 at half size.
    float scaledDown = down / static_cast<float>(f), scaledSigma = sigmaDown / static_cast<float>(f);
    // Only this program, which draws onto the real target, gets the rounded outline and the outer
    // masks; the passes into scratch targets work on plain rectangles.
    ShaderProgram* last = blurProgram(radius > 0, activeMasks());
    if (!last) return;
    RenderTarget* shown = first;
    if (f > 1) {
        // Vertical pass at the small size too, then one stretched fetch per shown pixel.
        RenderTarget* second = tempTarget(tw, th, first);
        if (!second) return;
        blurPass(*second, *pass, first->texture()->id, UvRect{}, tw, th, 0, 1,
                 gaussianTaps(scaledDown, scaledSigma), 0);
        shown = second;
    }
    Vertex q[4];
    effectQuad(m, hw, hh, radius, tint, q);
    appendQuad(q);
    last->use();
    // With f at 1 the vertical blur happens in this draw. Otherwise the second scratch target
    // already holds it, and the single tap of BlurTaps{} just stretches the copy to the node's
    // size.
    setBlurUniforms(*last, UvRect{}, tw, th, 0, 1,
                    f > 1 ? BlurTaps{} : gaussianTaps(scaledDown, scaledSigma));
    glCheck(glUniform1f(last->uniform("u_spread"), 0));
    submit(*last, shown->texture()->id);
}

// False when the effect cannot be drawn (the caller then draws the node plainly).
bool drawWithEffect(EffectDefinition& effect, Node& node, const Affine& m, Texture& texture, const UvRect& uv,
                    float hw, float hh, float radius, Colour tint) {
    // An empty node counts as drawn: there is nothing to show, and effectQuad would divide by
    // zero.
    if (hw <= 0 || hh <= 0) return true;
    // Earlier nodes must reach the target before this one, and the effect's quad goes into the
    // shared vertex list, which has to be empty so that it is drawn alone.
    flush();
    if (effect.kind == EffectDefinition::Kind::Blur) {
        glSetActivity("drawing a blurred node");
        drawBlur(node, m, texture, uv, hw, hh, radius, tint);
        glSetActivity("rendering");
        return true;
    }
    ShaderProgram* program = effectProgram(effect, radius > 0, activeMasks());
    if (!program) return false;
    // The activity text goes into GL error messages, so it is set back to "rendering" once the
    // draw is made.
    glSetActivity("drawing a node with a custom effect");
    float rw = std::max(1.0f, (uv.u1 - uv.u0) * static_cast<float>(texture.width));
    float rh = std::max(1.0f, (uv.v1 - uv.v0) * static_cast<float>(texture.height));
    // Slots without a parameter stay 0, and parameters after the fourth are not passed on.
    float params[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < std::min<std::size_t>(4, effect.params.size()); ++i)
        params[i] = effectParamValue(effect, node, i);
    Vertex q[4];
    effectQuad(m, hw, hh, radius, tint, q);
    appendQuad(q);
    program->use();
    glCheck(glUniform4f(program->uniform("u_uvRect"), uv.u0, uv.v0, uv.u1, uv.v1));
    glCheck(glUniform2f(program->uniform("u_texel"), 1.0f / rw, 1.0f / rh));
    glCheck(glUniform1f(program->uniform("u_time"), static_cast<float>(Runtime::nowMs() / 1000.0)));
    glCheck(glUniform4fv(program->uniform("u_params"), 1, params));
    submit(*program, texture.id);
    glSetActivity("rendering");
    return true;
}

// Null is what callers take as a request for a plain draw.
EffectDefinition* effectOf(const Node& node) {
    if (node.effect().empty()) return nullptr;
    return findEffect(node.effect());
}

// Any fill other than a plain colour gives white, which leaves the picture's own colours as they
// are.
Colour tintOf(const Node& node) {
    return node.fill.kind == Paint::Kind::Colour ? node.fill.colour : Colour{1, 1, 1, 1};
}

// ---- nodes ---------------------------------------------------------------------------------

void drawNode(Node& node, const Affine& parent, float parentAlpha);

// Whether `m` puts the whole texture of a box of half size (hw, hh) texel for pixel onto whole
// pixels of the target, unturned: every pixel centre then falls on a texel centre.
bool texelForPixel(const Affine& m, float hw, float hh, const Texture& texture) {
    // A 64-texel picture shown 64 pixels wide from x = 10 passes. Started at 10.5 it fails,
    // because each pixel centre would fall on the border between two texels, where nearest
    // sampling and filtering differ.
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f) return false;
    if (std::fabs(m.a * 2 * hw - static_cast<float>(texture.width)) > 1e-3f ||
        std::fabs(m.d * 2 * hh - static_cast<float>(texture.height)) > 1e-3f)
        return false;
    const Point corner = m.apply(-hw, -hh);
    return std::fabs(corner.x - std::round(corner.x)) < 1e-3f && std::fabs(corner.y - std::round(corner.y)) < 1e-3f;
}

// Whether `m` puts a box of half size (hw, hh) over every pixel of the current target, unturned.
bool coversWholeTarget(const Affine& m, float hw, float hh) {
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f) return false;
    const Target& t = R().targets.back();
    // The corners may arrive swapped when the box is mirrored, so the test below sorts them with
    // min and max.
    const Point a = m.apply(-hw, -hh), b = m.apply(hw, hh);
    // Within a hundredth of the edges: every pixel centre is still inside.
    return std::min(a.x, b.x) <= 0.01f && std::min(a.y, b.y) <= 0.01f &&
           std::max(a.x, b.x) >= static_cast<float>(t.width) - 0.01f &&
           std::max(a.y, b.y) >= static_cast<float>(t.height) - 0.01f;
}

void drawTextured(Node& node, Affine m, float alpha, Texture& texture, const UvRect& uv, float hw, float hh,
                  bool snap, bool wholeTexture = false) {
    // Uploading comes before anything reads texture.id, and a texture that cannot be uploaded
    // leaves the node undrawn.
    if (!texture.ensureUploaded()) return;
    Colour tint = withAlpha(tintOf(node), alpha);
    if (auto* effect = effectOf(node)) {
        // False means that the effect's program cannot be used; the node is then drawn plainly
        // below instead of vanishing.
        if (drawWithEffect(*effect, node, m, texture, uv, hw, hh, 0, tint)) return;
    }
    if (snap && std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f) {
        // Text drawn 1:1 lands on whole pixels so it stays crisp.
        float pw = (uv.u1 - uv.u0) * static_cast<float>(texture.width);
        float ph = (uv.v1 - uv.v0) * static_cast<float>(texture.height);
        // Applies only when the drawn size is within half a pixel of the texel size. A corner at
        // 10.3 then moves by -0.3 to 10, and scaled text keeps its exact place.
        if (std::fabs(m.a * 2 * hw - pw) < 0.5f && std::fabs(m.d * 2 * hh - ph) < 0.5f) {
            Point corner = m.apply(-hw, -hh);
            m.tx += std::round(corner.x) - corner.x;
            m.ty += std::round(corner.y) - corner.y;
        }
    }
    // A picture without a see-through pixel, drawn whole at full opacity and unmasked.
    const bool opaque = texture.opaque && tint.a >= 1.0f && activeMasks() == 0;
    // A part of a sheet is ruled out by wholeTexture, because texelForPixel compares the box with
    // the full texture size.
    const bool nearest = wholeTexture && m.a > 0 && m.d > 0 && texelForPixel(m, hw, hh, texture);
    Target& target = R().targets.back();
    // Has to be worked out before emitTexturedQuad, whose useBatch call clears `untouched`. The
    // resulting flag is what lets redrawIfStale mark a snapshot's texture as opaque.
    const bool base = opaque && target.untouched && coversWholeTarget(m, hw, hh);
    emitTexturedQuad(m, hw, hh, uv, tint, texture.id, opaque, nearest);
    if (base) target.opaqueBase = true;
}

std::shared_ptr<Texture> fillImageOf(Node& node) {
    auto* state = node.renderState();
    // The path is stored before the outcome is known, so a file that cannot be loaded is tried and
    // logged once and not in each frame; only a different path leads to another load.
    if (state->fillImagePath != node.fill.imagePath) {
        state->fillImagePath = node.fill.imagePath;
        state->fillImage = loadImage(node.fill.imagePath, Directory::Resource);
        state->fillImageFailed = !state->fillImage;
    }
    return state->fillImage;
}

// With Paint::Kind::None, or an image that could not be loaded or uploaded, the fill stays
// transparent and only the stroke shows. `image` is set only for a texture that is ready to draw,
// and it keeps that texture alive for the caller.
ShapeFill shapeFillOf(Node& node, float alpha, std::shared_ptr<Texture>* image) {
    ShapeFill fill;
    switch (node.fill.kind) {
        case Paint::Kind::None:
            break;
        case Paint::Kind::Colour:
            fill.a = fill.b = withAlpha(node.fill.colour, alpha);
            break;
        case Paint::Kind::Gradient:
            fill.a = withAlpha(node.fill.from, alpha);
            fill.b = withAlpha(node.fill.to, alpha);
            fill.direction = node.fill.direction;
            break;
        case Paint::Kind::Image: {
            auto texture = fillImageOf(node);
            if (texture && texture->ensureUploaded()) {
                fill.a = fill.b = withAlpha(node.fill.colour, alpha);
                fill.texture = texture->id;
                if (image) *image = texture;
            }
            break;
        }
    }
    return fill;
}

void drawBox(Node& node, const Affine& m, float alpha, float hw, float hh, float radius) {
    std::shared_ptr<Texture> image;
    ShapeFill fill = shapeFillOf(node, alpha, &image);
    Colour stroke = withAlpha(node.strokeColour, alpha);
    float strokeWidth = std::max(0.0f, node.strokeWidth);
    // An effect on a box applies to its picture fill alone. The effect draw covers the fill only,
    // so the stroke follows as a second box with an empty fill. When the effect cannot be drawn,
    // the call at the end draws fill and stroke together.
    if (image) {
        if (auto* effect = effectOf(node)) {
            if (drawWithEffect(*effect, node, m, *image, UvRect{}, hw, hh, radius, fill.a)) {
                if (strokeWidth > 0) emitShape(m, hw, hh, radius, strokeWidth, ShapeFill{}, stroke);
                return;
            }
        }
    }
    emitShape(m, hw, hh, radius, strokeWidth, fill, stroke);
}

void drawPolygon(PolygonNode& node, const Affine& m, float alpha) {
    const auto& vertices = node.vertices();
    // Two points are let through for the sake of the stroke; fewer have no edge at all.
    if (vertices.size() < 2) return;
    float xMin = vertices[0].x, xMax = xMin, yMin = vertices[0].y, yMax = yMin;
    for (const auto& p : vertices) {
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    // The middle of the bounding box becomes the local origin: x from 10 to 30 gives cx = 20 and
    // local x from -10 to 10.
    float cx = (xMin + xMax) / 2, cy = (yMin + yMax) / 2, w = xMax - xMin, h = yMax - yMin;
    auto* state = node.renderState();
    // Triangulated once and kept. Nothing here notices that the vertices have changed, so whoever
    // changes them has to clear trianglesReady.
    if (!state->trianglesReady) {
        std::vector<Point> centred;
        centred.reserve(vertices.size());
        for (const auto& p : vertices) centred.push_back(Point{p.x - cx, p.y - cy});
        state->triangles = triangulate(centred);
        state->trianglesReady = true;
    }
    ShapeFill fill = shapeFillOf(node, alpha, nullptr);
    if (!state->triangles.empty() && (fill.a.a > 0 || fill.b.a > 0)) {
        // The triangles and the fringe go straight into this batch's lists, with no other kind of
        // draw between them, so one useBatch call serves both.
        useBatch(fill.texture ? kTextured : kFlat, fill.texture);
        auto& r = R();
        // The fill at a centred local position, with its own alpha scaled by `fade`.
        auto vertexFor = [&](const Point& local, const Point& pixel, float fade) {
            Vertex v{};
            v.px = pixel.x;
            v.py = pixel.y;
            v.lx = local.x;
            v.ly = local.y;
            float tx = w > 0 ? (local.x + w / 2) / w : 0.5f, ty = h > 0 ? (local.y + h / 2) / h : 0.5f;
            // Fringe points can lie just outside the bounding box, so the gradient position is
            // clamped and they take the end colour. Halfway across, each channel is the mean of
            // the two fill colours.
            float g = std::clamp(gradientAt(fill.direction, tx, ty), 0.0f, 1.0f);
            v.u = tx;
            v.v = ty;
            Colour c{fill.a.r + (fill.b.r - fill.a.r) * g, fill.a.g + (fill.b.g - fill.a.g) * g,
                     fill.a.b + (fill.b.b - fill.a.b) * g, (fill.a.a + (fill.b.a - fill.a.a) * g) * fade};
            v.a = v.b = c;
            v.mode = fill.texture ? kTextured : kFlat;
            return v;
        };
        for (const auto& p : state->triangles) {
            r.indices.push_back(static_cast<std::uint32_t>(r.vertices.size()));
            r.vertices.push_back(vertexFor(p, m.apply(p.x, p.y), 1));
        }
        // A one-pixel fringe fading out around the outline stands in for anti-aliasing.
        std::vector<Point> local, pixel;
        for (const auto& v : vertices) {
            Point l{v.x - cx, v.y - cy}, q = m.apply(l.x, l.y);
            // An edge without length has no usable normal, so a point within a thousandth of a
            // pixel of the one before is left out. The check after the loop does the same for the
            // last point against the first.
            if (!pixel.empty() && std::fabs(q.x - pixel.back().x) < 1e-3f &&
                std::fabs(q.y - pixel.back().y) < 1e-3f)
                continue;
            local.push_back(l);
            pixel.push_back(q);
        }
        if (pixel.size() > 2 && std::fabs(pixel.front().x - pixel.back().x) < 1e-3f &&
            std::fabs(pixel.front().y - pixel.back().y) < 1e-3f) {
            pixel.pop_back();
            local.pop_back();
        }
        std::size_t n = pixel.size();
        if (n >= 3) {
            // Twice the signed area, whose sign tells which way round the outline runs, so that
            // the normals point outwards for either order. Corners (0, 0), (1, 0), (1, 1), (0, 1)
            // give 2, and the first edge gets the normal (0, -1), away from the shape. It is
            // measured in target pixels, so a mirroring transform is accounted for.
            float area = 0;
            for (std::size_t i = 0; i < n; ++i)
                area += pixel[i].x * pixel[(i + 1) % n].y - pixel[(i + 1) % n].x * pixel[i].y;
            float side = area > 0 ? 1.0f : -1.0f;
            auto normal = [&](std::size_t i) {
                const Point &a = pixel[i], &b = pixel[(i + 1) % n];
                float dx = b.x - a.x, dy = b.y - a.y, len = std::max(std::sqrt(dx * dx + dy * dy), 1e-6f);
                return Point{side * dy / len, -side * dx / len};
            };
            Affine toLocal = m.inverse();
            std::vector<Point> outer(n), outerLocal(n);
            for (std::size_t i = 0; i < n; ++i) {
                Point n0 = normal((i + n - 1) % n), n1 = normal(i);
                // Scaling the sum of the two unit normals by 2 / len2 gives a point one pixel away
                // from both edges: at a square corner (-1, 0) and (0, -1) add up to (-1, -1), len2
                // is 2, and the offset is (-1, -1). Where the outline turns straight back the
                // normals cancel, so the second one is used instead of dividing by almost nothing.
                Point miter{n0.x + n1.x, n0.y + n1.y};
                float len2 = miter.x * miter.x + miter.y * miter.y;
                if (len2 < 1e-6f)
                    miter = n1;
                else
                    miter = Point{miter.x * 2 / len2, miter.y * 2 / len2};
                float len = std::sqrt(miter.x * miter.x + miter.y * miter.y);
                if (len > 2) miter = Point{miter.x * 2 / len, miter.y * 2 / len};  // no spikes at sharp tips
                outer[i] = Point{pixel[i].x + miter.x, pixel[i].y + miter.y};
                // Taken back to local units so that the gradient and the picture position carry on
                // smoothly from the inside into the fringe.
                outerLocal[i] = toLocal.apply(outer[i].x, outer[i].y);
            }
            for (std::size_t i = 0; i < n; ++i) {
                std::size_t j = (i + 1) % n;
                // Full alpha on the outline and none on the outer points make the fill fade out
                // across the fringe.
                Vertex q[4] = {vertexFor(local[i], pixel[i], 1), vertexFor(local[j], pixel[j], 1),
                               vertexFor(outerLocal[j], outer[j], 0), vertexFor(outerLocal[i], outer[i], 0)};
                appendQuad(q);
            }
        }
    }
    // The stroke comes after the fill and its fringe so that it lies on top. The modulo closes the
    // outline from the last vertex back to the first.
    if (node.strokeWidth > 0) {
        Colour stroke = withAlpha(node.strokeColour, alpha);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const Point& a = vertices[i];
            const Point& b = vertices[(i + 1) % vertices.size()];
            emitSegment(m, Point{a.x - cx, a.y - cy}, Point{b.x - cx, b.y - cy}, node.strokeWidth, stroke);
        }
    }
}

void drawLine(LineNode& node, const Affine& m, float alpha) {
    const auto& points = node.points();
    if (points.empty() || node.strokeWidth <= 0) return;
    Colour colour = withAlpha(node.strokeColour, alpha);
    // The loop below needs two points; a lone one becomes a dot through emitSegment's zero-length
    // case.
    if (points.size() == 1) {
        emitSegment(m, points[0], points[0], node.strokeWidth, colour);
        return;
    }
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        emitSegment(m, points[i], points[i + 1], node.strokeWidth, colour);
}

void drawSprite(SpriteNode& node, const Affine& m, float alpha) {
    const auto& texture = node.texture();
    if (!texture || node.frameWidth() <= 0 || node.frameHeight() <= 0) return;
    // Frame sizes are in units and the sheet is in texels, hence the density. With a sheet 256
    // texels wide, 32 by 32 frames and density 2, a frame is 64 texels and there are 4 columns.
    // Frame 5 is then in column 1 of row 1, starting at (64, 64), and its u runs from 0.25 to 0.5.
    float fw = static_cast<float>(node.frameWidth()) * texture->density;
    float fh = static_cast<float>(node.frameHeight()) * texture->density;
    // The small addition keeps a quotient such as 3.9999, which is 4 but for rounding, from being
    // cut down to 3.
    int columns = std::max(1, static_cast<int>(static_cast<float>(texture->width) / fw + 1e-3f));
    int frame = std::clamp(node.frame(), 0, std::max(0, node.frameCount() - 1));
    float x0 = static_cast<float>(frame % columns) * fw, y0 = static_cast<float>(frame / columns) * fh;
    UvRect uv{x0 / static_cast<float>(texture->width), y0 / static_cast<float>(texture->height),
              (x0 + fw) / static_cast<float>(texture->width),
              (y0 + fh) / static_cast<float>(texture->height)};
    drawTextured(node, m, alpha, *texture, uv, node.w / 2, node.h / 2, false);
}

// Whether `m` shows a box of half size (hw, hh) over every pixel of the current target, at
// `pixelScale` target pixels a unit and without rotation.
bool coversTarget(const Affine& m, float hw, float hh, float pixelScale) {
    if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f) return false;
    // At any other scale the snapshot's texture would be stretched when shown, so drawing its
    // children straight into the target would not give the same picture.
    if (std::fabs(m.a - pixelScale) > 1e-3f * pixelScale || std::fabs(m.d - pixelScale) > 1e-3f * pixelScale)
        return false;
    const Target& t = R().targets.back();
    Point lo = m.apply(-hw, -hh), hi = m.apply(hw, hh);
    return lo.x <= 0.01f && lo.y <= 0.01f && hi.x >= static_cast<float>(t.width) - 0.01f &&
           hi.y >= static_cast<float>(t.height) - 0.01f;
}

// The size in target pixels of a snapshot's texture.
void snapshotPixels(const SnapshotNode& node, int& pw, int& ph) {
    // Rounded up so that a partly covered pixel is kept. The 0.01 forgives rounding noise: 50.002
    // units at scale 2 are 100.004 pixels and give 100, not 101.
    const float scale = Window::contentScale();
    pw = std::max(1, static_cast<int>(std::ceil(node.w * scale - 0.01f)));
    ph = std::max(1, static_cast<int>(std::ceil(node.h * scale - 0.01f)));
}

// Whether a plain layer's children go straight into the current target: its texture would be
// the target's own pixels over again.
bool drawnThrough(SnapshotNode& node, const Affine& m, float alpha, int pw) {
    // Divides by node.w, so callers turn empty snapshots away first. drawSnapshot and
    // redrawSnapshotsAhead both ask here and need the same answer, or the pass ahead would prepare
    // a texture that is then not shown.
    return R().caching && node.drawsThroughWhenPlain && !effectOf(node) && !node.mask() && alpha >= 1 &&
           node.clearColour.a <= 0 && coversTarget(m, node.w / 2, node.h / 2, static_cast<float>(pw) / node.w);
}

// Draws the snapshot's children into its texture when what they show has changed since it was
// last drawn; false when it has no texture to show.
bool redrawIfStale(SnapshotNode& node, int pw, int ph) {
    auto* state = node.renderState();
    if (!state->target) state->target = std::make_unique<RenderTarget>();
    RenderTarget& target = *state->target;
    bool stale = !target.isValid() || target.width() != pw || target.height() != ph;
    // A time-dependent effect inside changes the contents' signature every frame.
    std::uint64_t contents = signatureOf(*node.group());
    // With caching off the contents are redrawn each time the snapshot is shown, so the picture
    // does not depend on the signatures at all.
    if (!R().caching || stale || node.isInvalid() || !state->drawnValid || state->drawnSignature != contents) {
        // Making a framebuffer binds it: what is batched so far belongs to the target in use.
        flush();
        bool ready = target.ensureSize(pw, ph);
        // Bound back before the result is looked at, so that after a failed allocation the nodes
        // that follow still draw where they should.
        bindTarget(R().targets.back());
        if (!ready) return false;
        // Has to be cleared after the draw: while it is set, drawSnapshot shows nothing for this
        // node.
        state->rendering = true;
        beginTarget(target.framebuffer(), pw, ph, node.clearColour);
        // Local coordinates have their origin in the middle of the snapshot. At 100 by 50 units
        // and 200 by 100 pixels, (-50, -25) goes to (0, 0) and (50, 25) to (200, 100).
        Affine toPixels = Affine::scale(static_cast<float>(pw) / node.w, static_cast<float>(ph) / node.h) *
                          Affine::translate(node.w / 2, node.h / 2);
        drawNode(*node.group(), toPixels, 1);
        // Shown at full opacity, a texture without a see-through pixel covers what is under it
        // and is drawn without blending; the full draw, the reference, blends it.
        const bool opaque = R().caching && R().targets.back().opaqueBase;
        // opaqueBase is read before this call because endTarget removes the stack entry that holds
        // it.
        endTarget();
        target.texture()->opaque = opaque;
        state->rendering = false;
        state->drawnSignature = contents;
        state->drawnValid = true;
        node.markDrawn();
        renderCounters().snapshotsRedrawn++;
    }
    return true;
}

void drawSnapshot(SnapshotNode& node, const Affine& m, float alpha) {
    if (node.w <= 0 || node.h <= 0) return;
    auto* state = node.renderState();
    // Reached again while its own contents are being drawn; showing nothing at this point ends the
    // recursion.
    if (state->rendering) return;
    int pw = 0, ph = 0;
    snapshotPixels(node, pw, ph);
    if (drawnThrough(node, m, alpha, pw)) {
        // The texture is given up while the children are drawn through. Clearing drawnValid makes
        // redrawIfStale draw the contents anew once a texture is needed again, even if their
        // signature is the same as before.
        state->target.reset();
        state->drawnValid = false;
        state->rendering = true;
        drawNode(*node.group(), m, 1);
        state->rendering = false;
        node.markDrawn();
        return;
    }
    if (R().freshSnapshots) {
        // A capture of what the nodes show now: drawn into a target of its own, so the
        // snapshot's texture, which a frame still being drawn may be reading, is not written
        // (that write would wait for the frame). Freed once its draw is queued; GL keeps it
        // until drawn.
        RenderTarget fresh;
        flush();
        const bool ready = fresh.ensureSize(pw, ph);
        bindTarget(R().targets.back());
        if (!ready) return;
        state->rendering = true;
        beginTarget(fresh.framebuffer(), pw, ph, node.clearColour);
        drawNode(*node.group(),
                 Affine::scale(static_cast<float>(pw) / node.w, static_cast<float>(ph) / node.h) *
                     Affine::translate(node.w / 2, node.h / 2),
                 1);
        endTarget();
        state->rendering = false;
        drawTextured(node, m, alpha, *fresh.texture(), UvRect{}, node.w / 2, node.h / 2, false, true);
        // The batch holds only the texture's id, and `fresh` ends with this scope, so the quad has
        // to reach GL before that.
        flush();
        return;
    }
    if (!redrawIfStale(node, pw, ph)) return;
    drawTextured(node, m, alpha, *state->target->texture(), UvRect{}, node.w / 2, node.h / 2, false, true);
}

// Redraws, before the frame's drawing starts, the snapshots it will show from their textures,
// taking the same decisions as drawNode. The screen target is then drawn in one pass; left for
// each such snapshot and taken up again after it, it would cost a software rasteriser a flush
// and a wait for its threads each time.
void redrawSnapshotsAhead(Node& node, const Affine& parent, float parentAlpha) {
    // The exits match those of drawNode, so that branches the frame will not show prepare nothing.
    // Masks are not pushed, because the masks of enclosing nodes affect neither what goes into a
    // snapshot's texture nor the choice made by drawnThrough.
    if (!node.isVisible) return;
    const float alpha = parentAlpha * node.alpha;
    if (alpha <= 0) return;
    const Affine m = parent * Affine::forNode(node);
    switch (kindOf(node)) {
        case NodeKind::Group:
            for (const auto& child : static_cast<Group&>(node).children()) redrawSnapshotsAhead(*child, m, alpha);
            break;
        case NodeKind::Snapshot: {
            auto& snapshot = static_cast<SnapshotNode&>(node);
            if (snapshot.w <= 0 || snapshot.h <= 0 || snapshot.renderState()->rendering) return;
            int pw = 0, ph = 0;
            snapshotPixels(snapshot, pw, ph);
            if (drawnThrough(snapshot, m, alpha, pw)) {
                // The children will go straight into the target, so snapshots among them are
                // looked for in turn. Those inside a snapshot that has a texture are dealt with
                // when that texture is redrawn.
                redrawSnapshotsAhead(*snapshot.group(), m, 1);
                return;
            }
            (void)redrawIfStale(snapshot, pw, ph);
            break;
        }
        default:
            break;
    }
}

bool pushMask(Node& node, const Affine& m) {
    const auto& mask = node.mask();
    if (!mask) return false;
    auto& r = R();
    flush();
    MaskBinding binding;
    const auto& texture = mask->texture();
    float sw = mask->width() * node.maskScaleX, sh = mask->height() * node.maskScaleY;
    // A mask without a texture or a size, or under a transform that cannot be inverted, hides the
    // node instead of showing it whole.
    if (texture && texture->ensureUploaded() && sw != 0 && sh != 0 && m.determinant() != 0) {
        Affine inv = m.inverse();  // target pixels to local
        binding.texture = texture->id;
        // Each row takes a target pixel to local units, subtracts the mask's position, divides by
        // its size and adds a half. For a mask 100 wide at maskX 0, local x = -50 gives 0 and x =
        // 50 gives 1.
        binding.row0[0] = inv.a / sw;
        binding.row0[1] = inv.c / sw;
        binding.row0[2] = (inv.tx - node.maskX) / sw + 0.5f;
        binding.row1[0] = inv.b / sh;
        binding.row1[1] = inv.d / sh;
        binding.row1[2] = (inv.ty - node.maskY) / sh + 0.5f;
    } else {
        binding.texture = r.white;  // rows stay out of range: everything hidden
    }
    auto& masks = r.targets.back().masks;
    masks.push_back(binding);
    if (masks.size() > 2 && !r.warnedMaskDepth) {
        r.warnedMaskDepth = true;
        log("Display: masks nested more than two deep; only the two innermost apply");
    }
    // True whenever an entry was pushed, even one that hides everything, so that drawNode pops
    // exactly as often as it pushes.
    return true;
}

void popMask() {
    flush();
    auto& masks = R().targets.back().masks;
    if (!masks.empty()) masks.pop_back();
}

void drawNode(Node& node, const Affine& parent, float parentAlpha) {
    if (!node.isVisible) return;
    // Alpha multiplies down the tree, so 0.5 inside 0.5 draws at 0.25. Each node is blended on its
    // own, and overlapping children of a faded group show through one another; a snapshot avoids
    // this by drawing its contents at 1 and fading the texture.
    float alpha = parentAlpha * node.alpha;
    if (alpha <= 0) return;
    Affine m = parent * Affine::forNode(node);
    // Pushed before the children are visited and popped after them, so that a group's mask covers
    // its whole branch.
    bool masked = pushMask(node, m);
    NodeKind kind = kindOf(node);
    if (kind != NodeKind::Group) renderCounters().nodesDrawn++;
    switch (kind) {
        case NodeKind::Group:
            for (const auto& child : static_cast<Group&>(node).children()) drawNode(*child, m, alpha);
            break;
        case NodeKind::Rect: {
            auto& rect = static_cast<RectNode&>(node);
            drawBox(node, m, alpha, rect.w / 2, rect.h / 2, rect.cornerRadius);
            break;
        }
        case NodeKind::Circle: {
            auto& circle = static_cast<CircleNode&>(node);
            drawBox(node, m, alpha, circle.radius, circle.radius, circle.radius);
            break;
        }
        case NodeKind::Polygon:
            drawPolygon(static_cast<PolygonNode&>(node), m, alpha);
            break;
        case NodeKind::Line:
            drawLine(static_cast<LineNode&>(node), m, alpha);
            break;
        case NodeKind::Image: {
            auto& image = static_cast<ImageNode&>(node);
            const auto& texture = image.texture();
            if (texture && texture->cropped()) {
                // The stored box only, where it lies in the whole picture's rectangle.
                const float fx = image.w / static_cast<float>(texture->wholeWidth);
                const float fy = image.h / static_cast<float>(texture->wholeHeight);
                // With a whole width of 100 shown 200 units wide, fx is 2. A stored box 20 wide at
                // left 10 is then centred on (10 + 10) * 2 - 100 = -60 with a half width of 20, so
                // it covers -80 to -40, just where it lay in the whole picture.
                const float cx = (static_cast<float>(texture->left) + 0.5f * static_cast<float>(texture->width)) * fx - image.w / 2;
                const float cy = (static_cast<float>(texture->top) + 0.5f * static_cast<float>(texture->height)) * fy - image.h / 2;
                drawTextured(node, m * Affine::translate(cx, cy), alpha, *texture, UvRect{},
                             0.5f * static_cast<float>(texture->width) * fx, 0.5f * static_cast<float>(texture->height) * fy,
                             false);
            } else if (texture) {
                drawTextured(node, m, alpha, *texture, UvRect{}, image.w / 2, image.h / 2, false);
            }
            break;
        }
        case NodeKind::Sprite:
            drawSprite(static_cast<SpriteNode&>(node), m, alpha);
            break;
        case NodeKind::Text: {
            auto& text = static_cast<TextNode&>(node);
            // Called before the texture is fetched from the render state, since it may replace the
            // raster that is drawn next.
            text.ensureRasterised();
            const auto& texture = node.renderState()->text;
            if (texture)
                drawTextured(node, m, alpha, *texture, UvRect{}, text.width() / 2, text.height() / 2, true);
            break;
        }
        case NodeKind::Snapshot:
            drawSnapshot(static_cast<SnapshotNode&>(node), m, alpha);
            break;
        default:
            break;
    }
    if (masked) popMask();
}

GLuint makeWhite() {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    return createGlTexture(1, 1, pixel);
}

}  // namespace

bool rendererInit(bool headless, std::string* error) {
    auto& r = R();
    g_glAlive = true;
    // A new number makes names from an earlier context stale wherever a stored generation is
    // compared, as in RenderTarget and PixelReadback.
    ++g_glGeneration;
    r.headless = headless;
    r.programFailed = false;
    // The common programs are built now so a driver that cannot run them fails at start-up.
    if (!mainProgram(kShape, 0) || !mainProgram(kTextured, 0) || !mainProgram(kFlat, 0)) {
        if (error) *error = "the built-in shader programs do not compile";
        g_glAlive = false;
        return false;
    }
    glCheck(glGenVertexArrays(1, &r.vao));
    // Bound before the buffers and the layout, because the vertex array records the index buffer
    // binding and the attribute pointers set while it is bound.
    glCheck(glBindVertexArray(r.vao));
    glCheck(glGenBuffers(1, &r.vbo));
    glCheck(glGenBuffers(1, &r.ibo));
    glCheck(glBindBuffer(GL_ARRAY_BUFFER, r.vbo));
    glCheck(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo));
    bindVertexLayout();
    r.white = makeWhite();
    glCheck(glGenSamplers(1, &r.nearestSampler));
    glCheck(glSamplerParameteri(r.nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    glCheck(glSamplerParameteri(r.nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    glCheck(glSamplerParameteri(r.nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    glCheck(glSamplerParameteri(r.nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    glCheck(glDisable(GL_DEPTH_TEST));
    glCheck(glDisable(GL_CULL_FACE));
    glCheck(glEnable(GL_BLEND));
    // Everything is premultiplied: textures, targets and shader output.
    glCheck(glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
    r.ready = true;
    return true;
}

void rendererShutdown() {
    auto& r = R();
    if (!r.ready) return;
    r.vertices.clear();
    r.indices.clear();
    r.targets.clear();
    // A scratch target may pass its framebuffer to the spares as it is destroyed, so the spares
    // are dropped after this. The screen target gives its texture away first, and its framebuffer
    // is then deleted outright.
    r.temps.clear();
    r.screen.releaseTexture();
    dropSpareRenderTargets();
    r.screenDrawn = false;
    r.pendingFrames = false;
    if (r.lastFence) glDeleteSync(static_cast<GLsync>(r.lastFence));
    r.lastFence = nullptr;
    if (r.white) glDeleteTextures(1, &r.white);
    if (r.nearestSampler) glDeleteSamplers(1, &r.nearestSampler);
    r.nearestSampler = 0;
    if (r.vbo) glDeleteBuffers(1, &r.vbo);
    if (r.ibo) glDeleteBuffers(1, &r.ibo);
    if (r.vao) glDeleteVertexArrays(1, &r.vao);
    r.white = r.vbo = r.ibo = r.vao = 0;
    for (auto& row : r.main)
        for (auto& p : row) p.reset();
    for (auto& row : r.blur)
        for (auto& p : row) p.reset();
    dropEffectPrograms();
    clearTextureCache();
    r.ready = false;
    // Set last, because the deletions above need the context to count as alive; deleteFramebuffer,
    // for one, does nothing without it.
    g_glAlive = false;
}

bool rendererReady() {
    return R().ready;
}

void setStageClearColour(Colour c) {
    R().clear = c;
}
// Off, renderStage draws each frame in full, and snapshots are redrawn whenever they are shown.
void setRenderCaching(bool on) {
    R().caching = on;
}

bool renderCaching() {
    return R().caching;
}

Colour stageClearColour() {
    return R().clear;
}

const RenderCounters& lastFrameCounters() {
    return R().last;
}

// Null before renderStage has made the target and after shutdown has released it.
RenderTarget* screenTarget() {
    return R().screen.isValid() ? &R().screen : nullptr;
}

void renderStage() {
    auto& r = R();
    if (!r.ready) return;
    int pw = Window::pixelWidth(), ph = Window::pixelHeight();
    // With no pixels to fill or no target to draw into, the frame is left out, and the last
    // frame's counters stay as they were.
    if (pw <= 0 || ph <= 0 || !r.screen.ensureSize(pw, ph)) return;
    const Letterbox& box = windowLetterbox();
    beginSignaturePass();
    std::uint64_t signature = signatureOf(*Stage::root());
    // Things outside the tree that alter the picture are mixed in by bit pattern, so even the
    // smallest change counts. The clear colour's alpha is left out because the screen is cleared
    // with alpha 1 whatever it is.
    for (float v : {static_cast<float>(pw), static_cast<float>(ph), box.offsetX, box.offsetY, box.scale,
                    Window::contentScale(), r.clear.r, r.clear.g, r.clear.b})
        signature = mixSignature(signature, std::bit_cast<std::uint32_t>(v));
    // A new context or framebuffer does not hold the old picture, so either must force a redraw
    // even if the tree is the same.
    signature = mixSignature(signature, glGeneration());
    signature = mixSignature(signature, r.screen.framebuffer());
    if (r.caching && r.screenDrawn && signature == r.screenSignature) {
        // Nothing has changed: the screen target still holds this very picture.
        r.last = renderCounters();
        r.last.drawn = false;
        renderCounters() = RenderCounters{};
#if !PLATFORM_GL_CHECK
        glReportErrors("the frame's GL calls", __FILE__, __LINE__);
#endif
        return;
    }
    const Affine toScreen = Affine::translate(box.offsetX, box.offsetY) * Affine::scale(box.scale, box.scale);
    if (r.caching) {
        // The screen's size for the decisions taken against it; nothing is bound or cleared yet.
        r.targets.push_back(Target{r.screen.framebuffer(), pw, ph, {}, false});
        // redrawIfStale and coversTarget read the top of the target stack, so an entry must be
        // there. Its `drawing` flag is false, which keeps the returns to it after each snapshot
        // out of screenPasses.
        redrawSnapshotsAhead(*Stage::root(), toScreen, 1);
        flush();
        r.targets.pop_back();
    }
    beginTarget(r.screen.framebuffer(), pw, ph, Colour{r.clear.r, r.clear.g, r.clear.b, 1});
    drawNode(*Stage::root(), toScreen, 1);
    endTarget();
    r.screenDrawn = true;
    r.screenSignature = signature;
    r.pendingFrames = true;
    r.last = renderCounters();
    r.last.drawn = true;
    renderCounters() = RenderCounters{};
#if !PLATFORM_GL_CHECK
    glReportErrors("the frame's GL calls", __FILE__, __LINE__);
#endif
}

// Offscreen nothing waits for the driver, so its queue of frames would grow without bound: a
// frame waits for the one before it to be finished, keeping one frame in flight.
void finishHeadlessFrame() {
    auto& r = R();
    if (!r.pendingFrames) return;
    r.pendingFrames = false;
    // This frame's fence is made before the wait for the previous one: frame 3 waits for frame 2
    // and leaves its own fence for frame 4 to wait on.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (r.lastFence) {
        auto previous = static_cast<GLsync>(r.lastFence);
        // A wait gives up after a second and is then repeated. An error is not a timeout, so it
        // ends the loop instead of hanging the frame.
        while (glClientWaitSync(previous, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(previous);
    }
    r.lastFence = fence;
}

void presentFrame() {
    auto& r = R();
    // Shows whatever the screen target holds, so it serves equally after a frame that renderStage
    // skipped. Headless, there is no window to swap and only the queue of frames is held back.
    if (!r.ready || !r.screen.isValid()) return;
    if (r.headless) {
        finishHeadlessFrame();
        return;
    }
    SDL_Window* window = sdlWindow();
    if (!window) return;
    int w = r.screen.width(), h = r.screen.height();
    glCheck(glBindFramebuffer(GL_READ_FRAMEBUFFER, r.screen.framebuffer()));
    glCheck(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    glCheck(glViewport(0, 0, w, h));
    // The screen target keeps its top row first; the window wants it last.
    glCheck(glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    glCheck(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    SDL_GL_SwapWindow(window);
}

bool renderNodeInto(RenderTarget& target, Node& node, const Affine& toPixels, float alpha, Colour clear,
                    bool freshSnapshots) {
    if (!R().ready || !target.isValid()) return false;
    glSetActivity("capturing a node");
    // Starts a new signature pass so that signatures worked out for an earlier frame are not taken
    // for the nodes' present looks.
    beginSignaturePass();
    // A capture queues GL work as well, so the next headless frame has to fence it.
    R().pendingFrames = true;
    R().freshSnapshots = freshSnapshots;
    beginTarget(target.framebuffer(), target.width(), target.height(), clear);
    drawNode(node, toPixels, alpha);
    endTarget();
    // Left set, the flag would make ordinary frames draw their snapshots into throwaway targets.
    R().freshSnapshots = false;
    glSetActivity("rendering");
    return true;
}

bool readPixels(RenderTarget& target, std::vector<unsigned char>& out) {
    if (!R().ready || !target.isValid()) return false;
    out.resize(static_cast<std::size_t>(target.width()) * target.height() * 4);
    glCheck(glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer()));
    glCheck(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    // Reading into plain memory makes the driver finish the drawing first, so this call blocks;
    // startReadback exists to avoid that wait. Rows arrive top row first, as the target stores
    // them.
    glCheck(glReadPixels(0, 0, target.width(), target.height(), GL_RGBA, GL_UNSIGNED_BYTE, out.data()));
    glCheck(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    return true;
}

namespace {
// When false, startReadback refuses, and its caller has to get the pixels another way, such as
// readPixels.
bool g_readbackBuffers = true;
}  // namespace

void setReadbackBuffers(bool on) {
    g_readbackBuffers = on;
}

bool readbackBuffers() {
    return g_readbackBuffers;
}

namespace {

// Fence and buffer names belong to the context that made them, so once the generation differs they
// must not be passed to GL any more.
bool readbackLive(const PixelReadback& readback) {
    return R().ready && readback.generation == glGeneration();
}

GLsync fenceNow() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Without the flush a driver waiting for more work might never reach the fence.
    glFlush();
    return fence;
}

// Whether the fence has passed; with `wait`, waits until it has. A failed wait counts as passed:
// what follows then fails or waits in the driver, never forever here.
bool fencePassed(void* fence, bool wait) {
    if (!fence) return true;
    for (;;) {
        // The flags are 0 because fenceNow has flushed already. Without `wait` the timeout is 0,
        // which turns the call into a mere query.
        const GLenum state = glClientWaitSync(static_cast<GLsync>(fence), 0, wait ? 1000000000 : 0);
        if (state != GL_TIMEOUT_EXPIRED) return true;
        if (!wait) return false;
    }
}

void clearFence(PixelReadback& readback) {
    if (readback.fence) glDeleteSync(static_cast<GLsync>(readback.fence));
    readback.fence = nullptr;
}

}  // namespace

bool startReadback(const std::shared_ptr<RenderTarget>& target, PixelReadback& readback) {
    readback = PixelReadback{};
    if (!g_readbackBuffers || !R().ready || !target || !target->isValid()) return false;
    // The fence comes after the drawing queued so far, so once it passes the target's pixels are
    // complete. The shared pointer keeps the target alive until they are copied; anything drawn
    // into it meanwhile would be copied too.
    GLsync fence = fenceNow();
    if (!fence) return false;
    readback.target = target;
    readback.fence = fence;
    readback.width = target->width();
    readback.height = target->height();
    readback.generation = glGeneration();
    return true;
}

ReadbackState advanceReadback(PixelReadback& readback, bool wait, std::vector<unsigned char>& out) {
    if (!readbackLive(readback)) {
        readback = PixelReadback{};  // the context went away with everything in it
        return ReadbackState::Failed;
    }
    const auto bytes = static_cast<std::size_t>(readback.width) * readback.height * 4;
    // A target still held marks the first step, in which nothing has been copied yet. Polled
    // without `wait`, a readback reports Waiting until the drawing's fence passes, Waiting again
    // when the copy is queued, and Done once the copy's own fence has passed. With `wait`, one
    // call goes through both steps.
    if (readback.target) {
        // The drawing is done: the copy into the buffer now costs the driver no wait.
        if (!fencePassed(readback.fence, wait)) return ReadbackState::Waiting;
        clearFence(readback);
        // Moving the pointer out records that the first step is over, so the next call goes
        // straight to the copy's fence.
        const auto target = std::move(readback.target);
        if (!target->isValid()) {
            dropReadback(readback);
            return ReadbackState::Failed;
        }
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        if (!buffer) {
            dropReadback(readback);
            return ReadbackState::Failed;
        }
        readback.buffer = buffer;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // With a pack buffer bound the last argument is an offset into that buffer, so null means
        // its start, and the pixels are not written to the program's own memory here.
        glReadPixels(0, 0, readback.width, readback.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        readback.fence = fenceNow();
        if (!wait) return ReadbackState::Waiting;
    }
    if (!fencePassed(readback.fence, wait)) return ReadbackState::Waiting;
    bool ok = false;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readback.buffer);
    const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (mapped) {
        out.resize(bytes);
        std::memcpy(out.data(), mapped, bytes);
        // Unmapping returns false when the buffer's contents were lost while it was mapped. The
        // result is then Failed although `out` has been filled, so callers must go by the result.
        ok = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    dropReadback(readback);
    return ok ? ReadbackState::Done : ReadbackState::Failed;
}

// Fence and buffer are deleted only while their context is alive. The readback is emptied in
// either case, so that stale names are not used again.
void dropReadback(PixelReadback& readback) {
    if (readbackLive(readback)) {
        clearFence(readback);
        if (readback.buffer) glDeleteBuffers(1, &readback.buffer);
    }
    readback = PixelReadback{};
}

}  // namespace platform::detail
