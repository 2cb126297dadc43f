// tests/compiler/notes_test.cpp: the compiler's notes on constructs other dialects read
// otherwise: which constructs it notes, where, and that it notes them as it reads the
// expression, not as a plain scan of its characters would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regexpr/pattern.hpp"

namespace regexpr::testing {
namespace {

struct Noted {
    NoteKind Kind;
    int32_t Position;
    std::string Text;
    bool operator==(const Noted&) const = default;
};

void PrintTo(const Noted& n, std::ostream* os) {
    *os << "{" << static_cast<int>(n.Kind) << ", " << n.Position << ", \"" << n.Text << "\"}";
}

std::vector<Noted> NotesOf(std::string_view expression, const PatternOptions& options = {}) {
    std::vector<Noted> out;
    for (const CompileNote& note : CompileNotes(expression, options)) {
        out.push_back({note.Kind, note.Position, note.Text});
    }
    return out;
}

struct NoteCase {
    std::string Expression;
    std::vector<Noted> Notes;
};

const NoteCase Cases[] = {
    {"\\bcat\\B", {{NoteKind::EscapedLetter, 0, "\\b"}, {NoteKind::EscapedLetter, 5, "\\B"}}},
    {"\\A\\Z\\z\\G",
     {{NoteKind::EscapedLetter, 0, "\\A"},
      {NoteKind::EscapedLetter, 2, "\\Z"},
      {NoteKind::EscapedLetter, 4, "\\z"},
      {NoteKind::EscapedLetter, 6, "\\G"}}},
    {"x\\w+\\W",
     {{NoteKind::WordWithoutDigits, 1, "\\w"}, {NoteKind::NonWordWithDigits, 4, "\\W"}}},
    // Inside brackets: \w is noted unless the same set takes \d too.
    {"[\\w-]", {{NoteKind::WordWithoutDigits, 1, "\\w"}}},
    {"[\\w\\d][\\d-\\w]", {}},
    {"[\\w][\\d]", {{NoteKind::WordWithoutDigits, 1, "\\w"}}},
    {"[\\b\\D\\S\\W]",
     {{NoteKind::BracketEscapedLetter, 1, "\\b"},
      {NoteKind::BracketEscapedLetter, 3, "\\D"},
      {NoteKind::BracketEscapedLetter, 5, "\\S"},
      {NoteKind::BracketEscapedLetter, 7, "\\W"}}},
    // The upper end of a range is an escape too.
    {"[a-\\b]", {{NoteKind::BracketEscapedLetter, 3, "\\b"}}},
    {"[[:alpha:]][x[:punct:]]",
     {{NoteKind::PosixClassAsSet, 1, "alpha"}, {NoteKind::PosixClassAsSet, 13, "punct"}}},
    // What the compiler reads as something else is not noted: an escaped backslash, a
    // comment, a ']' that is a member, a class outside brackets.
    {"\\\\b(?#\\b)[]\\\\b][:digit:]", {}},
    {"\\d\\s\\D\\S[\\s]", {}},
    // The construct that stops the compilation comes last.
    {"\\b(?:x)", {{NoteKind::EscapedLetter, 0, "\\b"}, {NoteKind::NonCapturingGroup, 2, "(?"}}},
    {"(?i)(?#c)x(?<=y)", {{NoteKind::LookBehind, 10, "(?"}}},
    {"a(?!b)", {{NoteKind::LookAhead, 1, "(?"}}},
    {"(?P<n>a)", {{NoteKind::NamedGroup, 0, "(?"}}},
    {"(?>a)", {{NoteKind::AtomicGroup, 0, "(?"}}},
    {"(?i:a)", {{NoteKind::ScopedModifiers, 0, "(?"}}},
    {"(?:", {{NoteKind::NonCapturingGroup, 0, "(?"}}},
    {"a+?", {{NoteKind::LazyQuantifier, 2, "?"}}},
    {"a{1,2}+", {{NoteKind::PossessiveQuantifier, 6, "+"}}},
    // Errors with nothing foreign about them have no note.
    {"(?x)a**", {}},
    {"a**", {}},
    // The notes stop where the compilation stops.
    {"(\\b\\B", {{NoteKind::EscapedLetter, 1, "\\b"}, {NoteKind::EscapedLetter, 3, "\\B"}}},
    {"[\\b", {{NoteKind::BracketEscapedLetter, 1, "\\b"}}},
    {"a**\\b", {}},
    // The compiler sees the expression up to its first NUL.
    {std::string("\\b\0\\B", 5), {{NoteKind::EscapedLetter, 0, "\\b"}}},
};

TEST(CompileNotes, AsTheCompilerReadsTheExpression) {
    for (const NoteCase& c : Cases) {
        SCOPED_TRACE(c.Expression);
        EXPECT_EQ(NotesOf(c.Expression), c.Notes);
    }
}

// The notes tell where the dialects differ, so either dialect's options give them.
TEST(CompileNotes, TheSameForEitherDialect) {
    for (const NoteCase& c : Cases) {
        SCOPED_TRACE(c.Expression);
        EXPECT_EQ(NotesOf(c.Expression, {.Syntax = Dialect::Classic}), c.Notes);
        EXPECT_EQ(NotesOf(c.Expression, {.Syntax = Dialect::Extended, .IgnoreCase = true}),
                  c.Notes);
    }
}

}  // namespace
}  // namespace regexpr::testing
