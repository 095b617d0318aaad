#pragma once
// Zero-delay-feedback state-variable filter: stable under fast cutoff sweeps, which most of
// the sounds use (creaks, whooshes, water).

namespace assetgen {

class Svf {
public:
    struct Out {
        double low, band, high;
    };
    explicit Svf(int rate) : _rate(rate) {}
    void set(double cutoff, double q);
    Out process(double x);
    double low(double x) { return process(x).low; }
    double band(double x) { return process(x).band; }
    double high(double x) { return process(x).high; }
    void reset() { _ic1 = _ic2 = 0; }

private:
    int _rate;
    double _g = 0, _k = 1, _a1 = 0, _a2 = 0, _a3 = 0;
    double _ic1 = 0, _ic2 = 0;
};

}  // namespace assetgen
