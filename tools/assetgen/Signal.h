#pragma once
// A mono buffer of samples in -1..1 at a fixed rate, with the few edits every sound needs.

#include <cstddef>
#include <vector>

namespace assetgen {

class Signal {
public:
    Signal(int rate, double seconds);
    Signal(int rate, size_t samples);

    [[nodiscard]] int rate() const { return _rate; }
    [[nodiscard]] size_t size() const { return _s.size(); }
    [[nodiscard]] double seconds() const { return static_cast<double>(_s.size()) / _rate; }
    [[nodiscard]] size_t at(double seconds) const;
    float& operator[](size_t i) { return _s[i]; }
    float operator[](size_t i) const { return _s[i]; }
    std::vector<float>& samples() { return _s; }
    [[nodiscard]] const std::vector<float>& samples() const { return _s; }

    // Adds `other` starting at `when` seconds, times `gain`; grows as needed.
    void mix(const Signal& other, double when = 0, double gain = 1);
    void gain(double g);
    void fadeIn(double seconds);
    void fadeOut(double seconds);
    // Cuts trailing samples quieter than `threshold`, keeping a short fade.
    void trimTail(double threshold = 0.0008);
    void resize(double seconds);
    [[nodiscard]] double peak() const;
    // The loudest RMS over windows of `window` seconds.
    [[nodiscard]] double loudestRms(double window = 0.05) const;
    // Removes DC and rumble below ~20 Hz.
    void highpass(double hz = 20);

private:
    int _rate;
    std::vector<float> _s;
};

}  // namespace assetgen
