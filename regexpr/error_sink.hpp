// regexpr/error_sink.hpp: how the matcher hands an error to the public object that
// called it, which raises it in its own way. (The compiler returns its errors.)
#pragma once

#include <cstdint>

#include "regexpr/errors.hpp"

namespace regexpr::detail {

// Raise may throw (the usual case) or return; when it returns, the matcher gives up
// the work at hand exactly as the throw would have.
class ErrorSink {
  public:
    virtual void Raise(ErrorCode code, int32_t position) = 0;

  protected:
    ~ErrorSink() = default;
};

// The sink of the modern API: every error becomes a RegexError at once.
class ThrowingSink final : public ErrorSink {
  public:
    [[noreturn]] void Raise(ErrorCode code, int32_t position) override {
        throw RegexError::FromCode(CodeOf(code), position);
    }
};

}  // namespace regexpr::detail
