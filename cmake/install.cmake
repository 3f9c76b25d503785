# Installation: the libraries, the public headers, the program, its manual
# page, a pkg-config file and a CMake package (find_package(qrsym) gives the
# targets qrsym::qrsym, the shared library, and qrsym::qrsym_static).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QRSYM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qrsym)

install(TARGETS qrsym qrsym_static
        EXPORT qrsymTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/qrsym/workspace.h
              ${PROJECT_SOURCE_DIR}/include/qrsym/export.h
              ${PROJECT_SOURCE_DIR}/include/qrsym/gdi.h
              ${PROJECT_SOURCE_DIR}/include/qrsym/qrsym.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qrsym)

if(TARGET qrsym_cli)
  install(TARGETS qrsym_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/qrsym.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(EXPORT qrsymTargets NAMESPACE qrsym:: DESTINATION ${QRSYM_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qrsymConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/qrsymConfig.cmake
                              INSTALL_DESTINATION ${QRSYM_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qrsymConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/qrsymConfig.cmake ${PROJECT_BINARY_DIR}/qrsymConfigVersion.cmake
        DESTINATION ${QRSYM_INSTALL_CMAKEDIR})

# The .pc file finds the prefix from its own place, so that an installation
# with cmake --install --prefix elsewhere stays usable.
file(RELATIVE_PATH QRSYM_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
set(QRSYM_PC_PREFIX "\${pcfiledir}/${QRSYM_PC_TO_PREFIX}")
string(REGEX REPLACE "/$" "" QRSYM_PC_PREFIX "${QRSYM_PC_PREFIX}")
# Hosts that link the static library with a C compiler name the C++ run-time.
# qrsym.dll carries its own; Windows hosts read its bitmaps with gdi32.
if(WIN32)
  set(QRSYM_PC_LIBS "-lqrsym -lgdi32")
  set(QRSYM_PC_LIBS_PRIVATE "")
else()
  set(QRSYM_PC_LIBS "-lqrsym")
  set(QRSYM_PC_LIBS_PRIVATE "-lstdc++ -lm")
endif()
# The static library draws PNG through libpng and zlib.
if(QRSYM_WITH_PNG)
  string(PREPEND QRSYM_PC_LIBS_PRIVATE "-lpng16 -lz ")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/qrsym.pc.in ${PROJECT_BINARY_DIR}/qrsym.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/qrsym.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
