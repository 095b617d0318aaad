#pragma once
// Readers of layer keys that the vocabulary and the furniture share.

#include <string>
#include <vector>

#include "FontBook.h"
#include "Params.h"

namespace assetgen {

double smoothstep(double a, double b, double x);
// "align": left -1, centre 0, right 1.
int alignNamed(const Params& p, const std::string& key, int fallback);
Face faceNamed(const Params& p, const std::string& key, Face fallback);
std::vector<std::string> splitLines(const std::string& text);

}  // namespace assetgen
