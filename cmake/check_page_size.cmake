# SPDX-License-Identifier: MIT
# The page's size checks, the one place its budget is written down.
#
# After every link of the page: the program may hold none of the C++ library's streams, locales or file
# system (their code is most of a page, for a single read of a file). Fails the build with what was found.
# cmake -DWASM=vrtulnik.wasm -DJS=vrtulnik.js -DSYMBOLS=vrtulnik.js.symbols -P check_page_size.cmake
#
# Once the site is made: what a first visit downloads before the first frame (the page, its style and
# script, the program's .js and .wasm, the manifest, the service worker), each gzipped at level 9 as a
# server would send it, is held to the budget: above the goal the build warns, above the limit it fails,
# listing each file's size either way. A report of the sizes is written when the site passes.
# cmake -DSITE=site -DFILES="index.html;page.js;..." -DREPORT=site-size.txt -P check_page_size.cmake

# The budget, in bytes (1 KB = 1024 bytes): the goal, 100 KB, and the limit, 110 KB.
set(GoalBytes 102400)
set(LimitBytes 112640)

if(DEFINED SITE)
  find_program(GZIP gzip REQUIRED)
  file(REMOVE "${REPORT}")
  set(total 0)
  set(parts "")
  foreach(name IN LISTS FILES)
    set(file "${SITE}/${name}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "page size: ${file} is missing")
    endif()
    execute_process(COMMAND ${GZIP} -9 -n -c "${file}" OUTPUT_FILE "${REPORT}.gz" RESULT_VARIABLE failed)
    if(failed)
      file(REMOVE "${REPORT}.gz")
      message(FATAL_ERROR "page size: gzip could not read ${file}")
    endif()
    file(SIZE "${REPORT}.gz" size)
    file(REMOVE "${REPORT}.gz")
    math(EXPR total "${total} + ${size}")
    string(APPEND parts "  ${name} ${size}\n")
  endforeach()
  math(EXPR goal_kb "${GoalBytes} / 1024")
  math(EXPR limit_kb "${LimitBytes} / 1024")
  math(EXPR whole_kb "${total} / 1024")
  math(EXPR tenth_kb "${total} * 10 / 1024 % 10")
  set(sizes "a first visit downloads ${total} bytes gzipped (${whole_kb}.${tenth_kb} KB):\n${parts}")
  if(total GREATER LimitBytes)
    message(FATAL_ERROR "page size: ${sizes}over the limit of ${LimitBytes} bytes (${limit_kb} KB); "
                        "see docs/performance.md")
  endif()
  if(total GREATER GoalBytes)
    message(WARNING "page size: ${sizes}over the goal of ${GoalBytes} bytes (${goal_kb} KB)")
  else()
    message(STATUS "page size: ${sizes}goal ${GoalBytes}, limit ${LimitBytes}")
  endif()
  file(WRITE "${REPORT}" "${sizes}")
  return()
endif()

# The streams (basic_ios, the file and string buffers), the locales and std::filesystem, in libc++'s
# namespace std::__2, as the symbol map names them.
if(NOT EXISTS "${SYMBOLS}")
  message(FATAL_ERROR "page size: ${SYMBOLS} is missing (the page is linked with --emit-symbol-map)")
endif()
file(STRINGS "${SYMBOLS}" heavy REGEX "std::__2::(basic_ios|basic_[io]?fstream|basic_filebuf|basic_stringbuf|basic_[io]stream|locale|__fs::filesystem)")
if(heavy)
  list(LENGTH heavy count)
  list(GET heavy 0 first)
  file(REMOVE "${WASM}" "${JS}")
  message(FATAL_ERROR "page size: the page links ${count} functions of the C++ streams, locales or file "
                      "system, as ${first}: read and write files with the C library instead")
endif()
