#pragma once
// The two vending machines of the seating area, shared by the four scenes that show them: the
// cola machine's coin return, which blinks while a coin waits in it, and the lager machine's
// four lamps, which light one after another for good once it has taken the coin.

#include <string>

#include "vantor/game/content/Script.h"

namespace vantor {
class Scene;
}

namespace lidomere::vending {

inline constexpr const char* kCoin = "coin";
inline constexpr const char* kColaFlag = "coinUsedInColaMachine";
inline constexpr const char* kLagerFlag = "coinUsedInLagerMachine";
inline constexpr const char* kLightIndexFlag = "lagerFlashSequenceIndex";
inline constexpr const char* kButtonSound = "chapter1-vendingButton";
inline constexpr const char* kCoinDropSound = "coinDrop";
inline constexpr int kLightCount = 4;

// The lamp that comes on next: the stored index when it is 1 to 4, else 1.
[[nodiscard]] int nextLightIndex();

// The lager machine's lamps: 0.5 s after start, then every second for as long as the scene
// lasts, the next lamp comes on alone and the machine's button sounds at this view's volume.
class LagerLights {
public:
    explicit LagerLights(double volume) : _volume(volume) {}

    static void hideAll(vantor::Scene& scene);
    // A second start while the lamps run does nothing, so the cycle never doubles its pace.
    void start(vantor::Scene& scene);
    [[nodiscard]] bool running() const { return _running; }
    [[nodiscard]] double volume() const { return _volume; }

private:
    void _step(vantor::Scene& scene);

    double _volume;
    bool _running = false;
};

// A scenery element that is shown for one period and hidden for the next, for as long as the
// cola machine holds the coin: the check at the start of each lit period ends the blinking
// once the coin has been taken back.
class CoinReturnBlink {
public:
    CoinReturnBlink(std::string sceneryId, double period) : _id(std::move(sceneryId)), _period(period) {}

    // Starts over: a blink already running gives way to the new one.
    void start(vantor::Scene& scene);
    void stop() { ++_generation; }

private:
    void _check(vantor::Scene& scene, unsigned generation);

    std::string _id;
    double _period;
    unsigned _generation = 0;
};

// "chapter1/seatingArea" and "chapter1/seatingArea/vendingMachines": the machines from further
// away, where the coin return blinks slowly and the lamps' button sound is quieter.
class WiderViewScript : public vantor::Script {
public:
    static constexpr double kSlowBlinkPeriod = 30;

    explicit WiderViewScript(double buttonVolume) : _lights(buttonVolume), _blink("coinReturn", kSlowBlinkPeriod) {}

    void onLoad() override;

private:
    LagerLights _lights;
    CoinReturnBlink _blink;
};

}  // namespace lidomere::vending
