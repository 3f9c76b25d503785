# Test set-up of the Windows builds.

# GoogleTest, compiled from the sources Debian ships (package googletest) with
# the same compiler as the library. GoogleTest needs std::mutex: with mingw-w64
# that is the posix thread variant of the compiler (see cmake/toolchains/).
set(QRSYM_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(qrsym_gtest_dir ${QRSYM_GOOGLETEST_SOURCE_DIR}/googletest)
set(qrsym_gmock_dir ${QRSYM_GOOGLETEST_SOURCE_DIR}/googlemock)
if(NOT EXISTS ${qrsym_gtest_dir}/src/gtest-all.cc OR NOT EXISTS ${qrsym_gmock_dir}/src/gmock-all.cc)
  message(FATAL_ERROR "GoogleTest sources not found in ${QRSYM_GOOGLETEST_SOURCE_DIR}; "
                      "install them with:  sudo apt-get install googletest")
endif()
find_package(Threads REQUIRED)
add_library(qrsym_gtest STATIC ${qrsym_gtest_dir}/src/gtest-all.cc
                               ${qrsym_gmock_dir}/src/gmock-all.cc)
target_include_directories(qrsym_gtest SYSTEM PUBLIC ${qrsym_gtest_dir}/include
                                                     ${qrsym_gmock_dir}/include)
target_include_directories(qrsym_gtest PRIVATE ${qrsym_gtest_dir} ${qrsym_gmock_dir})
target_link_libraries(qrsym_gtest PUBLIC Threads::Threads)
# Not our code: built without the project's warning flags.
set_target_properties(qrsym_gtest PROPERTIES COMPILE_OPTIONS "")
add_library(qrsym_gtest_main STATIC ${qrsym_gtest_dir}/src/gtest_main.cc)
target_link_libraries(qrsym_gtest_main PUBLIC qrsym_gtest)
set_target_properties(qrsym_gtest_main PROPERTIES COMPILE_OPTIONS "")
add_library(GTest::gtest ALIAS qrsym_gtest)
add_library(GTest::gmock ALIAS qrsym_gtest)
add_library(GTest::gtest_main ALIAS qrsym_gtest_main)
add_library(GTest::gmock_main ALIAS qrsym_gtest_main)

# Test programs run under wine when cross-compiling, each in a prefix kept in
# the build tree (scripts/windows-test.sh removes it afterwards).
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/windows-run.sh
                                    ${CMAKE_BINARY_DIR}/wineprefix)
endif()

# Folders whose tests cannot run on Windows: the round trips through the
# decoders (Linux libraries) and the command-line program.
set(QRSYM_WINDOWS_SKIPPED_TEST_FOLDERS roundtrip tools)
foreach(folder IN LISTS QRSYM_WINDOWS_SKIPPED_TEST_FOLDERS)
  message(STATUS "Windows: not built: tests/${folder}")
endforeach()

# Tests that check what only the library's own GDI layer does (its memory
# comes from the library's allocator; the real GDI takes it elsewhere).
set(QRSYM_WINDOWS_EXCLUDED_TESTS RendererTest.AFailedBitmapAllocationGivesNull)
foreach(test IN LISTS QRSYM_WINDOWS_EXCLUDED_TESTS)
  message(STATUS "Windows: not run (own GDI layer): ${test}")
endforeach()

# Sorts the test sources in the list `sources_var` for Windows. Left out
# whole: the tests of the library's own GDI layer (gdi_*.cpp; the platform's
# GDI decides its own limits there), files built on POSIX interfaces
# (processes, resource limits, symbolic links) and files that decode outside
# their test bodies. Of the other files, the tests whose bodies decode with
# zxing-cpp or zbar (Linux libraries) are named in `excluded_var` as gtest
# patterns, together with QRSYM_WINDOWS_EXCLUDED_TESTS.
function(qrsym_windows_test_sources sources_var excluded_var)
  set(kept)
  set(excluded ${QRSYM_WINDOWS_EXCLUDED_TESTS})
  foreach(source IN LISTS ${sources_var})
    get_filename_component(file ${source} NAME)
    if(file MATCHES "^gdi_")
      message(STATUS "Windows: not built (own GDI layer): ${source}")
      continue()
    endif()
    # The source as a list of lines: the characters a CMake list gives a
    # meaning to (";", "[", "]", "\\") are replaced first, or a test's data
    # such as "[01]..." would join lines and hide the tests after it.
    file(READ ${source} content)
    string(REPLACE ";" "," content "${content}")
    string(REPLACE "[" "(" content "${content}")
    string(REPLACE "]" ")" content "${content}")
    string(REPLACE "\\" "/" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(test "")  # the test whose body the line is in; "" before the first
    set(pending FALSE)  # a test macro whose name is on the next line
    set(posix FALSE)
    set(decodes_outside FALSE)
    set(decoding_tests)
    foreach(line IN LISTS lines)
      if(pending AND line MATCHES "^[ \t]*([A-Za-z0-9_]+)")
        set(test "${test}${CMAKE_MATCH_1}${suffix}")
        set(pending FALSE)
      elseif(line MATCHES "^(TEST|TEST_F|TEST_P)\\(([A-Za-z0-9_]+),[ \t]*([A-Za-z0-9_]*)")
        set(prefix "")
        set(suffix "")
        if(CMAKE_MATCH_1 STREQUAL "TEST_P")
          set(prefix "*/")
          set(suffix "/*")
        endif()
        set(test "${prefix}${CMAKE_MATCH_2}.")
        if(CMAKE_MATCH_3 STREQUAL "")
          set(pending TRUE)
        else()
          set(test "${test}${CMAKE_MATCH_3}${suffix}")
        endif()
      elseif(line MATCHES "^#include <(unistd|sys/wait|sys/resource|sys/mman|dlfcn|pthread)\\.h>")
        set(posix TRUE)
      elseif(line MATCHES "DecodeZxing|DecodeZbar|#include <(ZXing/|zbar)")
        if(test STREQUAL "")
          set(decodes_outside TRUE)
        else()
          list(APPEND decoding_tests "${test}")
        endif()
      endif()
    endforeach()
    if(posix)
      message(STATUS "Windows: not built (POSIX interfaces): ${source}")
    elseif(decodes_outside)
      message(STATUS "Windows: not built (decoders): ${source}")
    else()
      list(APPEND kept ${source})
      list(REMOVE_DUPLICATES decoding_tests)
      foreach(t IN LISTS decoding_tests)
        message(STATUS "Windows: not run (decoders): ${t}")
      endforeach()
      list(APPEND excluded ${decoding_tests})
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
  set(${excluded_var} ${excluded} PARENT_SCOPE)
endfunction()
