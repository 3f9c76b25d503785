# A Windows host developer's use of an installed cross build: cmake --install
# into a fresh prefix, then the C host of examples/ built against it through
# the CMake package and through pkg-config (linked with -static, which must
# still take the import library), each run beside the installed qrsym.dll.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DTOOLCHAIN=...
#         -DC_COMPILER=... -DPKG_CONFIG=... -DOBJDUMP=... -DEMULATOR=... -P installed_host.cmake
cmake_minimum_required(VERSION 3.18)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file bin/qrsym.dll lib/libqrsym.dll.a lib/qrsym.lib lib/qrsym.def lib/libqrsym_static.a
             include/qrsym/workspace.h include/qrsym/gdi.h include/qrsym/qrsym.h
             lib/pkgconfig/qrsym.pc lib/cmake/qrsym/qrsymConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${prefix}/lib/libqrsym.a)
  message(FATAL_ERROR "lib/libqrsym.a would shadow the import library for -static -lqrsym")
endif()

# Runs host.exe (in dir, with qrsym.dll copied beside it); it must pass and
# import qrsym.dll.
function(run_host dir)
  file(COPY ${prefix}/bin/qrsym.dll DESTINATION ${dir})
  run("objdump ${dir}/host.exe" ${OBJDUMP} -p ${dir}/host.exe)
  if(NOT output MATCHES "DLL Name: qrsym.dll")
    message(FATAL_ERROR "${dir}/host.exe does not import qrsym.dll")
  endif()
  run("${dir}/host.exe" ${EMULATOR} ${dir}/host.exe ${dir})
  if(NOT output MATCHES "all checks passed")
    message(FATAL_ERROR "${dir}/host.exe:\n${output}")
  endif()
endfunction()

set(cmake_host ${WORK_DIR}/cmake-host)
run("configuring examples/" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${cmake_host}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
    -Dqrsym_DIR=${prefix}/lib/cmake/qrsym -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${cmake_host})
run("building examples/" ${CMAKE_COMMAND} --build ${cmake_host})
run_host(${cmake_host})

set(pc_host ${WORK_DIR}/pkg-config-host)
file(MAKE_DIRECTORY ${pc_host})
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
run("pkg-config" ${PKG_CONFIG} --cflags --libs qrsym)
separate_arguments(flags UNIX_COMMAND "${output}")
run("compiling host.c" ${C_COMPILER} -std=c99 -static ${SOURCE_DIR}/examples/host.c ${flags}
    -o ${pc_host}/host.exe)
run_host(${pc_host})
