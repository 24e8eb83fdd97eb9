# SPDX-License-Identifier: MIT
# Shortens the program's loader (the .js Emscripten writes beside the .wasm): its local names and dead code,
# which the loader keeps in full. Run after every link of the page, before the size check; fetches the
# minifier pinned in package-lock.json (integrity-checked by npm ci) the first time.
# cmake -DJS=vrtulnik.js -P minify.cmake

set(here ${CMAKE_CURRENT_LIST_DIR})
find_program(NODE node)
find_program(NPM npm)
if(NOT NODE OR NOT NPM)
  message(FATAL_ERROR "page minify: node and npm are needed (scripts/install-deps.sh web installs them)")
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

# Compressed and local names mangled; the names the page reaches (Module's properties) are properties,
# which terser leaves alone.
execute_process(
  COMMAND ${NODE} ${here}/node_modules/terser/bin/terser ${JS} --compress --mangle --output ${JS}.min
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${JS}.min" "${JS}")
  message(FATAL_ERROR "page minify: terser could not read ${JS}")
endif()
file(RENAME "${JS}.min" "${JS}")
