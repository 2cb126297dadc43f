// regexpr/engine_error.hpp: an error of the compiler or the matcher as a value. The
// engine returns it; the public object that called raises it in its own way (Pattern
// as an exception, Regex through its virtual RaiseError).
#pragma once

#include <cstdint>

#include "regexpr/errors.hpp"

namespace regexpr::detail {

struct EngineError {
    ErrorCode Code = ErrorCode::None;
    int32_t Position = 0;  // in the expression, from 0; 0 for a search error

    explicit operator bool() const { return Code != ErrorCode::None; }
};

}  // namespace regexpr::detail
