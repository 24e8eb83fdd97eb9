# SPDX-License-Identifier: MIT
# Holds every #include of the sources under SRC against the layers (cmake -DSRC=dir -P check_layers.cmake).
# Fails, naming each file, line and include, when one crosses a layer the wrong way.
#
#   layer     folder              may include of the project             and of the system
#   rules     game objects        the rules' folders as the rules have   the C++ standard library only
#             lists input         them, platform/, platform/painter/
#   services  platform/           platform/, platform/painter/, system/  the standard library only
#   painter   platform/painter/   platform/painter/                      the standard library only
#   hosts     platform/hosts/     platform/, painter/, hosts/, system/   standard; SDL in host_sdl* only,
#                                                                        POSIX and SDL_syswm.h in
#                                                                        host_sdl_display_x11.cpp only,
#                                                                        windows.h and SDL_syswm.h in
#                                                                        host_sdl_display_windows.cpp only,
#                                                                        Emscripten in host_web.cpp only
#   run       run/                run/, the rules, platform/, painter/,  standard; libpng in png_libpng.cpp,
#                                 system/                                xxhash in screen_hash*, giflib in
#                                                                        gif_giflib.cpp
#   system    system/*.hpp        system/*.hpp                           the standard library only
#             system/posix/*.cpp  system/*.hpp                           standard, POSIX (the only files)
#             system/windows/     system/*.hpp, system/windows/*.hpp     standard, Windows' (the only files)
#             system/page/*.cpp   system/*.hpp                           the standard library only
#   program   main.cpp, make_host anything of the project                standard; Emscripten in the page's
# Signals (<csignal>, <signal.h>) are the seam's alone.
# Among the rules: objects stands alone; lists use objects and the game state; input uses objects and the
# game state; the game uses all three.

if(NOT SRC)
  message(FATAL_ERROR "check_layers.cmake: give the source folder as -DSRC=...")
endif()

set(posix_headers "unistd\\.h|fcntl\\.h|signal\\.h|sys/stat\\.h|sys/types\\.h")
# What the seam's POSIX implementation may include beyond the standard library.
set(seam_headers "unistd\\.h|fcntl\\.h|signal\\.h|dlfcn\\.h|poll\\.h|time\\.h|sys/[a-z]+\\.h")
# What the seam's Windows implementation may include beyond the standard library: Windows' own headers.
set(windows_headers "windows\\.h|shlobj\\.h|shellapi\\.h|io\\.h|fcntl\\.h")

# The layer of a file, by its path under SRC.
function(layer_of rel out)
  if(rel MATCHES "^(game|objects|lists|input)/")
    set(${out} rules PARENT_SCOPE)
  elseif(rel MATCHES "^platform/painter/")
    set(${out} painter PARENT_SCOPE)
  elseif(rel MATCHES "^platform/hosts/")
    set(${out} hosts PARENT_SCOPE)
  elseif(rel MATCHES "^platform/[^/]+$")
    set(${out} services PARENT_SCOPE)
  elseif(rel MATCHES "^run/")
    set(${out} run PARENT_SCOPE)
  elseif(rel MATCHES "^system/([^/]+\\.hpp|(posix|page)/[^/]+\\.cpp|windows/[^/]+\\.[ch]pp)$")
    set(${out} system PARENT_SCOPE)
  elseif(rel MATCHES "^[^/]+$")
    set(${out} program PARENT_SCOPE)
  else()
    set(${out} unknown PARENT_SCOPE)
  endif()
endfunction()

# Empty when rel may include the project's header inc, else why not.
function(project_include_error rel layer inc out)
  set(why "")
  string(REGEX MATCH "^[a-z]+" rel_folder "${rel}")
  if(layer STREQUAL "rules")
    if(inc MATCHES "^platform/(hosts)/" OR inc MATCHES "^run/" OR NOT inc MATCHES "^(game|objects|lists|input|platform)/")
      set(why "the rules reach no host and no run tool")
    elseif(rel_folder STREQUAL "objects" AND inc MATCHES "^(game|lists|input)/")
      set(why "the objects know nothing of the game, the lists or the input")
    elseif(rel_folder STREQUAL "lists" AND inc MATCHES "^input/")
      set(why "the lists know nothing of the input")
    endif()
  elseif(layer STREQUAL "services")
    if(NOT inc MATCHES "^(platform/([^/]+|painter/[^/]+)|system/[^/]+\\.hpp)$")
      set(why "the services reach only themselves, the painter and the system's seam")
    endif()
  elseif(layer STREQUAL "painter")
    if(NOT inc MATCHES "^platform/painter/")
      set(why "the painter knows only bitmaps")
    endif()
  elseif(layer STREQUAL "hosts")
    if(NOT inc MATCHES "^(platform/|system/[^/]+\\.hpp$)")
      set(why "the hosts reach only the platform and the system's seam")
    endif()
  elseif(layer STREQUAL "system")
    if(inc MATCHES "^system/windows/[^/]+\\.hpp$" AND NOT rel MATCHES "^system/windows/")
      set(why "the Windows implementation's helpers are its own")
    elseif(NOT inc MATCHES "^system/([^/]+|windows/[^/]+)\\.hpp$")
      set(why "the system's seam reaches only its own headers")
    endif()
  elseif(layer STREQUAL "run")
    if(inc MATCHES "^platform/hosts/")
      set(why "the run tools reach no host")
    endif()
  elseif(layer STREQUAL "unknown")
    set(why "the file is in no layer")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# Empty when rel may include the system's header inc, else why not.
