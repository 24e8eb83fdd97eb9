# SPDX-License-Identifier: MIT
# Writes the site's service worker: the list of the site's files, and the build's name, a hash of all of
# them, so that every change of any file is a new worker. Run as cmake -DSITE=dir -DTEMPLATE=file
# -DFILES="a;b;..." -P make_worker.cmake.
set(hashes "")
set(quoted "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 SITE_BUILD)
list(JOIN quoted ", " SITE_FILES)
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)
