// lidomere-assetgen: makes the game's art, sounds, music and fonts from the sources in the
// repository. Run by the build (tools/CMakeLists.txt); can be run by hand:
//
//   lidomere-assetgen all --source <repo> --out <build>/res
//   lidomere-assetgen scene:sample/hall --source <repo> --out /tmp/res
//   lidomere-assetgen contact --out <build>/res --sheet /tmp/contact.png
//
// Groups: framework, items, fonts, sounds, music, icons (the desktop icon, kept out of "all": it
// belongs beside the resource tree), scenes (every scene with art), scene:<name>,
// all; "contact" lays the framework images and sample scenes out on one sheet for review, and
// "convert <image> --sheet <png>" re-encodes one picture as PNG (to look at a JPEG).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AppIcon.h"
#include "ArtSource.h"
#include "ContactSheet.h"
#include "FontCopier.h"
#include "FrameworkArt.h"
#include "ItemSheet.h"
#include "JobPool.h"
#include "MusicBox.h"
#include "OutputTree.h"
#include "SoundBank.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

int usage(const char* message) {
    std::fprintf(stderr,
                 "lidomere-assetgen: %s\n"
                 "usage: lidomere-assetgen <group>... --out DIR [--source DIR] [--jobs N] [--stamp FILE] [--verbose]\n"
                 "groups: framework items fonts sounds music icons scenes scene:<name> all | contact --sheet FILE\n",
                 message);
    // Exit code 2 marks a bad command line; main returns 1 when the work itself fails.
    return 2;
}

// Every scene folder below game/scenes that has an art/ folder with JSON sources.
std::vector<std::string> scenesWithArt(const fs::path& source) {
    // A set, because an art folder with several JSON files would otherwise list its scene
    // repeatedly. It also returns the names sorted, which keeps the scheduling order steady.
    std::set<std::string> names;
    fs::path root = source / "game" / "scenes";
    std::error_code ec;
    // A source tree without scenes yields an empty list, not an error, so the "all" group still
    // runs there.
    if (!fs::is_directory(root, ec)) return {};
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        if (p.extension() == ".json" && p.parent_path().filename() == "art") {
            // Going up twice drops the file name and the art folder:
            // game/scenes/sample/hall/art/a.json gives "sample/hall". The generic form keeps
            // forward slashes on every platform, as scene names are written.
            names.insert(fs::relative(p.parent_path().parent_path(), root).generic_string());
        }
    }
    return {names.begin(), names.end()};
}

void scheduleScene(const fs::path& source, const std::string& name, JobPool& pool, OutputTree& out,
                   std::vector<ArtSource>& keep) {
    // Checked before the paths are joined, because joining an absolute path would replace the base
    // folder and ".." would climb out of it. Any name containing two dots in a row is refused.
    if (name.empty() || name.find("..") != std::string::npos || name[0] == '/')
        throw ArtError("scene name \"" + name + "\" is not a folder below game/scenes");
    fs::path art = source / "game" / "scenes" / name / "art";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(art, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // A missing folder sets ec and an empty one leaves files empty; both are errors here, since
    // this scene was asked for by name or found to have sources.
    if (ec || files.empty()) throw ArtError(art.string() + ": no art sources (*.json)");
    // Directory iteration order is unspecified, so sorting makes the load and schedule order
    // repeatable.
    std::sort(files.begin(), files.end());
    const auto layers = ArtSource::layerPicturesOf((source / "game" / "scenes" / name / "scene.json").string());
    for (const auto& f : files) {
        keep.push_back(ArtSource::load(f.string(), "game/scenes/" + name));
        keep.back().cropMarginsOf(layers);
    }
    // Covers only this scene's sources at the tail of keep: with three kept earlier and two files
    // here, indexes 3 and 4. Scheduling waits until all are loaded and cropped, so a source that
    // throws leaves none of this scene's jobs queued.
    for (size_t i = keep.size() - files.size(); i < keep.size(); ++i) keep[i].schedule(pool, out);
}

}  // namespace

