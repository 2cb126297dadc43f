// web/src/compat.hpp: fills in what the C++ library of Debian's emscripten (3.1.6,
// libc++ 14) lacks of C++20 and the engine uses; included before every source.
#pragma once

#include <memory>
#include <type_traits>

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
}  // namespace std
#endif
