# How the sources are compiled: through ccache when it is installed, and with
# precompiled headers for the heavy headers that nearly every file includes.

option(TANDREL_CCACHE "Compile through ccache when it is installed" ON)
# The folder of the whole source tree; a project in a subfolder (fuzz/) names it.
if(NOT TANDREL_WURZEL)
  set(TANDREL_WURZEL ${PROJECT_SOURCE_DIR})
endif()
if(TANDREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(TANDREL_CCACHE_PROGRAMM ccache)
  if(TANDREL_CCACHE_PROGRAMM)
    # The cache stays where ccache keeps it (outside the source tree), so a
    # fresh clone reuses what an earlier one compiled. pch_defines and
    # time_macros let ccache cache files built with a precompiled header; the
    # file-time sloppinesses keep a fresh checkout's new file times from
    # counting as changes (contents are still hashed). Paths below the source
    # tree are hashed relative to it, so clones in other folders hit too.
    # Depend mode takes the headers from the compiler's own dependency list
    # instead of running the preprocessor once more for every miss.
    set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${TANDREL_WURZEL}" CCACHE_NOHASHDIR=true CCACHE_DEPEND=true
      ${TANDREL_CCACHE_PROGRAMM})
  endif()
endif()

option(TANDREL_VORKOMPILIERT "Precompile the heavy common headers" ON)
# clang writes a time stamp into a precompiled header. Without it, equal
# sources give an equal header, so ccache recognises the files that use it as
# unchanged, in a fresh clone too.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# The standard headers and JSON library that most of the code includes. The
# Tcl/Tk and X11 headers stay out: their macros (None, Status, Bool) would
# leak into every file.
set(TANDREL_GEMEINSAME_KOEPFE
  <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <string> <string_view> <thread> <utility> <vector>
  <nlohmann/json.hpp>)

option(TANDREL_STAPEL "Compile the sources in batches (unity build)" ON)

# Compiles a target's sources in batches of eight: most of a file's time goes
# into the same standard, JSON and assertion templates, which a batch
# instantiates once. Names in a source file's anonymous namespace therefore
# need to differ from those of the other files of its target.
function(tandrel_stapeln ziel)
  set_target_properties(${ziel} PROPERTIES UNITY_BUILD ${TANDREL_STAPEL} UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# Gives a target a precompiled header of the common headers and any extra ones.
function(tandrel_vorkompilieren ziel)
  if(TANDREL_VORKOMPILIERT)
    target_precompile_headers(${ziel} PRIVATE ${TANDREL_GEMEINSAME_KOEPFE} ${ARGN})
  endif()
endfunction()
