// bench/engine.cpp: the engine registry. The list is a function-local static so that
// registration from other files' static initialisers finds it constructed.
#include <algorithm>

#include "engine.hpp"

namespace bench {
namespace {

std::vector<EngineInfo>& Registry() {
    static std::vector<EngineInfo> engines;
    return engines;
}

}  // namespace

bool RegisterEngine(EngineInfo info) {
    Registry().push_back(std::move(info));
    return true;
}

std::vector<EngineInfo> Engines() {
    std::vector<EngineInfo> engines = Registry();
    std::ranges::sort(engines, {}, &EngineInfo::Rank);
    return engines;
}

}  // namespace bench
