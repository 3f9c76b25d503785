# qrsym.dll for Windows: the exports keep their plain names on every
# architecture, the library draws with the platform's GDI (gdi32, user32),
# and the C and C++ run-time libraries are linked in.
#
# src/api/qrsym.def lists the exports with their stdcall decoration (@N, the
# argument size in bytes). 32-bit x86 links with it and --kill-at, so that the
# exported names are plain, and rebuilds the import library with dlltool:
# the linker's own one would name the plain symbols, while a caller compiled
# with the header refers to the decorated ones. 64-bit builds have no
# decoration and link with a copy of the file without the suffixes.

set(QRSYM_DEF_FILE ${PROJECT_SOURCE_DIR}/src/api/qrsym.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QRSYM_DEF_FILE})

set_target_properties(qrsym PROPERTIES PREFIX "" RUNTIME_OUTPUT_NAME qrsym)
target_link_libraries(qrsym PRIVATE gdi32 user32)
target_link_libraries(qrsym_static PUBLIC gdi32 user32)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_sources(qrsym PRIVATE ${QRSYM_DEF_FILE})
  target_link_options(qrsym PRIVATE -Wl,--kill-at)
  if(NOT CMAKE_DLLTOOL)
    find_program(CMAKE_DLLTOOL NAMES ${CMAKE_C_COMPILER_TARGET}-dlltool dlltool REQUIRED)
  endif()
  add_custom_command(TARGET qrsym POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${QRSYM_DEF_FILE} --dllname qrsym.dll
            --output-lib $<TARGET_LINKER_FILE:qrsym>
    COMMENT "Import library of qrsym.dll with the stdcall symbols")
else()
  file(READ ${QRSYM_DEF_FILE} qrsym_def)
  string(REGEX REPLACE "@[0-9]+" "" qrsym_def "${qrsym_def}")
  set(qrsym_plain_def ${CMAKE_BINARY_DIR}/qrsym.def)
  if(EXISTS ${qrsym_plain_def})
    file(READ ${qrsym_plain_def} qrsym_old_def)
  endif()
  if(NOT qrsym_old_def STREQUAL qrsym_def)
    file(WRITE ${qrsym_plain_def} "${qrsym_def}")
  endif()
  target_sources(qrsym PRIVATE ${qrsym_plain_def})
endif()
