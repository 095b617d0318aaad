/*
 * Queues one job per font that reads an installed file and writes its bytes under the name the
 * resource tree expects, plus one job that writes a text note about them. Both kinds of job work
 * from the single table in placements, so a new row there is copied and listed without further
 * changes.
 */
#include "FontCopier.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {
const char* kOfl = "SIL Open Font License 1.1";
const char* kVera = "Bitstream Vera licence (DejaVu changes public domain)";
}  // namespace

// The table is built on the first call, which C++ makes thread-safe, and the returned reference
// stays valid afterwards. Different targets may share one source file.
const std::vector<FontCopier::Placement>& FontCopier::placements() {
    // The file names are the ones the framework and the splash ask for; the faces are free
    // fonts chosen for each role. A font file keeps its own format whatever its name says:
    // FreeType reads TrueType and OpenType alike.
    static const std::vector<Placement> list = {
        {"vantor/fonts/Comfortaa-Regular.otf", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
         "captions", "Comfortaa Regular", kOfl},
        {"vantor/fonts/LTAfficherNeue-Display.otf", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf",
         "titles, chapter titles, labels (condensed display)", "Bebas Neue Regular", kOfl},
        {"vantor/fonts/LTAfficherNeue-Subhead.otf", "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf",
         "chapter quotes", "EB Garamond 12 Italic", kOfl},
        // The inventory's item label reads beside the captions, so it is set in their face.
        {"vantor/fonts/IMFellDWPica-Regular.ttf", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
         "buttons, inventory label (the captions' face)", "Comfortaa Regular", kOfl},
        {"vantor/fonts/Russo_One.ttf", "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf",
         "main-menu surtitle (bold geometric)", "League Spartan Bold", kOfl},
        {"vantor/fonts/SemiCoder.otf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
         "error text, save IDs, text entry (monospace)", "DejaVu Sans Mono", kVera},
        {"vantor/lib/tumbler/fonts/Hacked-KerX.ttf", "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf",
         "splash title", "League Spartan Black", kOfl},
        {"vantor/lib/tumbler/fonts/Oswald-Regular.ttf", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
         "splash subtitle letters", "Bebas Neue Bold", kOfl},
        {"game/fonts/BebasNeue-Bold.otf", "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
         "main-menu game title (frontend.json role \"game\")", "Bebas Neue Bold", kOfl},
    };
    return list;
}

void FontCopier::schedule(JobPool& pool, OutputTree& out) {
    for (const auto& p : placements()) {
        // The row is captured by value but the output tree by reference, so the tree must outlive
        // the queued jobs.
        pool.add(p.target, [&out, p]() {
            // Binary mode keeps line-end translation from altering the font data on platforms that
            // do it.
            std::ifstream in(p.source, std::ios::binary);
            // Thrown while the job runs, not while it is being queued, so a missing package shows
            // up for the one target that needs it.
            if (!in) throw std::runtime_error("missing font file " + p.source + " (run tools/setup.sh)");
            std::ostringstream ss;
            ss << in.rdbuf();
            out.write(p.target, ss.str());
        });
    }
    // Calls placements again inside the job, so the note needs no captured copy of the table and
    // does not wait for the copies.
    pool.add("vantor/fonts/FONTS.txt", [&out]() {
        std::ostringstream ss;
        ss << "Fonts of this build: where each file comes from, what it is used for, its licence.\n"
              "All are unmodified copies of the fonts installed by the Debian font packages.\n\n";
        for (const auto& p : placements())
            ss << p.target << "\n    " << p.family << " (" << p.source << ")\n    role: " << p.role
               << "\n    licence: " << p.licence << "\n\n";
        out.write("vantor/fonts/FONTS.txt", ss.str());
    });
}

}  // namespace assetgen
