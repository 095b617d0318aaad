// Every sound id the framework and the scenes play resolves to a valid WAV file through the
// audio manager's rule ("-" is a folder, "generic/" is the fallback), and every sound sits in
// the same loudness range, so none startles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/AssetFiles.h"

namespace {

const char* kSoundIds[] = {
    // framework
    "hud-goBack", "hud-pressButton", "hud-takePhoto", "inventory-pickupItem", "inventory-open", "inventory-close",
    "background-hum",
    // shared by the scenes
    "beep", "buttonOut", "keypadClear", "accessDenied", "accessGranted", "doorUnlock", "doorOpen", "doorLocked",
    "coinDrop", "metalClink", "metalPlace", "paper", "dialClick", "laserActivate", "laserDeactivate", "keyInsert",
    // intro and chapters
    "intro-engine", "intro-engineFail", "intro-hatchOpen", "intro-cabinetOpen", "intro-computerType",
    "chapter1-vendingButton", "chapter2-washingMachineOpen", "chapter2-washingMachinePlaceTowelIn",
    "chapter2-washingMachineRunCycle", "chapter2-showerOn", "chapter2-showerOff", "chapter2-dryTowelPlace",
    "chapter2-lockerOpen", "chapter2-lockerClose", "chapter3-keyHatchOpen", "chapter3-torchOn", "chapter3-cageOpen",
    "chapter3-cork", "chapter3-splash", "chapter3-computerWrong", "chapter3-computerCorrect", "chapter3-sand",
    "chapter4-tubPlace", "chapter4-laserCut", "chapter4-lockRemoveChain", "chapter4-fridgeOpen", "chapter5-poolFreeze",
    "chapter5-platePlace", "chapter5-cogPlacement", "chapter5-cogHatchClose", "chapter5-keyTurn", "chapter5-keyInsert",
    "chapter6-piano", "chapter6-dialUp", "chapter6-dialUpFail", "chapter6-rockPlace", "chapter6-signMove",
    "chapter6-headSaw", "chapter6-headDrop", "outro-retract", "outro-scream", "outro-splash",
};

// The audio manager's lookup: its own path first, then the same below "generic/".
std::string resolve(const std::string& id) {
    std::string rel = id;
    std::replace(rel.begin(), rel.end(), '-', '/');
    std::string root = assetfiles::resourceDir() + "/game/audio/sounds/";
    if (assetfiles::read(root + rel + ".wav")) return root + rel + ".wav";
    return root + "generic/" + rel + ".wav";
}

std::vector<std::string> allWavs() {
    std::vector<std::string> out;
    for (const char* dir : {"/game/audio/sounds", "/vantor/lib/tumbler/audio"})
        for (const auto& f : assetfiles::listFiles(assetfiles::resourceDir() + dir))
            if (f.size() > 4 && f.substr(f.size() - 4) == ".wav") out.push_back(assetfiles::resourceDir() + dir + "/" + f);
    return out;
}

}  // namespace

TEST(SoundFiles, EverySoundIdResolvesToAWavFile) {
    for (const char* id : kSoundIds) {
        SCOPED_TRACE(id);
        std::string why;
        EXPECT_TRUE(assetfiles::readWav(resolve(id), &why)) << resolve(id) << ": " << why;
    }
    for (const char* f : {"quazz.wav", "onComplete.wav", "onFail.wav", "onSelect.wav"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(assetfiles::readWav(assetfiles::resourceDir() + "/vantor/lib/tumbler/audio/" + f));
    }
}

TEST(SoundFiles, AreSmallMonoPcmAndNormalised) {
    auto files = allWavs();
    ASSERT_GE(files.size(), std::size(kSoundIds) + 4);
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        std::string why;
        auto w = assetfiles::readWav(f, &why);
        ASSERT_TRUE(w) << why;
        EXPECT_EQ(w->channels, 1);
        EXPECT_TRUE(w->rate == 22050 || w->rate == 44100) << w->rate;
        double seconds = static_cast<double>(w->samples.size()) / w->rate;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 12.0);
        // Peaks stay below full scale (no clipping) but every sound is clearly audible ...
        double p = assetfiles::peak(w->samples);
        EXPECT_LE(p, 0.9);
        EXPECT_GE(p, 0.15);
        // ... and the loudest moment of any sound is close to that of every other.
        double rms = assetfiles::loudestRms(w->samples, w->rate, 0.05);
        EXPECT_LE(rms, 0.22);
        EXPECT_GE(rms, 0.04);
    }
}

TEST(SoundFiles, BackgroundHumLoopsWithoutASeam) {
    auto w = assetfiles::readWav(resolve("background-hum"));
    ASSERT_TRUE(w);
    ASSERT_GT(w->samples.size(), 1000u);
    // The start plays right after the end: that step must be no bigger than the signal's own
    // steps between neighbouring samples, or the loop clicks.
    double largestStep = 0;
    for (size_t i = 1; i < w->samples.size(); ++i) largestStep = std::max(largestStep, std::abs(w->samples[i] - w->samples[i - 1]));
    EXPECT_LE(std::abs(w->samples.front() - w->samples.back()), largestStep);
    // It is a bed under everything else: quieter than the effects.
    EXPECT_LT(assetfiles::loudestRms(w->samples, w->rate, 0.05), 0.15);
}
