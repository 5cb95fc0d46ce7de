# Shared compile settings and the two helpers every folder uses:
#   twk_library(<name> SOURCES ... [DEPS ...])
#   twk_test(<name> SOURCES ... [DEPS ...] [GUI [SCREEN WxHxD]])

add_library(twk_options INTERFACE)
target_compile_options(twk_options INTERFACE -Wall -Wextra -Wpedantic
  # Records are built from partial brace lists on purpose: every field has a default.
  -Wno-missing-field-initializers
  # GCC 12 reports false positives on string concatenation in optimised builds.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
  # Results must not change with the compiler's choice of fused multiply-adds.
  -ffp-contract=off)
if(TWK_WERROR)
  target_compile_options(twk_options INTERFACE -Werror)
endif()
if(TWK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TWK_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Coverage for the fuzzer in every library; the fuzz programs link the fuzzer itself.
  target_compile_options(twk_options INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(twk_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(TWK_SANITIZE)
  target_compile_options(twk_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(twk_options INTERFACE -fsanitize=address,undefined)
endif()

function(twk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC twk_options ${ARG_DEPS})
endfunction()

# A test binary of one folder. Tests that need a display carry the label "gui" and run under
# a private X server of their own (scripts/with-xvfb.sh), with a screen of SCREEN (1024x768x24
# unless given). Tests that run threads of their own ask the test command for PROCESSORS (one
# unless given), so that `ctest -j N` runs no more threads than N; the sources see the number as
# TWK_TEST_PROCESSORS, the search threads their optimizer calls may run.
function(twk_test name)
  if(NOT TWK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "SCREEN;PROCESSORS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1024x768x24)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE twk_options ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TWK_TEST_PROCESSORS=${ARG_PROCESSORS})
  if(ARG_GUI)
    add_test(NAME ${name}
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh ${ARG_SCREEN} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS gui TIMEOUT 300 PROCESSORS ${ARG_PROCESSORS})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 600 PROCESSORS ${ARG_PROCESSORS})
  endif()
endfunction()