function(system_include_error rel layer inc out)
  set(why "")
  get_filename_component(name "${rel}" NAME)
  set(standard FALSE)
  if(inc MATCHES "^[a-z_]+$")
    set(standard TRUE)
  endif()
  if(layer STREQUAL "hosts" AND inc MATCHES "^(${posix_headers}|SDL_syswm\\.h)$"
     AND NOT rel MATCHES "^platform/hosts/host_sdl_display_(x11|windows)\\.cpp$")
    set(why "the platform's own headers belong to the window's display file alone")
  elseif(inc MATCHES "^(${windows_headers})$" AND NOT inc STREQUAL "fcntl.h"
         AND NOT rel MATCHES "^(system/windows/|platform/hosts/host_sdl_display_windows\\.cpp$)")
    set(why "Windows' headers belong to the seam's Windows implementation and the window's display file alone")
  elseif(inc MATCHES "^SDL" AND NOT rel MATCHES "^platform/hosts/host_sdl[^/]*$")
    set(why "SDL belongs to the window host alone")
  elseif(inc MATCHES "^emscripten" AND NOT rel MATCHES "^(platform/hosts/host_web\\.cpp|make_host_page\\.cpp)$")
    set(why "Emscripten belongs to the page host alone")
  elseif(inc MATCHES "^png" AND NOT rel STREQUAL "run/images/png_libpng.cpp")
    set(why "libpng belongs to the PNG writer alone")
  elseif(inc MATCHES "^xxhash" AND NOT name MATCHES "^screen_hash")
    set(why "the hash's library belongs to the screen hash alone")
  elseif(inc MATCHES "^gif_lib" AND NOT rel STREQUAL "run/images/gif_giflib.cpp")
    set(why "giflib belongs to the GIF encoder alone")
  elseif(inc MATCHES "^(csignal|signal\\.h)$" AND NOT rel MATCHES "^system/(posix|windows)/")
    set(why "signals belong to the system's seam alone")
  elseif(layer MATCHES "^(rules|painter)$" AND NOT standard)
    set(why "the ${layer} use the C++ standard library only")
  elseif(layer STREQUAL "system" AND NOT standard)
    if(NOT rel MATCHES "^system/(posix|windows)/")
      set(why "the system's seam uses the C++ standard library only")
    elseif(rel MATCHES "^system/posix/" AND NOT inc MATCHES "^(${seam_headers})$")
      set(why "not a header the POSIX implementation uses")
    elseif(rel MATCHES "^system/windows/" AND NOT inc MATCHES "^(${windows_headers})$")
      set(why "not a header the Windows implementation uses")
    endif()
  elseif(layer MATCHES "^(services|run|program)$" AND inc MATCHES "^(${seam_headers})$")
    set(why "the operating system is reached through the system's seam (system/) alone")
  elseif(layer MATCHES "^(services|hosts|run)$" AND NOT standard)
    if(NOT inc MATCHES "^(${posix_headers}|SDL.*|emscripten.*|png\\.h|xxhash\\.h|gif_lib\\.h|immintrin\\.h|windows\\.h)$")
      set(why "not a header this layer uses")
    elseif(layer STREQUAL "services")
      set(why "the services use the standard library only")
    elseif(inc STREQUAL "immintrin.h" AND NOT name MATCHES "^screen_hash_avx2")
      set(why "vector intrinsics belong to the AVX2 hash alone")
    endif()
  elseif(layer STREQUAL "program" AND NOT standard)
    if(NOT inc MATCHES "^(emscripten\\.h|new)$")
      set(why "not a header the program uses")
    endif()
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.cpp ${SRC}/*.hpp)
list(SORT files)
set(errors "")
foreach(rel ${files})
  layer_of("${rel}" layer)
  file(STRINGS ${SRC}/${rel} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(inc "${CMAKE_MATCH_2}")
    if(kind STREQUAL "\"")
      project_include_error("${rel}" "${layer}" "${inc}" why)
    else()
      system_include_error("${rel}" "${layer}" "${inc}" why)
    endif()
    if(why)
      string(APPEND errors "  ${rel}:${number}: #include ${kind}${inc}: ${why}\n")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Includes that cross the layers:\n${errors}")
endif()
