/*
 * Reads the facts that asset tests check straight from the files' bytes: image sizes, WAV samples,
 * and the lengths of Ogg Vorbis and MP3 audio. The format readers load the whole file through
 * read(), check the header before trusting its offsets, and return nullopt for anything they don't
 * accept. Other functions find the resource, source and generator paths, run the generator through
 * the shell and list what a folder holds.
 */
#include "AssetFiles.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Headless.h"

namespace fs = std::filesystem;

namespace assetfiles {

namespace {
// Unset and empty come out the same, so callers fall back to the compiled-in path in both cases.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
// Each byte goes through unsigned char because plain char may be signed, and a byte from 0x80 up
// would then spread ones over the higher bits. Callers check that four bytes exist at `at`.
uint32_t be32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24 | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 | static_cast<unsigned char>(s[at + 3]);
}
uint32_t le32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
}  // namespace

// The environment CTest sets wins; the paths compiled in let the binary run on its own.
std::string resourceDir() {
    std::string e = env("LIDOMERE_RESOURCES");
    return e.empty() ? LIDOMERE_TEST_RESOURCES : e;
}
std::string sourceDir() {
    std::string e = env("LIDOMERE_SOURCE_DIR");
    return e.empty() ? LIDOMERE_TEST_SOURCE_DIR : e;
}
std::string generatorPath() {
    std::string e = env("LIDOMERE_BINARY_DIR");
    return (e.empty() ? std::string(LIDOMERE_TEST_BINARY_DIR) : e) + "/tools/lidomere-assetgen";
}

// Binary mode keeps the bytes unchanged. An empty file gives an empty string; nullopt means that
// it could not be opened.
std::optional<std::string> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<Size> imageSize(const std::string& path) {
    auto d = read(path);
    if (!d) return std::nullopt;
    const std::string& s = *d;
    // The 24 bytes are the signature (8), the chunk length and type (4 each), then width and
    // height (4 each).
    if (s.size() >= 24 && s.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && s.compare(12, 4, "IHDR") == 0)
        return Size{static_cast<int>(be32(s, 16)), static_cast<int>(be32(s, 20))};
    // A JPEG has no fixed place for its size, so this walks from segment to segment, starting
    // after the two-byte start marker.
    if (s.size() > 4 && static_cast<unsigned char>(s[0]) == 0xFF && static_cast<unsigned char>(s[1]) == 0xD8) {
        size_t i = 2;
        // The furthest byte read in the loop is i + 8.
        while (i + 9 < s.size()) {
            if (static_cast<unsigned char>(s[i]) != 0xFF) return std::nullopt;
            auto marker = static_cast<unsigned char>(s[i + 1]);
            size_t len = static_cast<size_t>(static_cast<unsigned char>(s[i + 2]) << 8 | static_cast<unsigned char>(s[i + 3]));
            // Start-of-frame markers carry the size; C4, C8 and CC are other tables.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                // Height is stored before width; the byte skipped at i + 4 is the sample
                // precision.
                int h = static_cast<unsigned char>(s[i + 5]) << 8 | static_cast<unsigned char>(s[i + 6]);
                int w = static_cast<unsigned char>(s[i + 7]) << 8 | static_cast<unsigned char>(s[i + 8]);
                return Size{w, h};
            }
            // The length counts its own two bytes but not the marker's: a segment at 2 with length
            // 16 is followed by one at 20.
            i += 2 + len;
        }
    }
    return std::nullopt;
}

// Accepts just the plainest layout, a 44-byte header followed by 16-bit PCM data up to the end of
// the file. Extra chunks make it fail, and `why`, if given, then gets the reason.
std::optional<Wav> readWav(const std::string& path, std::string* why) {
    auto fail = [why](const std::string& m) -> std::optional<Wav> {
        if (why) *why = m;
        return std::nullopt;
    };
    auto d = read(path);
    if (!d) return fail("missing");
    const std::string& s = *d;
    if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return fail("not RIFF/WAVE");
    // The stored size leaves out the first 8 bytes, so a file of 1044 bytes must say 1036.
    if (le32(s, 4) + 8 != s.size()) return fail("RIFF size does not match the file");
    if (s.compare(12, 4, "fmt ") != 0 || le32(s, 16) != 16) return fail("no plain fmt chunk");
    if (le16(s, 20) != 1) return fail("not PCM");
    Wav w;
    w.channels = le16(s, 22);
    w.rate = static_cast<int>(le32(s, 24));
    w.bits = le16(s, 34);
    // For example, 44100 Hz in stereo at 16 bits needs 44100 * 2 * 16 / 8 = 176400.
    if (le32(s, 28) != static_cast<uint32_t>(w.rate * w.channels * w.bits / 8)) return fail("byte rate inconsistent");
    if (s.compare(36, 4, "data") != 0) return fail("no data chunk after fmt");
    uint32_t bytes = le32(s, 40);
    if (44 + bytes != s.size()) return fail("data size does not match the file");
    if (w.bits != 16 || w.channels < 1) return fail("not 16-bit");
    size_t frames = bytes / (2u * static_cast<size_t>(w.channels));
    w.samples.resize(frames);
    // Keeps the first channel of each frame, scaled so that -32768 becomes -1.0 and the top value
    // stays just below 1.
    for (size_t i = 0; i < frames; ++i)
        w.samples[i] = static_cast<int16_t>(le16(s, 44 + i * 2 * static_cast<size_t>(w.channels))) / 32768.0;
    return w;
}

