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
