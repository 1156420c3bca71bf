# Helpers shared by every folder.
#
# mrlk_library(NAME DIR...) makes a static library of every .cpp/.c under the
# given folders (no list to edit when a file is added). A folder with no source
# yet makes no library.
set(MRLK_WIN32_LIBS ws2_32 wsock32 iphlpapi rpcrt4 winmm wininet comctl32 comdlg32
    msimg32 gdi32 user32 ole32 oleaut32 uuid shell32 advapi32 kernel32)
set_property(GLOBAL PROPERTY MRLK_LIBRARIES "")

function(mrlk_library name)
  set(srcs "")
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set_property(GLOBAL APPEND PROPERTY MRLK_LIBRARIES ${name})
  endif()
endfunction()

# Links the target with every library of the project in one group (the
# subsystems reach each other only through interfaces, but the linker still
# needs them together), the cross-built libraries and the Win32 import libraries.
function(mrlk_link_all target)
  get_property(libs GLOBAL PROPERTY MRLK_LIBRARIES)
  target_link_libraries(${target} PRIVATE -Wl,--start-group ${libs} ${ARGN}
      ${MRLK_IMAGE_LIBS} z -Wl,--end-group ${MRLK_WIN32_LIBS})
endfunction()

# Image libraries, when present in the prefix.
set(MRLK_IMAGE_LIBS "")
foreach(lib tiff png16 jpeg gif)
  if(EXISTS ${MRLK_DEPS_PREFIX}/lib/lib${lib}.a)
    list(APPEND MRLK_IMAGE_LIBS ${MRLK_DEPS_PREFIX}/lib/lib${lib}.a)
  endif()
endforeach()

# Precompiled headers for the C++ targets of the project: the Win32 and C++ library headers
# (and GoogleTest's for the test programs) cost more to parse than most of our sources do to
# compile. Targets of the same flags share one (the libraries, the test programs); a target
# of one or two sources gets none (it would only pay for making them), nor one with C sources.
# Called once at the end of the top-level CMakeLists.txt, when every target exists.
# MRLK_PCH=OFF builds without.
option(MRLK_PCH "Precompile the system headers" ON)
set(MRLK_PCH_HEADERS <winsock2.h> <windows.h> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
    <algorithm> <functional> <map> <memory> <string> <vector>)

function(_mrlk_targets_under dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _mrlk_targets_under(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The target making the headers for targets of the given kind, definitions and options (made
# at the first one's call): a library of one empty source, named mrlk_pch_<n>, in out.
function(_mrlk_pch_owner kind defs options out)
  get_property(keys GLOBAL PROPERTY _MRLK_PCH_KEYS)
  string(REPLACE ";" "," key "${kind}|${defs}|${options}")
  list(FIND keys "${key}" n)
  if(n LESS 0)
    list(LENGTH keys n)
    set_property(GLOBAL APPEND PROPERTY _MRLK_PCH_KEYS "${key}")
    set(owner mrlk_pch_${n})
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/${owner}.cpp CONTENT "// precompiled headers only\n")
    add_library(${owner} STATIC ${CMAKE_BINARY_DIR}/pch/${owner}.cpp)
    set_target_properties(${owner} PROPERTIES COMPILE_DEFINITIONS "${defs}" COMPILE_OPTIONS "${options}")
    set(headers ${MRLK_PCH_HEADERS})
    if(kind STREQUAL "test")
      list(APPEND headers <gtest/gtest.h>)
      target_link_libraries(${owner} PRIVATE gtest)
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  set(${out} mrlk_pch_${n} PARENT_SCOPE)
endfunction()

function(mrlk_precompile_headers)
  if(NOT MRLK_PCH)
    return()
  endif()
  _mrlk_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(srcs ${target} SOURCES)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY)$" OR NOT srcs)
      continue()
    endif()
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" ours)
    set(others ${srcs})
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    list(FILTER others INCLUDE REGEX "\\.(c|cc|cxx)$")
    list(LENGTH srcs count)
    if(NOT ours OR count LESS 3 OR others)  # GoogleTest's own, too few sources to gain, or C too
      continue()
    endif()
    set(kind library)
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(libs MATCHES "(^|;)(gtest|gtest_main|test_fixtures)(;|$)")
      set(kind test)
    endif()
    get_property(defs TARGET ${target} PROPERTY COMPILE_DEFINITIONS)
    get_property(options TARGET ${target} PROPERTY COMPILE_OPTIONS)
    _mrlk_pch_owner(${kind} "${defs}" "${options}" owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()

# mrlk_split_debug(TARGET) ships the program without its debug information: after
# each link the DWARF sections go to <name>.debug beside it (for crash reports),
# the program keeps only a link to that file (name and CRC), and what runs,
# tests included, is the stripped program.
function(mrlk_split_debug target)
  set(exe $<TARGET_FILE_NAME:${target}>)
  set(debug $<TARGET_FILE_BASE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${exe} ${debug}
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=${debug} ${exe}
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      COMMENT "Splitting the debug information off ${target}"
      VERBATIM)
endfunction()
