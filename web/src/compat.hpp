// web/src/compat.hpp: fills in what the C++ library of Debian's emscripten (3.1.6,
// libc++ 14) lacks of C++20 and the engine uses; included before every source.
#pragma once

#include <memory>
#include <type_traits>
#include <version>

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
namespace std {
// As the standard has it for arrays of unknown bound: default-initialised elements.
template <typename T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
template <typename T>
requires(!is_array_v<T>) unique_ptr<T> make_unique_for_overwrite() {
    return unique_ptr<T>(new T);
}
// The object default-initialised, as the standard's; the count in a block of its own.
template <typename T>
requires(!is_array_v<T>) shared_ptr<T> make_shared_for_overwrite() {
    return shared_ptr<T>(new T);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_bit_cast)
namespace std {
// As the standard has it; clang's builtin does the work.
template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
