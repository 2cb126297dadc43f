// tests/engine/raised.hpp: catching the engine's exception in a test.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "regexpr/regex.hpp"

namespace regexpr::testing {

// The RegexError that `operation` raised, or nothing when it returned.
template <typename Operation>
std::optional<RegexError> Raised(Operation&& operation) {
    try {
        operation();
    } catch (const RegexError& error) {
        return error;
    }
    return std::nullopt;
}

// Checks that `operation` raises `code` with exactly `message` and position `position`.
template <typename Operation>
void ExpectRaised(Operation&& operation, int32_t code, const std::string& message,
                  int32_t position = 0) {
    const std::optional<RegexError> error = Raised(operation);
    ASSERT_TRUE(error.has_value()) << "no RegexError; expected " << code;
    EXPECT_EQ(error->ErrorId, code);
    EXPECT_EQ(std::string(error->what()), message);
    EXPECT_EQ(error->ErrorPos, position);
}

}  // namespace regexpr::testing
