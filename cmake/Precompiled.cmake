# The heavy headers nearly every file of a target includes, parsed once per target.
function(lidomere_precompiled target)
  target_precompile_headers(${target} PRIVATE
    <nlohmann/json.hpp> <string> <vector> <memory> <functional> <optional> <map>
    <unordered_map> <algorithm> <filesystem> ${ARGN})
endfunction()
