#pragma once
// Reads just enough of the generated files to check them: image sizes, WAV headers and
// samples, Ogg Vorbis and MP3 basics; and runs the generator.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetfiles {

std::string resourceDir();
std::string sourceDir();
std::string generatorPath();

std::optional<std::string> read(const std::string& path);

struct Size {
    int w = 0, h = 0;
};
// PNG or JPEG pixel size; nothing when the file is missing or not an image.
std::optional<Size> imageSize(const std::string& path);

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<double> samples;  // -1..1, first channel
};
// Nothing (and a reason) when the header is not a plain PCM RIFF/WAVE.
std::optional<Wav> readWav(const std::string& path, std::string* why = nullptr);
double peak(const std::vector<double>& s);
double loudestRms(const std::vector<double>& s, int rate, double window);

struct Vorbis {
    int channels = 0;
    int rate = 0;
    double seconds = 0;
};
std::optional<Vorbis> readOggVorbis(const std::string& path);
// Seconds of a constant-bit-rate MP3 from its first frame header and file size.
std::optional<double> mp3Seconds(const std::string& path);

struct Run {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};
Run runGenerator(const std::string& arguments);

// Every regular file below `dir`, as paths relative to it, sorted.
std::vector<std::string> listFiles(const std::string& dir);

// A fresh temporary folder, removed with everything in it at the end of the scope.
class ScopedDir {
public:
    explicit ScopedDir(const std::string& tag);
    ~ScopedDir();
    ScopedDir(const ScopedDir&) = delete;
    ScopedDir& operator=(const ScopedDir&) = delete;
    [[nodiscard]] const std::string& path() const { return _path; }

private:
    std::string _path;
};

}  // namespace assetfiles
