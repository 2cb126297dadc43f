// examples/embed/main.cpp: a small program on the regexpr library. It lists the
// settings in a line with their groups, rewrites a template line the way
// mirev-local does, and shows how a compile error reports itself.
#include <iostream>
#include <string>

#include "regexpr/pattern.hpp"

int main() {
    // \w holds letters and underscore only, so the digits go to the second group.
    const regexpr::Pattern setting("(\\w+)=(\\d+)");
    for (const regexpr::Match& match : setting.FindAll("width=80 height=24")) {
        std::cout << *match.Group(1) << ": " << *match.Group(2) << '\n';
    }
    std::cout << setting.Substitute("width=80", "$2 for $1") << '\n';

    // ReplaceAll inserts its replacement literally.
    std::cout << regexpr::Pattern("%ROOT%").ReplaceAll("log=%ROOT%/log", "/opt/app") << '\n';

    // Positions are 0-based byte offsets.
    const regexpr::Pattern error("error", {.IgnoreCase = true});
    if (const auto match = error.Search("An ERROR occurred")) {
        std::cout << "found at " << match->Start() << '\n';
    }

    try {
        const regexpr::Pattern broken("a{3,2}");
    } catch (const regexpr::RegexError& e) {
        std::cout << "error " << e.ErrorId << " at " << e.ErrorPos << ": " << e.what() << '\n';
    }
    return 0;
}
