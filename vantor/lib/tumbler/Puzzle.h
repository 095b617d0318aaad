#pragma once
// What every splash puzzle shares: its group, the entry it was built from, the completed mark,
// the three sounds, the frame, the touch focus and the two endings.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Node.h"
#include "platform/input/Input.h"
#include "vantor/lib/tumbler/Params.h"

namespace platform {
class Sound;
}

namespace tumbler {

class Puzzle {
public:
    Puzzle(const Params& params, long long index, const nlohmann::json& config);
    virtual ~Puzzle();
    Puzzle(const Puzzle&) = delete;
    Puzzle& operator=(const Puzzle&) = delete;

    // The puzzle of an entry's "type", or null (with one console line) when the type is unknown
    // or its values are not ones a puzzle can be built from. Defined beside the types
    // (puzzles/Create.cpp), the one place that names them all.
    static std::shared_ptr<Puzzle> create(const Params& params, long long index, const nlohmann::json& config);

    [[nodiscard]] const std::shared_ptr<platform::Group>& group() const { return _group; }
    [[nodiscard]] long long index() const { return _index; }
    [[nodiscard]] const nlohmann::json& config() const { return _config; }
    [[nodiscard]] bool isFinished() const { return _finished; }
    bool completed = false;

    void onComplete();
    void onFail();

    // A touch or pointer event in content coordinates, from the splash.
    void touch(platform::TouchPhase phase, float x, float y);

    // The rings, buttons or tiles: where a touch takes the focus (for tests and the driver).
    [[nodiscard]] const std::shared_ptr<platform::Group>& items() const { return _items; }

protected:
    // The frame around the puzzle, by default 1.25 times its current size.
    void _createBorder(float width = -1, float height = -1);
    // Places the items' grid at the screen's centre (keypad, pattern, shape).
    void _centreGrid();
    void _playSelect();
    // Grid position of column c, row r (both from 1) for buttons of the given size.
    static platform::Point gridPosition(int c, int r, float w, float h);

    // Reading an entry: a whole number key within [low, high], and a list of whole numbers each
    // within [low, high]; false with the reason when the entry does not have it.
    static bool wholeNumber(const nlohmann::json& config, const char* key, int low, int high, int& out,
                            std::string& problem);
    static bool numberList(const nlohmann::json& value, const char* what, int low, int high, std::vector<int>& out,
                           std::string& problem);
    // Grids and sequences larger than this are not puzzles anyone could play on a splash.
    static constexpr int kMaxSide = 8;
    static constexpr int kMaxSequence = 64;

    virtual void _began(float x, float y) = 0;
    virtual void _moved(float x, float y) { (void)x; (void)y; }
    virtual void _ended(float x, float y) = 0;

    Params _params;
    std::shared_ptr<platform::Group> _group, _items;
    float _shadowX, _shadowY;  // the puzzles' shadow offset

private:
    void _fadeAndFinish();

    long long _index;
    nlohmann::json _config;
    bool _focus = false;
    bool _finished = false;
    std::shared_ptr<platform::Sound> _completeSound, _failSound, _selectSound;
};

}  // namespace tumbler
