// examples/embed/main.cpp: a small program on the regexpr library. It lists the
// settings in a line with their groups, rewrites a template line the way
// mirev-local does, and shows how a compile error reports itself.
#include <iostream>
#include <string>

#include "regexpr/regex.hpp"

int main() {
    regexpr::Regex regex;

    // \w holds letters and underscore only, so the digits go to the second group.
    regex.SetExpression("(\\w+)=(\\d+)");
    const std::string settings = "width=80 height=24";
    for (bool found = regex.Exec(settings); found; found = regex.ExecNext()) {
        // Positions are 1-based.
        auto group = [&](int n) {
            return settings.substr(regex.MatchPosition(n) - 1, regex.MatchLength(n));
        };
        std::cout << group(1) << ": " << group(2) << '\n';
    }

    regex.SetExpression("%ROOT%");
    std::cout << regex.ReplaceAll("log=%ROOT%/log", "/opt/app") << '\n';

    // Modifiers apply to the next compilation, or recompile the current expression.
    regex.SetModifier(regexpr::ModifierI, true);
    regex.SetExpression("error");
    if (regex.Exec("An ERROR occurred")) std::cout << "found at " << regex.MatchPosition(0) << '\n';

    try {
        regex.SetExpression("a{3,2}");
    } catch (const regexpr::RegexError& error) {
        std::cout << "error " << error.ErrorId << " at " << error.ErrorPos << ": " << error.what()
                  << '\n';
    }
    return 0;
}
