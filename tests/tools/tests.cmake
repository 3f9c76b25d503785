# Settings of the program's test suite (test_tools): where the program and
# the tools that build the C host are, and what reads PNG, SVG and EPS output.
if(NOT TARGET test_tools)
  return()
endif()
if(NOT TARGET qrsym_cli)
  message(FATAL_ERROR "tests/tools tests the qrsym program: configure with QRSYM_BUILD_TOOLS=ON")
endif()
find_package(PNG REQUIRED)
find_program(QRSYM_RSVG_CONVERT rsvg-convert)
if(NOT QRSYM_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian librsvg2-bin) is needed to read SVG output in tests; "
                      "scripts/install-deps.sh --tests installs it")
endif()
find_program(QRSYM_GHOSTSCRIPT gs)
if(NOT QRSYM_GHOSTSCRIPT)
  message(FATAL_ERROR "Ghostscript (Debian ghostscript) is needed to read EPS output in tests; "
                      "scripts/install-deps.sh --tests installs it")
endif()
set(QRSYM_HOST_FLAGS "")
if(QRSYM_SANITIZE)
  set(QRSYM_HOST_FLAGS "-fsanitize=address,undefined")
endif()
# forkpty (the pseudo-terminal tests) lives in libutil on older C libraries.
# The program's parts give the tests its option table.
target_link_libraries(test_tools PRIVATE PNG::PNG util qrsym_cli_parts)
target_compile_definitions(test_tools PRIVATE
  QRSYM_CLI_PATH="$<TARGET_FILE:qrsym_cli>"
  QRSYM_BUILD_DIR="${CMAKE_BINARY_DIR}"
  QRSYM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  QRSYM_C_COMPILER="${CMAKE_C_COMPILER}"
  QRSYM_CMAKE_COMMAND="${CMAKE_COMMAND}"
  QRSYM_PKG_CONFIG="${PKG_CONFIG_EXECUTABLE}"
  QRSYM_OBJDUMP="${CMAKE_OBJDUMP}"
  QRSYM_RSVG_CONVERT="${QRSYM_RSVG_CONVERT}"
  QRSYM_GHOSTSCRIPT="${QRSYM_GHOSTSCRIPT}"
  QRSYM_HOST_FLAGS="${QRSYM_HOST_FLAGS}"
  QRSYM_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
  QRSYM_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}"
  QRSYM_INSTALL_INCLUDEDIR="${CMAKE_INSTALL_INCLUDEDIR}"
  QRSYM_INSTALL_MANDIR="${CMAKE_INSTALL_MANDIR}")
add_dependencies(test_tools qrsym_cli qrsym)
