# SPDX-License-Identifier: MIT
# Shortens the site's files with shorten.mjs and the minifier pinned in package-lock.json (integrity-checked
# by npm ci, fetched the first time). After every link of the page, before the size check: the program's
# loader (the .js Emscripten writes beside the .wasm, which keeps its local names and dead code in full)
# and its module. As the site is made: the page's script, joined from its parts, and the service worker,
# the page, its style and the manifest.
# cmake -DJS=vrtulnik.js -P minify.cmake                                the loader and its .wasm, in place
# cmake -DKIND=page -DOUT=page.js "-DPARTS=a.js;b.js" -P minify.cmake   the page's parts, joined in order
# cmake -DKIND=script|style|html|json -DOUT=file -DPARTS=source -P minify.cmake

set(here ${CMAKE_CURRENT_LIST_DIR})
find_program(NODE node)
find_program(NPM npm)
if(NOT NODE OR NOT NPM)
  message(FATAL_ERROR "page minify: node and npm are needed (scripts/install-deps.sh web installs them)")
endif()

if(DEFINED JS)
  set(KIND loader)
  set(OUT "${JS}")
  set(PARTS "${JS}")
endif()
if(NOT KIND OR NOT OUT OR NOT PARTS)
  message(FATAL_ERROR "page minify: give -DJS=file, or -DKIND, -DOUT and -DPARTS")
endif()

# The installed minifier must be the locked one; anything else is replaced by a clean install.
execute_process(
  COMMAND ${NODE} -e "const want = require('./package-lock.json').packages['node_modules/terser'].version;
                      process.exit(require('./node_modules/terser/package.json').version === want ? 0 : 1)"
  WORKING_DIRECTORY ${here} RESULT_VARIABLE stale OUTPUT_QUIET ERROR_QUIET)
if(stale)
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY ${here} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "page minify: npm ci in ${here} failed")
  endif()
endif()

# Written beside the output and moved in place: a failure leaves no half-written file for the next build
# to take for done.
execute_process(COMMAND ${NODE} ${here}/shorten.mjs ${KIND} ${OUT}.min ${PARTS} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${OUT}.min")
  if(KIND STREQUAL "loader")
    file(REMOVE "${OUT}")
  endif()
  message(FATAL_ERROR "page minify: could not shorten ${OUT}")
endif()
file(RENAME "${OUT}.min" "${OUT}")

# The program's module beside its loader: Binaryen's size passes once more. After the link's own they still
# find about 0.8 KB gzipped (most of it in main), and they change no function's place or export, so the
# link's symbol map still names the module's functions.
if(KIND STREQUAL "loader")
  string(REGEX REPLACE "\\.js$" ".wasm" wasm "${OUT}")
  find_program(WASM_OPT wasm-opt)
  if(NOT WASM_OPT)
    message(FATAL_ERROR "page minify: wasm-opt (Binaryen, which emscripten brings) is needed")
  endif()
  execute_process(COMMAND ${WASM_OPT} -Oz "${wasm}" -o "${wasm}.min" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${wasm}.min" "${wasm}" "${OUT}")
    message(FATAL_ERROR "page minify: wasm-opt could not shorten ${wasm}")
  endif()
  file(RENAME "${wasm}.min" "${wasm}")
endif()
