# tests/layers/check_layers.cmake: fails when a file of the engine includes across its
# layer's bounds, or when the tool or the workbench includes an internal header of the
# engine. Every file must be listed in exactly one layer, so that a new file is placed
# on purpose. Run with -DREGEXPR_ROOT=<repository>.
cmake_minimum_required(VERSION 3.25)

# Layer of each file, and the layers its includes may come from.
set(format_files program.hpp modifiers.hpp engine_error.hpp dump.hpp dump.cpp memo_rows.hpp
    utf8.hpp utf8_sequences.hpp unicode.hpp unicode_properties.cpp unicode_tables.cpp
    memo_rows.cpp first_chars.hpp first_chars.cpp published_once.hpp small_list.hpp)
set(format_may format public)
set(compiled_files compiled.hpp search_plan.hpp search_plan.cpp byte_search.hpp byte_search.cpp
    byte_frequency.hpp backtrack_tables.cpp
    nfa.hpp nfa_builder.cpp nfa_listing.cpp one_pass.hpp one_pass.cpp literal_set.hpp literal_set.cpp)
set(compiled_may compiled format public)
set(compiler_files compiler.hpp compiler.cpp parser.hpp atoms.cpp brackets.cpp
  extended_atoms.cpp extended_brackets.cpp extended_repeats.cpp emitter.hpp
    fixed_width.hpp fixed_width.cpp fixed_prefix.hpp fixed_prefix.cpp
    emitter.cpp set_builder.hpp set_builder.cpp analysis.hpp analysis.cpp
    case_flip.hpp case_flip.cpp
    utf8_atoms.cpp code_point_set.hpp code_point_set.cpp)
set(compiler_may compiler compiled format public)
set(matcher_files matcher.hpp matcher.cpp match_scratch.cpp search.cpp search_budget.cpp
    submatch_marks.cpp pike_vm.hpp pike_vm.cpp lazy_dfa.hpp lazy_dfa.cpp automaton_search.cpp
    candidate_tries.cpp
    memo.hpp memo.cpp backtrack_frame.hpp backtrack_stack.hpp backtrack_stack.cpp)
set(matcher_may matcher compiled format public)
set(public_files common.hpp errors.hpp errors.cpp regex.hpp pattern.hpp escape.cpp)
set(public_may public)
set(objects_files regex.cpp pattern.cpp limit_rules.hpp substitution.hpp substitution.cpp
    candidate_finder.cpp)
set(objects_may objects compiler matcher compiled format public)
set(layers format compiled compiler matcher public objects)

foreach(layer IN LISTS layers)
  foreach(file IN LISTS ${layer}_files)
    set(layer_of_${file} ${layer})
  endforeach()
endforeach()

set(problems "")
# The public headers live apart in include/regexpr/, the internals and every source
# file in regexpr/; both are included as "regexpr/<file>".
set(public_dir ${REGEXPR_ROOT}/include/regexpr)
set(internal_dir ${REGEXPR_ROOT}/regexpr)
file(GLOB public_headers RELATIVE ${public_dir} ${public_dir}/*.hpp)
file(GLOB internals RELATIVE ${internal_dir} ${internal_dir}/*.hpp ${internal_dir}/*.cpp)
foreach(file IN LISTS public_headers)
  if(NOT layer_of_${file} STREQUAL "public" OR file MATCHES "\\.cpp$")
    string(APPEND problems "  include/regexpr/${file}: not a public header\n")
  endif()
  set(dir_of_${file} ${public_dir})
endforeach()
foreach(file IN LISTS internals)
  if(DEFINED dir_of_${file})
    string(APPEND problems "  regexpr/${file}: also in include/regexpr/\n")
  elseif(file MATCHES "\\.hpp$" AND layer_of_${file} STREQUAL "public")
    string(APPEND problems "  regexpr/${file}: a public header belongs in include/regexpr/\n")
  endif()
  set(dir_of_${file} ${internal_dir})
endforeach()
set(sources ${public_headers} ${internals})
foreach(file IN LISTS sources)
  if(NOT DEFINED layer_of_${file})
    string(APPEND problems "  ${file}: in no layer; add it to check_layers.cmake\n")
    continue()
  endif()
  set(layer ${layer_of_${file}})
  file(STRINGS ${dir_of_${file}}/${file} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" target "${line}")
    if(NOT target MATCHES "^regexpr/")
      string(APPEND problems "  ${file}: includes ${target}, which is not part of the engine\n")
      continue()
    endif()
    string(REGEX REPLACE "^regexpr/" "" target "${target}")
    set(target_layer "${layer_of_${target}}")
    if(NOT target_layer IN_LIST ${layer}_may)
      string(APPEND problems
        "  ${file} (${layer}) includes ${target} (${target_layer}), out of its reach\n")
    endif()
  endforeach()
endforeach()

# The tool and the workbench are users of the engine like any other: public headers only.
foreach(user tool cli)
  file(GLOB_RECURSE user_files RELATIVE ${REGEXPR_ROOT} ${REGEXPR_ROOT}/${user}/*.hpp
       ${REGEXPR_ROOT}/${user}/*.cpp)
  foreach(file IN LISTS user_files)
    file(STRINGS ${REGEXPR_ROOT}/${file} includes REGEX "^#include \"regexpr/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"regexpr/([^\"]*)\".*" "\\1" target "${line}")
      if(NOT EXISTS ${public_dir}/${target})
        string(APPEND problems "  ${file}: includes regexpr/${target}, internal to the engine\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "include graph of the engine crosses its layers:\n${problems}")
endif()
message(STATUS "include graph of the engine: every include within its layer")
