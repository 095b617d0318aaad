#pragma once
// Encodes signals to the file formats the game plays: 16-bit PCM WAV for sounds, Ogg Vorbis and
// MP3 for music. No time stamps or random serials go into the files, so output is repeatable.

#include <string>

#include "Signal.h"

namespace assetgen {

class AudioWriter {
public:
    // Mono, 16-bit; samples are clipped to -1..1.
    static std::string wav(const Signal& s);
    // Stereo Ogg Vorbis at a quality of -0.1..1 (0.3 is about 110 kbit/s).
    static std::string ogg(const Signal& left, const Signal& right, double quality, const std::string& title);
    // Stereo constant-bit-rate MP3.
    static std::string mp3(const Signal& left, const Signal& right, int kbps);
};

}  // namespace assetgen
