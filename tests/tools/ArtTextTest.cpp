// Words painted by the art sources: the sign faces have capitals only, so a small letter in them
// is drawn as a capital and "Cl" on a tub reads "CL". Text that needs small letters takes
// another face.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/AssetFiles.h"

namespace fs = std::filesystem;

namespace {

void findCapsOnlyLowercase(const nlohmann::json& node, const std::string& where, std::vector<std::string>& out) {
    if (node.is_object()) {
        const std::string font = node.value("font", "");
        if (node.value("type", "") == "text" && (font == "sign" || font == "signBold")) {
            const std::string text = node.value("text", "");
            for (char c : text)
                if (c >= 'a' && c <= 'z') {
                    out.push_back(where + ": \"" + text + "\" in " + font);
                    break;
                }
        }
        for (const auto& [key, child] : node.items()) findCapsOnlyLowercase(child, where, out);
    } else if (node.is_array()) {
        for (const auto& child : node) findCapsOnlyLowercase(child, where, out);
    }
}

TEST(ArtText, NoSmallLettersInTheCapitalsOnlyFaces) {
    const fs::path game = fs::path(assetfiles::sourceDir()) / "game";
    ASSERT_TRUE(fs::is_directory(game));
    std::vector<std::string> found;
    int sources = 0;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (entry.path().filename() != "art.json") continue;
        std::ifstream in(entry.path());
        const auto source = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(source.is_discarded()) << entry.path();
        ++sources;
        findCapsOnlyLowercase(source, fs::relative(entry.path(), game).string(), found);
    }
    EXPECT_GT(sources, 0);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
