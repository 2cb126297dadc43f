// regexpr/compiler.hpp: the two-pass compiler from an expression to a CompiledPattern.
// A compilation runs the parser (parser.hpp) once over an emitter that sizes and
// writes at once; should that pass stop, it runs the parser over a sizing emitter,
// allocates the program and runs it again over a writing emitter, which decide the
// error. Then it analyses the finished program (analysis.hpp). What it produces is
// immutable.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "regexpr/compiled.hpp"
#include "regexpr/engine_error.hpp"
#include "regexpr/pattern.hpp"

namespace regexpr::detail {

// The compiled pattern, or the error (code and position) that stopped the compilation.
struct CompileResult {
    std::unique_ptr<CompiledPattern> Compiled;  // null exactly when Error is set
    EngineError Error;
};

// Compiles `expression` as the engine sees it: up to its first NUL byte.
CompileResult Compile(std::string_view expression, CompileSettings settings);

// The same into `out` for an expression that holds no NUL byte and is followed by one,
// as the text of a std::string is (the parser reads it where it lies, without a copy);
// `out` is a CompiledPattern just made (default-initialised, as
// std::make_shared_for_overwrite leaves it), for an owner that keeps the pattern inside
// a block of its own; the error that stopped the compilation, if any, which leaves
// `out` fit only to be destroyed.
EngineError CompileInto(std::string_view text, CompileSettings settings, CompiledPattern& out);

// What the parser notes about constructs other dialects read otherwise, including the
// construct that stops the compilation, if any. Emits no program.
std::vector<CompileNote> CollectNotes(std::string_view expression, const CompileSettings& settings);

}  // namespace regexpr::detail
