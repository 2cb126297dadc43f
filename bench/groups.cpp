// bench/groups.cpp: the registry of the groups table's engines (a function-local static,
// so that registration from other files' static initialisers finds it constructed).
#include "groups.hpp"

#include <algorithm>

namespace bench {
namespace {

std::vector<GroupEngine>& Registry() {
    static std::vector<GroupEngine> engines;
    return engines;
}

}  // namespace

bool RegisterGroupEngine(GroupEngine engine) {
    Registry().push_back(std::move(engine));
    return true;
}

std::vector<GroupEngine> GroupEngines() {
    std::vector<GroupEngine> engines = Registry();
    std::ranges::sort(engines, {}, &GroupEngine::Rank);
    return engines;
}

size_t StepOverCharacter(std::string_view subject, size_t at, bool utf8) {
    if (!utf8 || at >= subject.size()) return 1;
    size_t step = 1;
    while (at + step < subject.size() &&
           (static_cast<unsigned char>(subject[at + step]) & 0xC0) == 0x80) {
        ++step;
    }
    return step;
}

}  // namespace bench
