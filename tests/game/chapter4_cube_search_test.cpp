// Every order of chapter 4's cube moves over the pads' own rules (the ones its scripts call): a
// search of all reachable states, from the first cube found to the front doors, checking that
// no state is a dead end. The model holds what the scripts hold: the hands as a set of item ids,
// the four pads' loads, the doorway of the laser door, and which cubes have turned up.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/scripts/CubePads.h"

namespace {

using lidomere::PadKind;
using lidomere::PadLoad;

enum Pad { Lockers, Left, Mid, Right, kPads };
constexpr PadKind kKinds[kPads] = {PadKind::Lockers, PadKind::Single, PadKind::Single, PadKind::Pair};

struct State {
    std::set<std::string> held{"quazzCube7"};  // the dryer's cube comes first
    PadLoad pads[kPads];
    bool cageCubeFound = false;   // the tubs can be solved at any time
    bool keyTaken = false;        // needs a cube on the lockers' pad
    bool doubleCubeFound = false; // behind the lasers, after the changing room
    int doorway = 0;              // 0 empty, 1 the double cube waiting, 2 cut
    bool halfLeftTaken = false, halfRightTaken = false;

    auto key() const {
        return std::tie(held, pads[0], pads[1], pads[2], pads[3], cageCubeFound, keyTaken, doubleCubeFound, doorway,
                        halfLeftTaken, halfRightTaken);
    }
    bool operator<(const State& other) const { return key() < other.key(); }
};

bool won(const State& s) { return lidomere::corridorPadsOpen(s.pads[Left], s.pads[Mid], s.pads[Right]); }

std::string describe(const State& s) {
    std::string out = "hands {";
    for (const auto& item : s.held) out += " " + item;
    out += " }";
    const char* names[kPads] = {"lockers", "left", "mid", "right"};
    for (int p = 0; p < kPads; ++p) {
        out += std::string(", ") + names[p] + " [";
        for (const auto& item : s.pads[p]) out += " " + item;
        out += " ]";
    }
    return out + ", doorway " + std::to_string(s.doorway);
}

// Every move a player can make from s (nothing once the doors are open: the pads then stay).
std::vector<std::pair<std::string, State>> moves(const State& s) {
    std::vector<std::pair<std::string, State>> out;
    if (won(s)) return out;
    auto add = [&](std::string what, State next) { out.emplace_back(std::move(what), std::move(next)); };
    if (!s.cageCubeFound) {
        State n = s;
        n.cageCubeFound = true;
        n.held.insert("quazzCube8");
        add("open the cage", n);
    }
    if (!s.keyTaken && !s.pads[Lockers].empty()) {
        State n = s;
        n.keyTaken = true;
        add("take the changing-room key", n);
    }
    if (s.keyTaken && !s.doubleCubeFound) {
        State n = s;
        n.doubleCubeFound = true;
        n.held.insert(lidomere::kDoubleCube);
        add("take the double cube", n);
    }
    for (const auto& item : s.held) {
        for (int p = 0; p < kPads; ++p) {
            const auto placed = lidomere::placeOnPad(kKinds[p], s.pads[p], item);
            if (!placed.accepted) continue;
            State n = s;
            n.held.erase(item);
            for (const auto& back : placed.givenBack) n.held.insert(back);
            n.pads[p] = placed.load;
            add(item + " on pad " + std::to_string(p), n);
        }
        if (lidomere::doorwayTakes(item, s.doorway != 0)) {
            State n = s;
            n.held.erase(item);
            n.doorway = 1;
            add(item + " in the doorway", n);
        }
    }
    for (int p = 0; p < kPads; ++p) {
        const auto back = lidomere::takeBackFromPad(kKinds[p], s.pads[p]);
        if (back.empty()) continue;
        State n = s;
        for (const auto& item : back) n.held.insert(item);
        n.pads[p].clear();
        add("take back pad " + std::to_string(p), n);
    }
    if (s.doorway == 1) {
        State n = s;
        n.doorway = 2;
        add("lasers on", n);
    }
    if (s.doorway == 2 && !s.halfLeftTaken) {
        State n = s;
        n.halfLeftTaken = true;
        n.held.insert("quazzCube5");
        add("take the left half", n);
    }
    if (s.doorway == 2 && !s.halfRightTaken) {
        State n = s;
        n.halfRightTaken = true;
        n.held.insert("quazzCube6");
        add("take the right half", n);
    }
    return out;
}

// How many cubes' worth a state holds anywhere: nothing may vanish.
int cubeCount(const State& s) {
    int count = 0;
    auto weigh = [](const std::string& item) { return item == lidomere::kDoubleCube ? 2 : 1; };
    for (const auto& item : s.held) count += weigh(item);
    for (const auto& load : s.pads)
        for (const auto& item : load) count += weigh(item);
    if (s.doorway == 1) count += 2;
    if (s.doorway == 2) count += (s.halfLeftTaken ? 0 : 1) + (s.halfRightTaken ? 0 : 1);
    return count;
}

int cubesFound(const State& s) { return 1 + (s.cageCubeFound ? 1 : 0) + (s.doubleCubeFound ? 2 : 0); }

TEST(Chapter4CubeSearch, EveryReachableStateCanStillOpenTheFrontDoors) {
    std::map<State, std::vector<State>> graph;
    std::map<State, std::pair<State, std::string>> parent;
    std::deque<State> queue{State{}};
    graph[State{}];
    while (!queue.empty()) {
        const State s = queue.front();
        queue.pop_front();
        for (auto& [what, next] : moves(s)) {
            graph[s].push_back(next);
            if (graph.emplace(next, std::vector<State>{}).second) {
                parent.emplace(next, std::make_pair(s, what));
                queue.push_back(next);
            }
        }
    }

    // Backwards from every winning state.
    std::map<State, std::vector<State>> reverse;
    for (const auto& [s, nexts] : graph)
        for (const auto& n : nexts) reverse[n].push_back(s);
    std::set<State> canWin;
    std::deque<State> back;
    for (const auto& [s, nexts] : graph)
        if (won(s)) canWin.insert(s), back.push_back(s);
    while (!back.empty()) {
        const State s = back.front();
        back.pop_front();
        for (const auto& p : reverse[s])
            if (canWin.insert(p).second) back.push_back(p);
    }

    ASSERT_TRUE(canWin.contains(State{})) << "the doors can never be opened";
    for (const auto& [s, nexts] : graph) {
        EXPECT_EQ(cubeCount(s), cubesFound(s)) << "a cube vanished or doubled: " << describe(s);
        if (canWin.contains(s)) continue;
        std::string path;
        for (State at = s; parent.contains(at); at = parent.at(at).first) path = parent.at(at).second + "; " + path;
        ADD_FAILURE() << "dead state " << describe(s) << " after: " << path;
        break;
    }
}

// The rules the search relies on, case by case.
TEST(Chapter4CubeSearch, PadRules) {
    struct Case {
        PadKind kind;
        PadLoad load;
        std::string item;
        bool accepted;
        PadLoad after;
        std::vector<std::string> back;
    };
    const std::vector<Case> cases = {
        {PadKind::Lockers, {}, "quazzCube7", true, {"quazzCube7"}, {}},
        {PadKind::Lockers, {"quazzCube7"}, "quazzCube8", false, {"quazzCube7"}, {}},
        {PadKind::Lockers, {}, "doubleCube", false, {}, {}},
        {PadKind::Single, {"quazzCube7"}, "quazzCube8", true, {"quazzCube8"}, {"quazzCube7"}},
        {PadKind::Single, {}, "doubleCube", false, {}, {}},
        {PadKind::Pair, {}, "quazzCube5", true, {"quazzCube5"}, {}},
        {PadKind::Pair, {"quazzCube5"}, "quazzCube6", true, {"quazzCube5", "quazzCube6"}, {}},
        {PadKind::Pair, {"quazzCube5", "quazzCube6"}, "quazzCube7", false, {"quazzCube5", "quazzCube6"}, {}},
        {PadKind::Pair, {"quazzCube5"}, "doubleCube", false, {"quazzCube5"}, {}},
        {PadKind::Pair, {"doubleCube"}, "quazzCube7", false, {"doubleCube"}, {}},
        {PadKind::Pair, {}, "fridgeKey", false, {}, {}},
    };
    for (const auto& c : cases) {
        const auto placed = lidomere::placeOnPad(c.kind, c.load, c.item);
        EXPECT_EQ(placed.accepted, c.accepted) << c.item;
        EXPECT_EQ(placed.load, c.after) << c.item;
        EXPECT_EQ(placed.givenBack, c.back) << c.item;
        EXPECT_EQ(placed.refusal.has_value(), !c.accepted && c.item != "fridgeKey") << c.item;
    }
    EXPECT_EQ(lidomere::takeBackFromPad(PadKind::Pair, {"quazzCube5", "quazzCube6"}),
              (std::vector<std::string>{"quazzCube5", "quazzCube6"}));
}

}  // namespace
