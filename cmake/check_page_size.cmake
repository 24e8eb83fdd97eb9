# SPDX-License-Identifier: MIT
# The page's size check, run after every link of the page: the program's .wasm and .js, each gzipped at
# level 9 as a server would send them, may together be at most the budget below, and the program may hold
# none of the C++ library's streams, locales or file system (their code is most of a page, for a single
# read of a file). Fails the build with what was found.
# cmake -DWASM=vrtulnik.wasm -DJS=vrtulnik.js -DSYMBOLS=vrtulnik.js.symbols -P check_page_size.cmake

# The budget, in bytes: the one place it is written down.
set(BudgetBytes 112640)

find_program(GZIP gzip REQUIRED)
set(total 0)
set(parts "")
foreach(file IN ITEMS "${WASM}" "${JS}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "page size: ${file} is missing")
  endif()
  execute_process(COMMAND ${GZIP} -9 -n -c "${file}" OUTPUT_FILE "${file}.gz-check" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${file}.gz-check")
    message(FATAL_ERROR "page size: gzip could not read ${file}")
  endif()
  file(SIZE "${file}.gz-check" size)
  file(REMOVE "${file}.gz-check")
  math(EXPR total "${total} + ${size}")
  cmake_path(GET file FILENAME name)
  string(APPEND parts " ${name} ${size}")
endforeach()
math(EXPR budget_kb "${BudgetBytes} / 1024")
# A page that fails is removed, so that the next build links it, and checks it, again.
if(total GREATER BudgetBytes)
  file(REMOVE "${WASM}" "${JS}")
  message(FATAL_ERROR "page size: the page is ${total} bytes gzipped (${parts} ), over its budget of "
                      "${BudgetBytes} bytes (${budget_kb} KB); see docs/performance.md")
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
message(STATUS "page size: ${total} bytes gzipped (${parts} ), budget ${BudgetBytes}")
