# Checks qrsym.lib with nm when no MSVC-style linker is at hand: it imports
# every export of the module-definition file from qrsym.dll, under the symbol a
# caller compiled with the header refers to (on 32-bit x86 the stdcall one).
#   cmake -DNM=... -DLIB=qrsym.lib -DDEF=qrsym.def -DBITS=32|64 -P check_import_library.cmake
cmake_minimum_required(VERSION 3.16)

execute_process(COMMAND ${NM} ${LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${LIB} failed")
endif()
file(STRINGS ${DEF} def_lines REGEX "^[ \t]+[A-Za-z_]")
set(failed FALSE)
foreach(line IN LISTS def_lines)
  string(REGEX MATCH "[A-Za-z_][A-Za-z0-9_]*(@[0-9]+)?" name "${line}")
  if(BITS EQUAL 32)
    set(symbol "__imp__${name}")
  else()
    string(REGEX REPLACE "@[0-9]+$" "" symbol "${name}")
    set(symbol "__imp_${symbol}")
  endif()
  if(NOT symbols MATCHES " I ${symbol}\n")
    message(SEND_ERROR "${LIB} has no import symbol ${symbol}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "qrsym.lib check failed")
endif()
