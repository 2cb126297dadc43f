// regexpr/substitution.hpp: a replacement text with $ references, parsed once and
// expanded for every match.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "regexpr/engine_error.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr::detail {

class Substitution {
  public:
    // Parses `replacement` for a pattern with `groups` groups, of which `names` are
    // named; the first invalid reference is the error, at its position, and the result
    // then holds no pieces.
    Substitution(std::string_view replacement, int groups, std::span<const GroupName> names = {});

    const EngineError& Error() const { return Failure; }

    // Appends the expansion; `group(n)` gives the text of group n (0: the whole
    // match), empty when it took no part.
    template <typename GroupText>
    void AppendTo(std::string& out, GroupText&& group) const {
        for (const Piece& piece : Pieces) {
            if (piece.Group < 0) {
                out.append(piece.Literal);
            } else {
                out.append(group(piece.Group));
            }
        }
    }

  private:
    struct Piece {
        std::string_view Literal;  // when Group < 0
        int Group = -1;
    };
    std::vector<Piece> Pieces;
    EngineError Failure;
};

}  // namespace regexpr::detail
