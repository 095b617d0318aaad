/*
 * Builds single scenes from fixture files and checks what comes out of them: the kind, place and
 * look of nodes, hit testing, visibility, fades, blur and destruction. build() loads one scene
 * into a group centred on the stage, and the tests then reach its elements by id through
 * getObject(), nodeOf() and hitAt(). The fixture holds one scene at a time, so a second build()
 * ends the life of the first and of references into it. HitTest runs its tests twice, with scenes
 * as snapshot groups and as plain groups. The expected numbers belong to the fixture scenes, so
 * both have to change together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Window.h"
#include "platform/display/Capture.h"
#include "platform/display/Image.h"
#include "platform/display/Shapes.h"
#include "platform/display/Snapshot.h"
#include "platform/display/Text.h"
#include "support/Headless.h"
#include "vantor/game/content/Scene.h"
#include "vantor/scenes/SceneWorld.h"
#include "vantor/shaders/Filters.h"

using vantor::Json;
using vantor::Scene;

namespace {

// Scenes built on their own, in a group on the stage, without a scene manager.
class SceneContentTest : public scenetest::SceneWorld {
protected:
    // The layer sits at the centre of the content area, so a scene's own 0, 0 is the middle of the
    // screen and the coordinates in these tests run negative to the left and upwards.
    void SetUp() override {
        SceneWorld::SetUp();
        layer = platform::Group::create();
        layer->x = platform::Window::contentCentreX();
        layer->y = platform::Window::contentCentreY();
        platform::Stage::root()->insert(layer);
    }
    // Set-up in reverse: the scene goes first, while the layer that holds its nodes is still on
    // the stage, and the world underneath goes last.
    void TearDown() override {
        scene.reset();
        layer->removeSelf();
        SceneWorld::TearDown();
    }
    // The new scene is constructed before the assignment frees the old one, and it is loaded after
    // that. A reference from an earlier build() must not be used again.
    Scene& build(const std::string& name) {
        scene = std::make_unique<Scene>(name, layer);
        scene->load();
        return *scene;
    }
    // Keeps two outcomes apart: no hotspot under the point gives an empty optional, a hotspot that
    // has no id gives "<no id>".
    [[nodiscard]] std::optional<std::string> hitAt(float x, float y) const {
        auto* h = scene->getHotspotAt(x, y);
        if (!h) return std::nullopt;
        return h->getID().value_or("<no id>");
    }

    std::shared_ptr<platform::Group> layer;
    std::unique_ptr<Scene> scene;
};

template <class T>
T* nodeOf(const Scene& s, const std::string& id) {
    // Null can mean three things: no element with this id, an element without a node, or a node of
    // another type. The raw pointer shares no ownership, so it is good only as long as the scene
    // keeps the node.
    auto* object = s.getObject(id);
    return object ? dynamic_cast<T*>(object->getVisual().get()) : nullptr;
}

TEST_F(SceneContentTest, KindOfNodeFollowsTheFirstRuleThatApplies) {
    // Entries in this fixture carry the marks of several kinds at once. Taken together the checks
    // fix the order isSnapshot, isGroup, path, width with height, radius, vertices, text; moving a
    // rule in the loader changes which node such an entry gets.
    auto& s = build("fixture/kinds");
    auto* snap = nodeOf<platform::SnapshotNode>(s, "snap");
    ASSERT_NE(snap, nullptr) << "isSnapshot wins over isGroup and path";
    EXPECT_FLOAT_EQ(snap->width(), 60);
    EXPECT_FLOAT_EQ(snap->height(), 40);
    EXPECT_NE(nodeOf<platform::Group>(s, "group"), nullptr) << "isGroup wins over path";

    auto* sized = nodeOf<platform::ImageNode>(s, "sized");
    ASSERT_NE(sized, nullptr);
    EXPECT_FLOAT_EQ(sized->width(), 10);
    EXPECT_FLOAT_EQ(sized->height(), 20);

    auto* measured = nodeOf<platform::ImageNode>(s, "measured");
    ASSERT_NE(measured, nullptr) << "a path with a measurable image wins over radius";
    EXPECT_FLOAT_EQ(measured->width(), 30);
    // Loading writes to params: the size read from the picture, 30 by 12, and a path that starts
    // with the scene's folder. Code that reads params after load() sees these values.
    EXPECT_EQ(s.getObject("measured")->params["width"], Json(30)) << "the measured size is kept in the entry";
    EXPECT_EQ(s.getObject("measured")->params["height"], Json(12));
    EXPECT_EQ(s.getObject("measured")->params["path"], Json("game/scenes/fixture/kinds/wide.bmp"));

    auto* rect = nodeOf<platform::RectNode>(s, "rect");
    ASSERT_NE(rect, nullptr) << "width and height win over radius and text";
    EXPECT_FLOAT_EQ(rect->width(), 30);
    auto* circle = nodeOf<platform::CircleNode>(s, "circle");
    ASSERT_NE(circle, nullptr) << "radius wins over vertices";
    EXPECT_FLOAT_EQ(circle->radius, 7);
    auto* polygon = nodeOf<platform::PolygonNode>(s, "polygon");
    ASSERT_NE(polygon, nullptr) << "vertices win over text";
    EXPECT_FLOAT_EQ(polygon->width(), 30);
    EXPECT_FLOAT_EQ(polygon->height(), 10);
    auto* text = nodeOf<platform::TextNode>(s, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Marked text") << "caption marks never reach the screen";

    // No rule, an image that cannot load, too few vertices: no node, never visible, never hit.
    for (const char* id : {"none", "missingImage", "badVertices"}) {
        SCOPED_TRACE(id);
        auto* object = s.getObject(id);
        ASSERT_NE(object, nullptr) << "the element exists without a node";
        EXPECT_EQ(object->getVisual(), nullptr);
        EXPECT_FALSE(object->isVisible().has_value());
        EXPECT_FALSE(object->isPositionInBounds(0, 0));
        // Nothing is expected of these two calls except that they return: elements without a node
        // must accept them like the others.
        object->show();
        object->setAlpha(1);
    }
    // The entry that is not an object is skipped; everything after it still exists.
    EXPECT_NE(s.getObject("badColour"), nullptr);
    // An exact count of the fixture's hotspots, so adding one to fixture/kinds means raising it.
    EXPECT_EQ(s.hotspots().size(), 4u);
}

// A snapshot element's "filter" names a filter by the platform's name or by the game's own
// filter name, alone or with parameter values; anything that names no filter leaves none.
TEST_F(SceneContentTest, SnapshotsTakeTheFilterTheirEntryNames) {
    // The game's own filters are defined before build(), so that their names can be found while
    // the entries are loaded.
    for (const auto* filter : {&vantor::Filters::photo(), &vantor::Filters::crt(), &vantor::Filters::tv()})
        ASSERT_TRUE(vantor::Filters::define(*filter));
    auto& s = build("fixture/filters");
    struct Case {
        const char* id;
        std::string effect;
    };
    // The last three rows expect an empty effect on a node that does exist: a filter that cannot
    // be applied costs the filter, not the element.
    for (const Case& c : {Case{"crtByName", vantor::Filters::kCrt}, Case{"tvWithParams", vantor::Filters::kTv},
                          Case{"photoByPlatformName", vantor::Filters::kPhoto}, Case{"builtIn", "filter.grayscale"},
                          Case{"unknown", ""}, Case{"nameless", ""}, Case{"notASnapshot", ""}}) {
        SCOPED_TRACE(c.id);
        auto* object = s.getObject(c.id);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->getVisual(), nullptr);
        EXPECT_EQ(object->getVisual()->effect(), c.effect);
    }
    // Numbers set the parameters they name, held to their ranges; the rest keep their defaults.
    const auto& tv = *s.getObject("tvWithParams")->getVisual();
    EXPECT_FLOAT_EQ(tv.effectParam("warp"), -1.5f);
    EXPECT_FLOAT_EQ(tv.effectParam("misalignment"), 1);
    EXPECT_FLOAT_EQ(tv.effectParam("scanlines"), 4000);
    // Both filters have a "warp", -1.5 on the one node and 0.2 on the other: a parameter is read
    // from the filter of that node, not from a value shared by name.
    const auto& crt = *s.getObject("crtByName")->getVisual();
    EXPECT_FLOAT_EQ(crt.effectParam("warp"), 0.2f);
    EXPECT_FLOAT_EQ(crt.effectParam("intensity"), 1);
}

TEST_F(SceneContentTest, BackgroundComesFirstAtTheOriginWithoutId) {
    auto& s = build("fixture/kinds");
    // The background takes index 0 of scenery(), so elements from the scene's file start at index
    // 1. Tests that pick scenery by index count on this.
    ASSERT_FALSE(s.scenery().empty());
    const auto& background = s.scenery().front();
    EXPECT_FALSE(background->getID().has_value());
    EXPECT_EQ(background->params["path"], Json("game/scenes/fixture/kinds/back.bmp"));
    auto* image = dynamic_cast<platform::ImageNode*>(background->getVisual().get());
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->width(), 48);
    EXPECT_FLOAT_EQ(image->x, 0);
    EXPECT_EQ(s.contentGroup()->children().front(), background->getVisual()) << "drawn below everything";
}

TEST_F(SceneContentTest, ParentsPlaceChildrenInsideEarlierElements) {
    auto& s = build("fixture/kinds");
    // The nodes are copied as shared pointers, then compared by address with the parents of their
    // children. Equality shows that a child hangs in that very node and not in one that looks the
    // same.
    auto group = s.getObject("group")->getVisual();
    auto snapshot = std::dynamic_pointer_cast<platform::SnapshotNode>(s.getObject("snap")->getVisual());
    ASSERT_TRUE(group && snapshot);
    EXPECT_EQ(s.getObject("inGroup")->getVisual()->parent(), group.get());
    // A snapshot keeps its children in an inner group, so that group is the parent to look for,
    // not the snapshot node itself.
    EXPECT_EQ(s.getObject("inSnap")->getVisual()->parent(), snapshot->group().get())
        << "into the inner group";
    EXPECT_EQ(s.getObject("inGroupHotspot")->getVisual()->parent(), group.get());
    // An unknown id, or an element that cannot hold children, leaves the scene's own group.
    EXPECT_EQ(s.getObject("orphan")->getVisual()->parent(), s.contentGroup().get());
    EXPECT_EQ(s.getObject("notAParent")->getVisual()->parent(), s.contentGroup().get());

    // Hit boxes are in scene coordinates through groups and snapshots alike.
    auto inSnap = s.getObject("inSnap")->hitBox();
    ASSERT_TRUE(inSnap);
    // The middle of the box is compared, (xMin + xMax) / 2, which shows where the parents' offsets
    // put the child without depending on the child's size.
    EXPECT_FLOAT_EQ((inSnap->xMin + inSnap->xMax) / 2, -90);
    EXPECT_FLOAT_EQ((inSnap->yMin + inSnap->yMax) / 2, -45);
    EXPECT_EQ(hitAt(80, 60), "inGroupHotspot");
}

TEST_F(SceneContentTest, EveryNodeGetsPositionOpacityRotationAndColours) {
    auto& s = build("fixture/kinds");
    auto styled = s.getObject("styled")->getVisual();
    EXPECT_FLOAT_EQ(styled->x, 12);
    EXPECT_FLOAT_EQ(styled->y, -7);
    EXPECT_FLOAT_EQ(styled->alpha, 0.25f);
    EXPECT_FLOAT_EQ(styled->rotation, 30);
    EXPECT_FLOAT_EQ(styled->fill.colour.r, 1);
    EXPECT_FLOAT_EQ(styled->fill.colour.g, 0);
    EXPECT_FLOAT_EQ(styled->fill.colour.a, 1) << "a missing alpha is 1";
    EXPECT_FLOAT_EQ(styled->strokeColour.b, 1);
    EXPECT_FLOAT_EQ(styled->strokeColour.a, 0.5f);
    EXPECT_FLOAT_EQ(styled->strokeWidth, 2);

    // A freshly made rectangle supplies the platform's default colours, so the check holds
    // whatever those defaults are.
    auto plainRect = platform::RectNode::create(1, 1);
    auto badColour = s.getObject("badColour")->getVisual();
    EXPECT_FLOAT_EQ(badColour->fill.colour.g, plainRect->fill.colour.g) << "a malformed colour is ignored";
    EXPECT_FLOAT_EQ(badColour->strokeColour.r, plainRect->strokeColour.r);

    // A hotspot without a picture is an invisible area, outlined only in the simulator's "z" view;
    // its own "fillColour" still applies.
    auto plain = s.getObject("plain")->getVisual();
    EXPECT_FLOAT_EQ(plain->fill.colour.a, 0);
    EXPECT_FLOAT_EQ(plain->strokeWidth, 0) << "strokeWidth of an area is replaced";
    // The outline's colour is in place from the start and its width of 0 hides it. Showing the
    // outline is then a matter of the width alone, which is what the "z" key tests look at.
    EXPECT_FLOAT_EQ(plain->strokeColour.g, 1);
    auto tinted = s.getObject("tinted")->getVisual();
    EXPECT_FLOAT_EQ(tinted->fill.colour.b, 1);
    EXPECT_FLOAT_EQ(tinted->fill.colour.a, 0.5f);
}

TEST_F(SceneContentTest, MissingOrInvalidFileGivesTheBackgroundOnly) {
    auto& invalid = build("fixture/invalid");
    // One piece of scenery remains because the background does not depend on the file being
    // readable.
    EXPECT_EQ(invalid.scenery().size(), 1u);
    EXPECT_TRUE(invalid.hotspots().empty());
    ASSERT_NE(invalid.scenery().front()->getVisual(), nullptr) << "the default background is the folder's";

    // No folder at all: no "back.jpg" either, so the scene is empty but alive.
    auto& missing = build("fixture/nowhere");
    // The background element is there even without a picture. scenery().front() can be relied on
    // here, but its node has to be checked for null.
    EXPECT_EQ(missing.scenery().size(), 1u);
    EXPECT_EQ(missing.scenery().front()->getVisual(), nullptr);
    EXPECT_EQ(missing.contentGroup()->numChildren(), 0u);
    EXPECT_EQ(missing.getHotspotAt(0, 0), nullptr);
    // Updating has to work without any node, and the frame is still counted.
    missing.update(1);
    EXPECT_EQ(missing.getFrames(), 1u);
}

// The same hit table holds whether scenes are snapshot groups or plain groups.
class HitTest : public SceneContentTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SceneContentTest::SetUp();
        // The switch is set before build() is called, because it decides which kind of group a
        // scene is built in.
        vantor::Vantor::disableSnapshots = GetParam();
    }
};

TEST_P(HitTest, LastVisibleHotspotWhoseBoxHoldsThePoint) {
    auto& s = build("fixture/hits");
    // The parameter means "snapshots disabled". With true the cast has to fail and give null, with
    // false it has to succeed, so comparing the null test with the parameter covers both runs.
    ASSERT_EQ(dynamic_cast<platform::SnapshotNode*>(s.getVisual().get()) == nullptr, GetParam());
    struct Case {
        float x, y;
        std::optional<std::string> hit;
        const char* why;
    };
    // Several rows work as pairs around an edge: x = -50 is still inside "under" and -50.5 is not;
    // 159 is inside the circle's box and 161 is not. Moving or resizing a fixture element by a
    // single unit can therefore turn a row around.
    const std::vector<Case> cases = {
        {20, 0, "over", "of two overlapping hotspots the later one is on top"},
        {-40, 0, "under", "outside the upper one the lower one is hit"},
        {-50, -50, "under", "edges are inside"},
        {-50.5f, 0, std::nullopt, "just outside the box"},
        {159, 9, "circle", "a circle is hit over its whole box, corners included"},
        {161, 0, std::nullopt, "beyond the circle's box"},
        {-150, 0, std::nullopt, "the picture without the bounds is not hit"},
        {-110, 0, "pictured", "the bounds without the picture are hit"},
        {-165, 85, "roundArea", "a circular hit area counts by its box"},
        {0, 135, "rotated", "a rotated node is hit over its rotated box"},
        {15, 120, std::nullopt, "the unrotated box does not count"},
        {158, 108, "shape", "a polygon is hit over its box, outside the outline too"},
        {100, -120, "emptyBounds", "bounds without a shape fall back to the node"},
        {150, -120, std::nullopt, "... so there is no separate area"},
        {-100, -120, std::nullopt, "an element without a node is never hit"},
    };
    // An expectation rather than an assertion, so one wrong row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(hitAt(c.x, c.y), c.hit) << c.why << " at " << c.x << ", " << c.y;

    // Hidden hotspots are skipped; transparent ones are still there.
    s.hideObjects("over");
    // The point 20, 0 lies in both boxes, so hiding "over" uncovers "under" and showing it again
    // brings "over" back.
    EXPECT_EQ(hitAt(20, 0), "under");
    s.getObject("under")->setAlpha(0);
    EXPECT_EQ(hitAt(20, 0), "under");
    s.hideHotspots("pictured");
    EXPECT_EQ(hitAt(-110, 0), std::nullopt);
    EXPECT_FALSE(s.getObject("pictured")->getBounds()->isVisible) << "the hit area hides with its hotspot";
    s.showObjects("over");
    EXPECT_EQ(hitAt(20, 0), "over");
}

TEST_P(HitTest, ScenesDrawWhatTheirFilesSay) {
    build("fixture/hits");
    // The scene has to be drawn before the screen is read.
    testsupport::runFrames(2);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::Capture::screenPixels(rgba, w, h));
    // Turns a point in scene coordinates into a pixel: add the content centre, take off the
    // visible origin, multiply by the scale. With the centre at 240, 160, an origin of 0 and a
    // scale of 2, the point -150, 0 becomes pixel 180, 320. There is no range check, so points
    // must lie on the screen.
    auto at = [&](float cx, float cy) {
        const float s = platform::Window::contentScale();
        const int px = static_cast<int>(
            (cx + platform::Window::contentCentreX() - platform::Window::visibleOriginX()) * s);
        const int py = static_cast<int>(
            (cy + platform::Window::contentCentreY() - platform::Window::visibleOriginY()) * s);
        // Four bytes to a pixel, rows of w pixels from the start of the buffer. The cast comes
        // before the multiplication, so the index is worked out as size_t and not as int.
        const auto* p = &rgba[(static_cast<std::size_t>(py) * w + px) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The red picture of "pictured" sits at -150, 0; the background's dark grey at the centre.
    auto picture = at(-150, 0);
    EXPECT_GT(picture[0], 150);
    EXPECT_LT(picture[1], 80);
    auto background = at(-20, -10);
    EXPECT_LT(background[0], 40);
    // Blue above 10 tells the dark background from a plain black screen on which nothing was
    // drawn.
    EXPECT_GT(background[2], 10);
}

// The parameter is "disabled", so false is the run with snapshots and true the one with plain
// groups. The lambda's text becomes the end of the test's name, where it has to be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(SnapshotsOnAndOff, HitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PlainGroups" : "Snapshots"; });

TEST_F(SceneContentTest, VisibilityByIdReachesEveryElementWithIt) {
    auto& s = build("fixture/puzzles");
    auto objects = s.getObjects("doorShut");
    // One id on two elements, one in hotspots() and one in scenery(). getObject() gives the first
    // match, so reaching both takes getObjects() or the calls that work by id.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(s.getObject("doorShut"), s.hotspots().front().get()) << "hotspots are searched first";
    EXPECT_EQ(s.getObject("noSuchId"), nullptr);

    s.hideObjects("doorShut");
    // isVisible() is an optional, and comparing it with false holds only if it has a value. An
    // element without a node would fail here instead of passing as hidden.
    for (auto* o : objects) EXPECT_EQ(o->isVisible(), false);
    s.showScenery("doorShut");
    EXPECT_EQ(s.scenery()[2]->isVisible(), true);
    EXPECT_EQ(s.hotspots()[0]->isVisible(), false);
    s.showHotspots("doorShut");
    EXPECT_EQ(s.hotspots()[0]->isVisible(), true);
    s.hideScenery("doorShut");
    EXPECT_EQ(s.scenery()[2]->isVisible(), false);
    EXPECT_EQ(s.hotspots()[0]->isVisible(), true);
    s.hideObjects("noSuchId");  // nothing happens
}

TEST_F(SceneContentTest, NamesFallBackFromRunTimeToEntryToId) {
    auto& s = build("fixture/kinds");
    auto* h = s.getObject("plain");
    EXPECT_EQ(h->getName(), "plain");
    // The entry is changed after loading and the new name shows at once, so getName() reads params
    // when it is called. A name from setName() comes before it, and the id is the last resort.
    h->params["name"] = "Plain area";
    EXPECT_EQ(h->getName(), "Plain area");
    h->setName("Renamed");
    EXPECT_EQ(h->getName(), "Renamed");
    // Caption marks are taken out of text set during play too, as they are on loading.
    s.getObject("text")->setText("|New| words");
    EXPECT_EQ(nodeOf<platform::TextNode>(s, "text")->text(), "New words");
}

TEST_F(SceneContentTest, AFadeCancelsTheRunningOneWithoutItsCompletion) {
    auto& s = build("fixture/hits");
    int fadedOut = 0, fadedIn = 0;
    s.fadeOut(250, [&] { ++fadedOut; });
    testsupport::runFrames(5);
    EXPECT_LT(s.getVisual()->alpha, 1.0f);
    s.fadeIn(250, [&] { ++fadedIn; });
    EXPECT_FLOAT_EQ(s.getVisual()->alpha, Scene::kFadedAlpha) << "a fade-in starts from nearly transparent";
    // 250 ms are 15 frames at 60 per second. Twenty frames finish the fade-in and would also have
    // finished the earlier fade-out, so fadedOut staying 0 shows that it was cancelled and not
    // merely late.
    testsupport::runFrames(20);
    EXPECT_EQ(fadedOut, 0);
    EXPECT_EQ(fadedIn, 1);
    EXPECT_FLOAT_EQ(s.getVisual()->alpha, 1);

    // A fade to black runs beside the fades and replaces only an earlier fade to black.
    int black = 0;
    // Adding 10 and 1 tells the outcomes apart in one number: 1 means that only the second
    // completion ran, 10 only the first, 11 both, 0 none.
    s.fadeToBlack([&] { black += 10; });
    s.fadeToBlack([&] { black += 1; });
    testsupport::runFrames(35);
    EXPECT_EQ(black, 1);
    EXPECT_NEAR(s.getVisual()->alpha, Scene::kFadedAlpha, 1e-6);

    // Destroying a scene drops its fade, completion and all.
    s.fadeIn(250, [&] { ++fadedIn; });
    s.destroy();
    // Longer than the fade, so a completion that had survived destroy() would have raised fadedIn
    // to 2 by now.
    testsupport::runFrames(20);
    EXPECT_EQ(fadedIn, 1);
}

TEST_F(SceneContentTest, BlurPutsAGaussianOnTheSnapshotAndUnblurTakesItOff) {
    auto& s = build("fixture/hits");
    // Taking off a blur that is not there must leave the scene as it was, so callers need not ask
    // isBlurred() first.
    s.unblur();  // not blurred: nothing to take off
    EXPECT_FALSE(s.isBlurred());
    s.blur();
    EXPECT_TRUE(s.isBlurred());
    EXPECT_EQ(s.getVisual()->effect(), "filter.blurGaussian");
    EXPECT_FLOAT_EQ(s.getVisual()->effectParam("horizontal.blurSize"), 10);
    EXPECT_FLOAT_EQ(s.getVisual()->effectParam("vertical.sigma"), 70);
    s.unblur();
    EXPECT_FALSE(s.isBlurred());
    EXPECT_TRUE(s.getVisual()->effect().empty());
}

TEST_F(SceneContentTest, DestroyRemovesEveryNodeAndLeavesAnInertScene) {
    auto& s = build("fixture/hits");
    // These shared pointers keep the nodes alive beyond destroy(), so their parents can still be
    // read afterwards.
    auto visual = s.getVisual();
    auto bounds = s.getObject("pictured")->getBounds();
    ASSERT_EQ(visual->parent(), layer.get());
    ASSERT_NE(bounds->parent(), nullptr);
    // destroy() takes the nodes away while the Scene object stays with the fixture. Calls on it
    // remain valid: lookups find nothing, update() counts no frame, and a second destroy() does
    // nothing more.
    s.destroy();
    EXPECT_EQ(visual->parent(), nullptr);
    EXPECT_EQ(bounds->parent(), nullptr) << "hit areas go with their scene";
    EXPECT_EQ(layer->numChildren(), 0u);
    EXPECT_EQ(s.getHotspotAt(20, 0), nullptr);
    EXPECT_EQ(s.getObject("over"), nullptr);
    s.update(1);
    s.destroy();
    EXPECT_EQ(s.getFrames(), 0u);
}

}  // namespace
