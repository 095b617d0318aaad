#pragma once
// One recipe per sound: a function that synthesises it from its own random stream.

#include <functional>
#include <string>
#include <vector>

#include "Rng.h"
#include "Signal.h"

namespace assetgen {

class SoundRecipes {
public:
    static constexpr int kRate = 22050;
    using Recipe = std::function<Signal(Rng&)>;
    struct Entry {
        std::string id;    // the sound id, or the splash's file path for its own sounds
        std::string path;  // in the resource tree
        Recipe make;
        double level;      // loudness relative to the common target (background loops sit lower)
        std::string what;  // what it is, for the docs
    };
    static const std::vector<Entry>& all();
    // The resource path of a sound id: "-" is a folder separator; ids without one live in
    // "generic/", the folder the audio manager falls back to.
    static std::string pathFor(const std::string& id);

    // The notes of the radio's piano tune and the digits the modem dials (clues the content
    // can use), as they are synthesised.
    static const std::vector<std::string>& pianoTune();
    static const std::string& dialledDigits();
};

}  // namespace assetgen
