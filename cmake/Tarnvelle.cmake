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


# tarnvelle_library(<name> <folder> DEPS <targets...>)
# One static library per source folder; every .cpp/.h in the folder belongs to it.
function(tarnvelle_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
  if("Qt6::Widgets" IN_LIST ARG_DEPS)
    tarnvelle_pch(${name} widgets)
  else()
    tarnvelle_pch(${name} core)
  endif()
endfunction()

# tarnvelle_test(<name> DEPS <targets...>)
# One GoogleTest executable per test folder, registered with ctest.
function(tarnvelle_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
endfunction()
