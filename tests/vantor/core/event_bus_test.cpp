/*
 * Pins down the order and the timing rules of the static EventBus, above all when listeners add,
 * remove or dispatch while an event is being delivered. Most tests register listeners that append
 * a tag to the fixture's log, dispatch an event and compare the whole log, which proves both who
 * was called and in what order. The bus is shared by the whole process, so the fixture clears it
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vantor/core/EventBus.h"

using vantor::Event;
using vantor::EventBus;

namespace {

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { EventBus::clear(); }
    void TearDown() override { EventBus::clear(); }

    // Registers a listener that logs `tag` and returns `result`.
    void listen(const std::string& name, const void* owner, const std::string& tag, bool result = false) {
        // The listener captures the fixture itself, so it must be off the bus before the fixture
        // is destroyed; the clear in TearDown sees to that.
        EventBus::addListener(name, owner, [this, tag, result](Event&) {
            log.push_back(tag);
            return result;
        });
    }

    std::vector<std::string> log;
    // Only the addresses count: each stands for a different owner, and the values are not read.
    int a = 0, b = 0, c = 0;
};

TEST_F(EventBusTest, DeliversInRegistrationOrderAndReportsWhetherAnyListenerHandledIt) {
    listen("scene", &a, "a");
    listen("scene", &b, "b", true);
    listen("scene", &c, "c");
    listen("other", &a, "other");

    EXPECT_TRUE(EventBus::dispatch(Event("scene", "changed")));
    // A listener returning true does not stop the others.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));

    log.clear();
    EventBus::removeListener("scene", &b);
    // "b" was the one listener that returned true, so with it gone the same event counts as
    // unhandled. A name nobody listens to gives false too.
    EXPECT_FALSE(EventBus::dispatch(Event("scene", "changed")));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(EventBus::dispatch(Event("nobody", "")));
}

TEST_F(EventBusTest, NestedDispatchCompletesBeforeTheNextOuterListener) {
    EventBus::addListener("flag", &a, [this](Event&) {
        log.push_back("puzzles: start");
        // This call returns only after the puzzle listener has run, which puts its entry between
        // start and end. A bus that queued nested events would log it after "puzzles: end".
        EventBus::dispatch(Event("puzzle", "solved"));
        log.push_back("puzzles: end");
        return false;
    });
    listen("flag", &b, "save: flag");
    listen("puzzle", &c, "scene: puzzle");

    EventBus::dispatch(Event("flag", "set"));
    EXPECT_EQ(log,
              (std::vector<std::string>{"puzzles: start", "scene: puzzle", "puzzles: end", "save: flag"}));
}

TEST_F(EventBusTest, NestedDispatchReturnValueIsItsOwn) {
    listen("inner", &c, "inner", true);
    bool innerResult = false;
    EventBus::addListener("outer", &a, [&](Event&) {
        innerResult = EventBus::dispatch(Event("inner", ""));
        return false;
    });
    // The inner true stays with the inner dispatch: the outer listener returned false, so the
    // outer result is false.
    EXPECT_FALSE(EventBus::dispatch(Event("outer", "")));
    EXPECT_TRUE(innerResult);
}

TEST_F(EventBusTest, ListenerAddedDuringDispatchWaitsForTheNextEvent) {
    EventBus::addListener("scene", &a, [this](Event&) {
        log.push_back("a");
        // Runs again in the second dispatch, where the owner is already registered for this name.
        // The repeat is ignored, so "b" is logged once there.
        listen("scene", &b, "b");
        return false;
    });
    EventBus::dispatch(Event("scene", "changed"));
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));

    log.clear();
    EventBus::dispatch(Event("scene", "changed"));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(EventBusTest, ListenerAddedDuringDispatchHearsANestedEventOfTheSameName) {
    // "Next event of that name" includes one dispatched from inside the current dispatch.
    bool nested = false;
    EventBus::addListener("puzzle", &a, [&](Event&) {
        // The guard lets only the first call dispatch again; without it the listener would call
        // itself without end.
        if (!nested) {
            nested = true;
            listen("puzzle", &b, "late scene");
            EventBus::dispatch(Event("puzzle", "solved"));
        }
        return false;
    });
    EventBus::dispatch(Event("puzzle", "solved"));
    // The outer dispatch starts with one listener. It adds the second, and the nested event
    // reaches both, which logs "late scene". Back in the outer dispatch the newcomer is passed
    // over, so there is one entry and not two.
    EXPECT_EQ(log, (std::vector<std::string>{"late scene"}));
}

TEST_F(EventBusTest, ListenerRemovedDuringDispatchIsNotCalled) {
    EventBus::addListener("input", &a, [this](Event&) {
        log.push_back("a");
        // "b" was registered when the dispatch began but has not had its turn, so the removal must
        // take effect at once. "c" behind it must not be skipped.
        EventBus::removeListener("input", &b);
        return false;
    });
    listen("input", &b, "b");
    listen("input", &c, "c");
    EventBus::dispatch(Event("input", "buttonStateChange"));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(EventBusTest, RemovalInsideANestedDispatchAlsoHoldsForTheOuterOne) {
    EventBus::addListener("outer", &a, [this](Event&) {
        log.push_back("a");
        EventBus::dispatch(Event("inner", ""));
        return false;
    });
    listen("outer", &b, "b");
    EventBus::addListener("inner", &c, [this](Event&) {
        // removeAll works by owner, so an "inner" listener can take "b" off "outer" while the
        // outer dispatch is still waiting to reach it.
        EventBus::removeAll(&b);
        return false;
    });
    EventBus::dispatch(Event("outer", ""));
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(EventBusTest, ListenerMayRemoveItselfAndOthersStillRun) {
    EventBus::addListener("hud", &a, [this](Event&) {
        EventBus::removeListener("hud", &a);
        // The captured fixture pointer is used after the removal, so the bus has to keep a running
        // listener alive until it returns.
        log.push_back("a once");
        return false;
    });
    listen("hud", &b, "b");
    EventBus::dispatch(Event("hud", "buttonPressed"));
    EventBus::dispatch(Event("hud", "buttonPressed"));
    EXPECT_EQ(log, (std::vector<std::string>{"a once", "b", "b"}));
}

TEST_F(EventBusTest, RemovedAndReaddedDuringDispatchWaitsForTheNextEvent) {
    EventBus::addListener("scene", &a, [this](Event&) {
        log.push_back("a");
        EventBus::removeListener("scene", &b);
        // The new registration counts as added during the dispatch: neither the old "b" nor "b
        // again" may run for this event.
        listen("scene", &b, "b again");
        return false;
    });
    listen("scene", &b, "b");
    EventBus::dispatch(Event("scene", "changed"));
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(EventBusTest, RegistrationIsPerOwnerAndNameAndRemovalOfUnknownsIsHarmless) {
    listen("scene", &a, "first");
    listen("scene", &a, "second");  // keeps the first registration and its place
    listen("flag", &a, "flag");
    EXPECT_EQ(EventBus::listenerCount("scene"), 1u);
    EventBus::removeListener("scene", &c);
    EventBus::removeListener("missing", &a);

    EventBus::dispatch(Event("scene", ""));
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));

    // One call drops the owner from both names it was registered under.
    EventBus::removeAll(&a);
    EXPECT_FALSE(EventBus::hasListener("scene", &a));
    EXPECT_FALSE(EventBus::hasListener("flag", &a));
}

TEST_F(EventBusTest, EveryListenerSeesTheSameRecordAndTheSameLiveObjects) {
    struct Hotspot {
        std::string id;
    } hotspot{"door"};
    EventBus::addListener("hotspot", &a, [](Event& e) {
        // Listeners get the event by reference, so a field written here can be read by the next
        // one. This relies on &a being registered before &b.
        e.fields["seenBy"] = "scene manager";
        e.ref<Hotspot>("hotspot")->id = "door (pressed)";
        return false;
    });
    std::string seen;
    const Hotspot* object = nullptr;
    EventBus::addListener("hotspot", &b, [&](Event& e) {
        seen = e.text("seenBy");
        object = e.ref<Hotspot>("hotspot");
        return false;
    });
    Event event("hotspot", "released", {{"id", "door"}});
    event.withRef("hotspot", &hotspot);
    EventBus::dispatch(event);

    EXPECT_EQ(seen, "scene manager");
    // The same address shows that the event carries a pointer to the caller's object and not a
    // copy, so the object must outlive the dispatch.
    EXPECT_EQ(object, &hotspot);
    EXPECT_EQ(hotspot.id, "door (pressed)");
    EXPECT_EQ(event.ref<int>("hotspot"), nullptr);  // wrong type: none, not a bad cast
    EXPECT_EQ(event.text("missing"), "");
}

}  // namespace
