# Shared helpers for the per-folder libraries and test executables.

set(TARNVELLE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Precompiled headers: one set for the libraries without widgets, one for those that draw,
# one for the tests. Each target builds its own, since flags and definitions differ.
option(TARNVELLE_PCH "Precompile the common Qt and standard headers" OFF)
set(TARNVELLE_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)
function(tarnvelle_pch target kind)
  if(TARNVELLE_PCH)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${TARNVELLE_PCH_DIR}/${kind}.h>")
  endif()
endfunction()

# Unity builds: a target's .cpp files are compiled in batches, each batch one translation unit,
# so the Qt, standard and GoogleTest headers are read, and their inline code generated, once per
# batch instead of once per file. The clean test build (scripts/test) turns them on; a developer
# build keeps one object per file unless asked. Files whose file-local names clash with another
# file's are kept in different batches (APART), files that must be compiled alone are named in
# ALONE (e.g. one that sets a macro before a system header).
option(TARNVELLE_UNITY "Compile each target's sources in batches (unity build)" OFF)
set(TARNVELLE_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

# tarnvelle_unity(<target> SOURCES <files...> [APART "a.cpp,b.cpp" ...] [ALONE <names...>])
# Every APART item lists file names (without folder) of which no two may share a batch.
function(tarnvelle_unity target)
  if(NOT TARNVELLE_UNITY)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;APART;ALONE" ${ARGN})
  set(cpp ${ARG_SOURCES})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  list(SORT cpp)
  set(count 0)
  foreach(file IN LISTS cpp)
    get_filename_component(name ${file} NAME)
    if(name IN_LIST ARG_ALONE)
      continue()
    endif()
    # Names this file must not share a batch with.
    set(avoid)
    foreach(set IN LISTS ARG_APART)
      string(REPLACE "," ";" members "${set}")
      if(name IN_LIST members)
        list(APPEND avoid ${members})
      endif()
    endforeach()
    list(REMOVE_ITEM avoid ${name})
    # First batch with room and without a clashing file.
    set(chosen -1)
    if(count GREATER 0)
      math(EXPR last "${count} - 1")
      foreach(i RANGE ${last})
        list(LENGTH batch_${i} size)
        if(size LESS TARNVELLE_UNITY_BATCH)
          set(clash OFF)
          foreach(other IN LISTS avoid)
            if(other IN_LIST batch_${i})
              set(clash ON)
            endif()
          endforeach()
          if(NOT clash)
            set(chosen ${i})
            break()
          endif()
        endif()
      endforeach()
    endif()
    if(chosen EQUAL -1)
      set(chosen ${count})
      math(EXPR count "${count} + 1")
    endif()
    list(APPEND batch_${chosen} ${name})
    set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${chosen})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes an included .cpp for a header and warns of every test fixture in an anonymous
  # namespace; in a file of its own that is what the namespace is for.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# tarnvelle_library(<name> <folder> DEPS <targets...>)
# One static library per source folder; every .cpp/.h in the folder belongs to it.
function(tarnvelle_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;APART;ALONE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    # A folder that has no code yet still offers its include path and dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${TARNVELLE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tarnvelle_unity(${name} SOURCES ${cpp} APART ${ARG_APART} ALONE ${ARG_ALONE})
  if("Qt6::Widgets" IN_LIST ARG_DEPS)
    tarnvelle_pch(${name} widgets)
  else()
    tarnvelle_pch(${name} core)
  endif()
endfunction()

# tarnvelle_test(<name> DEPS <targets...> [COST <seconds>] [APART ...] [ALONE ...])
# One GoogleTest executable per test folder, registered with ctest. COST, about the seconds the
# test takes, lets a parallel ctest start the long ones first in a fresh build folder, which
# has no timings of its own yet, so they do not run alone at the end.
function(tarnvelle_test name)
  cmake_parse_arguments(ARG "" "COST" "DEPS;APART;ALONE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A developer may build just some test files: -DTARNVELLE_TEST_ONLY="test_theme|test_money".
  if(TARNVELLE_TEST_ONLY)
    list(FILTER sources INCLUDE REGEX "(${TARNVELLE_TEST_ONLY})\\.(cpp|h)$")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${TARNVELLE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tarnvelle_test_support GTest::gtest Qt6::Test)
  tarnvelle_unity(${name} SOURCES ${sources} APART ${ARG_APART} ALONE ${ARG_ALONE})
  tarnvelle_pch(${name} tests)
  # Logos picked in tests are read by the helper program.
  if(TARGET tarnvelle-logo-reader)
    add_dependencies(${name} tarnvelle-logo-reader)
  endif()
  target_compile_definitions(${name} PRIVATE
    TARNVELLE_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARNVELLE_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/artifacts")
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/run_test $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Europe/Berlin;LANG=en_US.UTF-8;LC_ALL=C.UTF-8"
    TIMEOUT 600)
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()
