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

# Removes from the list `var` the test sources that cannot run on Windows:
# the tests of the library's own GDI layer (tests/*/gdi_*.cpp; the platform's
# GDI is used there and decides its own limits) and the files that decode
# with zxing-cpp or zbar.
function(qrsym_windows_test_sources var)
  set(kept)
  foreach(source IN LISTS ${var})
    get_filename_component(file ${source} NAME)
    file(STRINGS ${source} decoder_lines REGEX "DecodeZxing|DecodeZbar|ZXing/|zbar\\.h")
    if(file MATCHES "^gdi_")
      message(STATUS "Windows: not built (own GDI layer): ${source}")
    elseif(decoder_lines)
      message(STATUS "Windows: not built (decoders): ${source}")
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