// Parses the command line, then either handles the single-purpose convert and contact modes or
// schedules the jobs of every group and runs them together. Only a run without failures reaches
// the stamp.
int main(int argc, char** argv) {
    std::vector<std::string> groups;
    std::string outDir, sourceDir = ".", stamp, sheet;
    bool verbose = false;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advancing i consumes the option's argument, so the loop doesn't take it for a group
        // name. Returns false when the option is the last word.
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) return false;
            dst = argv[++i];
            return true;
        };
        if (a == "--out") { if (!value(outDir)) return usage("--out needs a folder"); }
        else if (a == "--source") { if (!value(sourceDir)) return usage("--source needs a folder"); }
        else if (a == "--stamp") { if (!value(stamp)) return usage("--stamp needs a file"); }
        else if (a == "--sheet") { if (!value(sheet)) return usage("--sheet needs a file"); }
        else if (a == "--verbose") verbose = true;
        else if (a == "--jobs") {
            std::string n;
            if (!value(n)) return usage("--jobs needs a number");
            // atoi gives 0 for text that isn't a number, so the check below rejects "abc" as well
            // as 0 and negatives.
            jobs = std::atoi(n.c_str());
            if (jobs < 1) return usage("--jobs must be at least 1");
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            groups.push_back(a);
        }
    }
    if (groups.empty()) return usage("no group given");
    // Handled before the --out check because convert writes only to the sheet file.
    if (groups.size() == 2 && groups[0] == "convert") {
        if (sheet.empty()) return usage("convert needs --sheet FILE");
        try {
            ContactSheet::convert(groups[1], sheet);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "lidomere-assetgen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (outDir.empty()) return usage("--out is required");

    auto start = std::chrono::steady_clock::now();
    try {
        OutputTree out(outDir);
        if (groups.size() == 1 && groups[0] == "contact") {
            if (sheet.empty()) return usage("contact needs --sheet FILE");
            ContactSheet::make(outDir, sheet);
            std::printf("contact sheet written to %s\n", sheet.c_str());
            return 0;
        }
        JobPool pool(jobs);
        // Declared outside the loop so the loaded sources stay in scope until after runAll.
        std::vector<ArtSource> sources;
        std::set<std::string> done;
        for (const auto& g : groups) {
            std::vector<std::string> expanded =
                g == "all" ? std::vector<std::string>{"framework", "items", "fonts", "sounds", "music", "scenes"}
                           : std::vector<std::string>{g};
            for (const auto& e : expanded) {
                // Repeated groups are scheduled once: "all sounds" queues the sounds a single
                // time.
                if (!done.insert(e).second) continue;
                if (e == "framework") FrameworkArt::schedule(pool, out, sourceDir);
                else if (e == "items") ItemSheet::schedule(pool, out);
                else if (e == "icons") AppIcon::schedule(pool, out);
                else if (e == "fonts") FontCopier::schedule(pool, out);
                else if (e == "sounds") SoundBank::schedule(pool, out);
                else if (e == "music") MusicBox::schedule(pool, out);
                else if (e == "scenes") {
                    // Uses the same "scene:" keys as groups named directly, so "scene:sample/hall
                    // scenes" schedules the hall once, in either order.
                    for (const auto& s : scenesWithArt(sourceDir))
                        if (done.insert("scene:" + s).second) scheduleScene(sourceDir, s, pool, out, sources);
                } else if (e.rfind("scene:", 0) == 0) {
                    scheduleScene(sourceDir, e.substr(6), pool, out, sources);
                } else {
                    // Returns before runAll is reached, even if earlier groups were already
                    // scheduled.
                    return usage(("unknown group " + e).c_str());
                }
            }
        }
        auto failures = pool.runAll();
        if (!failures.empty()) {
            // One fault in a source fails every scale of its image: say it once.
            std::vector<std::pair<std::string, std::vector<std::string>>> grouped;
            for (const auto& f : failures) {
                // Splits "job: message" at the first separator. Text without one serves as both
                // job and message.
                auto colon = f.find(": ");
                std::string job = f.substr(0, colon), message = colon == std::string::npos ? f : f.substr(colon + 2);
                // A linear search over a vector keeps messages in the order they first appeared,
                // which a map would lose.
                auto it = std::find_if(grouped.begin(), grouped.end(), [&](const auto& g) { return g.first == message; });
                if (it == grouped.end()) grouped.push_back({message, {job}});
                else it->second.push_back(job);
            }
            for (const auto& [message, jobs] : grouped) {
                // Names the first job and counts the rest: three jobs with the same message print
                // as the first "(and 2 more)".
                std::string where = jobs[0] + (jobs.size() > 1 ? " (and " + std::to_string(jobs.size() - 1) + " more)" : "");
                std::fprintf(stderr, "lidomere-assetgen: %s: %s\n", where.c_str(), message.c_str());
            }
            // Leaves before the stamp is touched, so a failed run removes no stale files and the
            // earlier list survives for the next attempt.
            return 1;
        }
        if (verbose)
            for (const auto& [name, t] : pool.slowest(12)) std::printf("  %6.2f s  %s\n", t, name.c_str());
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("lidomere-assetgen: %d files written, %d unchanged, %.2f s\n", out.written(), out.unchanged(), secs);
        if (!stamp.empty()) {
            // The stamp lists what this group made, so the next run can remove what it drops.
            std::set<std::string> earlier;
            {
                // Must be read before the stamp is reopened for writing, which empties it. If
                // there is no stamp yet, the stream fails to open and earlier stays empty.
                std::ifstream in(stamp);
                std::string line;
                while (std::getline(in, line))
                    if (!line.empty() && line[0] != '#') earlier.insert(line);
            }
            // Comes after runAll, when this run's jobs have finished, and gets the paths recorded
            // by the previous run.
            int removed = out.removeStale(earlier);
            if (removed > 0) std::printf("lidomere-assetgen: removed %d files no longer described\n", removed);
            fs::create_directories(fs::path(stamp).parent_path());
            std::ofstream st(stamp);
            st << "# written by lidomere-assetgen: the files of this group\n";
            // One path per line, the format read back above; the header's "#" makes the reader
            // skip it.
            for (const auto& p : out.produced()) st << p << "\n";
        }
    } catch (const std::exception& e) {
        // Exceptions from loading, scheduling or stamp handling end here, with the same exit code
        // as failed jobs.
        std::fprintf(stderr, "lidomere-assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
