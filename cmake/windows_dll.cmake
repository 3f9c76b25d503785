# qrsym.dll for Windows: the exports keep their plain names and fixed
# ordinals on every architecture, the library draws with the platform's GDI
# (gdi32, user32), and the C and C++ run-time libraries are linked in.
#
# src/api/qrsym.def lists the exports with their stdcall decoration (@N, the
# argument size in bytes) and their ordinals. 32-bit x86 links with it and
# --kill-at, so that the exported names are plain, and rebuilds the import
# library with dlltool: the linker's own one would name the plain symbols,
# while a caller compiled with the header refers to the decorated ones.
# 64-bit builds have no decoration and link with a copy of the file without
# the suffixes; that plain copy is also the .def file installed for hosts.
#
# Hosts get, beside qrsym.dll: libqrsym.dll.a (GNU linkers), qrsym.lib (an
# import library for MSVC-style linkers such as link.exe and lld-link),
# qrsym.def, and the static library libqrsym_static.a, named apart so that a
# host's `-static -lqrsym` never takes it instead of the import library.

set(QRSYM_DEF_FILE ${PROJECT_SOURCE_DIR}/src/api/qrsym.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QRSYM_DEF_FILE})

set_target_properties(qrsym PROPERTIES PREFIX "" RUNTIME_OUTPUT_NAME qrsym)
# Hosts read the bitmaps with GDI: gdi32 comes with the library.
target_link_libraries(qrsym PRIVATE user32 PUBLIC gdi32)
target_link_libraries(qrsym_static PUBLIC gdi32 user32)
# Release DLLs carry no debug information (the static run-times bring theirs).
target_link_options(qrsym PRIVATE $<$<OR:$<CONFIG:Release>,$<CONFIG:MinSizeRel>>:-s>)

if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL NAMES ${CMAKE_C_COMPILER_TARGET}-dlltool dlltool REQUIRED)
endif()

# The plain copy: decoration (@N joined to a name) and comments removed.
file(STRINGS ${QRSYM_DEF_FILE} qrsym_def_lines)
set(qrsym_def "; Exports of qrsym.dll with their fixed ordinals\n")
foreach(line IN LISTS qrsym_def_lines)
  if(NOT line MATCHES "^;")
    string(REGEX REPLACE "([A-Za-z0-9_])@[0-9]+" "\\1" line "${line}")
    string(APPEND qrsym_def "${line}\n")
  endif()
endforeach()
set(QRSYM_PLAIN_DEF_FILE ${PROJECT_BINARY_DIR}/qrsym.def)
if(EXISTS ${QRSYM_PLAIN_DEF_FILE})
  file(READ ${QRSYM_PLAIN_DEF_FILE} qrsym_old_def)
endif()
if(NOT qrsym_old_def STREQUAL qrsym_def)
  file(WRITE ${QRSYM_PLAIN_DEF_FILE} "${qrsym_def}")
endif()

# qrsym.lib, for MSVC-style linkers: llvm-dlltool makes the short import
# format that lib.exe makes (on i686 it is also what a linker requiring safe
# exception handlers accepts); without it, the mingw dlltool's format.
find_program(QRSYM_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
set(qrsym_implib_dir $<TARGET_LINKER_FILE_DIR:qrsym>)
set(qrsym_msvc_implib ${qrsym_implib_dir}/qrsym.lib)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(qrsym_linked_def ${QRSYM_DEF_FILE})
  set(qrsym_kill_at --kill-at)
  set(qrsym_llvm_machine i386)
else()
  set(qrsym_linked_def ${QRSYM_PLAIN_DEF_FILE})
  set(qrsym_kill_at)
  set(qrsym_llvm_machine i386:x86-64)
endif()
if(QRSYM_LLVM_DLLTOOL)
  set(qrsym_msvc_dlltool ${QRSYM_LLVM_DLLTOOL} -m ${qrsym_llvm_machine} ${qrsym_kill_at}
                         -d ${qrsym_linked_def} -D qrsym.dll -l qrsym.lib)
else()
  message(STATUS "llvm-dlltool not found: qrsym.lib is made with ${CMAKE_DLLTOOL}")
  set(qrsym_msvc_dlltool ${CMAKE_DLLTOOL} ${qrsym_kill_at} --input-def ${qrsym_linked_def}
                         --dllname qrsym.dll --output-lib qrsym.lib)
endif()

# dlltool names an import library's internal symbols after its output file:
# it runs in the output folder with a bare file name.
target_sources(qrsym PRIVATE ${qrsym_linked_def})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  target_link_options(qrsym PRIVATE -Wl,--kill-at)
  add_custom_command(TARGET qrsym POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${QRSYM_DEF_FILE} --dllname qrsym.dll
            --output-lib $<TARGET_LINKER_FILE_NAME:qrsym>
    COMMAND ${qrsym_msvc_dlltool}
    WORKING_DIRECTORY ${qrsym_implib_dir}
    COMMENT "Import libraries of qrsym.dll with the stdcall symbols")
else()
  add_custom_command(TARGET qrsym POST_BUILD
    COMMAND ${qrsym_msvc_dlltool}
    WORKING_DIRECTORY ${qrsym_implib_dir}
    COMMENT "Import library of qrsym.dll for MSVC-style linkers")
endif()

include(GNUInstallDirs)
install(FILES ${qrsym_msvc_implib} ${QRSYM_PLAIN_DEF_FILE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