double peak(const std::vector<double>& s) {
    double p = 0;
    for (double v : s) p = std::max(p, std::abs(v));
    return p;
}

// Slides a window of `window` seconds over the samples with a running sum of squares, adding the
// new sample and dropping the one that falls out. At 44100 Hz, 0.05 makes 2205 samples. Sound
// shorter than the window never fills it and gives 0.
double loudestRms(const std::vector<double>& s, int rate, double window) {
    size_t w = std::max<size_t>(1, static_cast<size_t>(rate * window));
    double sum = 0, best = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += s[i] * s[i];
        if (i >= w) sum -= s[i - w] * s[i - w];
        if (i + 1 >= w) best = std::max(best, sum / static_cast<double>(w));
    }
    return std::sqrt(std::max(0.0, best));
}

std::optional<Vorbis> readOggVorbis(const std::string& path) {
    auto d = read(path);
    if (!d || d->size() < 58 || d->compare(0, 4, "OggS") != 0) return std::nullopt;
    const std::string& s = *d;
    // The first page holds the identification header: "\x01vorbis", version, channels, rate.
    size_t segments = static_cast<unsigned char>(s[26]);
    size_t body = 27 + segments;
    if (s.size() < body + 16 || s.compare(body, 7, "\x01vorbis") != 0) return std::nullopt;
    Vorbis v;
    v.channels = static_cast<unsigned char>(s[body + 11]);
    v.rate = static_cast<int>(le32(s, body + 12));
    // The last page's granule position is the stream's length in samples.
    size_t last = s.rfind("OggS");
    // The granule position takes bytes 6 to 13 of the page, hence the 14. The rate is checked
    // because it divides below.
    if (last == std::string::npos || last + 14 > s.size() || v.rate <= 0) return std::nullopt;
    uint64_t granule = 0;
    // The value is little-endian, so it is built from its highest byte down. At 44100 Hz a
    // position of 441000 gives 10 seconds.
    for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<unsigned char>(s[last + 6 + static_cast<size_t>(i)]);
    v.seconds = static_cast<double>(granule) / v.rate;
    return v;
}

// Works the length out from the first frame's bit rate, so it holds for files with a constant
// rate; whatever follows the leading tag counts as audio.
std::optional<double> mp3Seconds(const std::string& path) {
    auto d = read(path);
    if (!d || d->size() < 4) return std::nullopt;
    const std::string& s = *d;
    size_t i = 0;
    if (s.compare(0, 3, "ID3") == 0 && s.size() > 10) {
        // The tag size has seven bits to a byte: 0, 0, 2, 1 means 2 * 128 + 1 = 257, and the audio
        // starts at 267.
        size_t len = static_cast<size_t>((s[6] & 0x7f) << 21 | (s[7] & 0x7f) << 14 | (s[8] & 0x7f) << 7 | (s[9] & 0x7f));
        i = 10 + len;
    }
    if (i + 4 > s.size()) return std::nullopt;
    auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
    if (static_cast<unsigned char>(s[i]) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
    bool mpeg1 = (b1 & 0x18) == 0x18;
    if ((b1 & 0x06) != 0x02) return std::nullopt;  // layer III
    static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    // The top four bits are the index: 0x90 gives 9, which is 128 kbps in the first table and 80
    // in the second. The zeros at both ends are refused below.
    int kbps = (mpeg1 ? v1 : v2)[b2 >> 4];
    if (kbps == 0) return std::nullopt;
    // 160000 bytes at 128 kbps make 1280000 / 128000 = 10 seconds.
    return static_cast<double>(s.size() - i) * 8 / (kbps * 1000.0);
}

Run runGenerator(const std::string& arguments) {
    Run r;
    // The path is quoted against spaces, while the shell splits `arguments`, so callers quote
    // those themselves. Error output is merged into the same stream.
    std::string cmd = "'" + generatorPath() + "' " + arguments + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // pclose() returns a wait status, not the exit code; -1 stands for a process that did not exit
    // normally.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A missing folder gives an empty list. Sorting is needed because directory iteration has no set
// order, and relative paths let two folders be compared.
std::vector<std::string> listFiles(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), dir).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

ScopedDir::ScopedDir(const std::string& tag) : _path(testsupport::makeTempDir(tag)) {}

ScopedDir::~ScopedDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(_path, ec);
}

}  // namespace assetfiles
