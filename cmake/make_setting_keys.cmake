# SPDX-License-Identifier: MIT
# Writes the page's list of settings from the one table of them (src/platform/machine_settings.hpp): each
# key the page keeps in the browser's storage (KeptInPage), with its name, kind, default and range, as a
# script that defines PageSettingKeys. Run as cmake -DTABLE=machine_settings.hpp -DOUT=file.js -P
# make_setting_keys.cmake. Fails, saying why, when the table is not written as this script reads it.

if(NOT TABLE OR NOT OUT)
  message(FATAL_ERROR "make_setting_keys.cmake: give -DTABLE=machine_settings.hpp and -DOUT=file.js")
endif()

file(READ "${TABLE}" text)
# Comments say nothing to the table; a row commented out is no row. Then one line, so that a row may wrap.
string(REGEX REPLACE "//[^\n]*" "" text "${text}")
string(REPLACE ";" " " text "${text}")
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")

# Each member's default, from the struct's own initialisers.
string(REGEX MATCH "struct MachineSettings {[^}]*}" members "${text}")
if(NOT members)
  message(FATAL_ERROR "${TABLE}: no struct MachineSettings { ... }")
endif()
string(REGEX MATCHALL "(bool|int) [A-Za-z0-9]+ = [^ ]+" initialisers "${members}")
foreach(initialiser IN LISTS initialisers)
  string(REGEX MATCH "^(bool|int) ([A-Za-z0-9]+) = (.+)$" _ "${initialiser}")
  set(default_${CMAKE_MATCH_2} "${CMAKE_MATCH_3}")
endforeach()

# The rows: YesNoKey("name", &MachineSettings::Member, kept, {...}) and
# NumberKey("name", &MachineSettings::Member, min, max, kept, {...}), and
# WordKey("name", &MachineSettings::Member, {"word", ...}, kept).
set(row_pattern "(YesNo|Number|Word)Key\\(\"([a-z0-9-]+)\", &MachineSettings::([A-Za-z0-9]+), ([^{]*){")
string(REGEX MATCHALL "${row_pattern}" rows "${text}")
if(NOT rows)
  message(FATAL_ERROR "${TABLE}: no YesNoKey(...) or NumberKey(...) rows")
endif()

set(entries "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "${row_pattern}" _ "${row}")
  set(kind "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(member "${CMAKE_MATCH_3}")
  set(rest "${CMAKE_MATCH_4}")
  if(NOT DEFINED default_${member})
    message(FATAL_ERROR "${TABLE}: ${name}: MachineSettings::${member} has no default written as '= value'")
  endif()
  set(default "${default_${member}}")
  if(kind STREQUAL "Word")
    # WordKey("name", &MachineSettings::Member, {"word", ...}, kept): the words follow the brace.
    string(REGEX MATCH "WordKey\\(\"${name}\", &MachineSettings::${member}, {([^}]*)}, ([^)]*)\\)" _ "${text}")
    set(words "${CMAKE_MATCH_1}")
    if(NOT CMAKE_MATCH_2 MATCHES "KeptInPage")
      continue()
    endif()
    string(REPLACE "\"" "'" words "${words}")
    string(REGEX MATCH "^'([a-z0-9-]+)'" first "${words}")
    if(NOT default STREQUAL "0" OR NOT first)
      message(FATAL_ERROR "${TABLE}: ${name}: a word's default is its first word, 0")
    endif()
    string(APPEND entries "  { name: '${name}', kind: 'word', default: '${CMAKE_MATCH_1}', words: [${words}] },\n")
    continue()
  endif()
  if(NOT rest MATCHES "KeptInPage")
    continue()
  endif()
  if(kind STREQUAL "YesNo")
    if(NOT default MATCHES "^(true|false)$")
      message(FATAL_ERROR "${TABLE}: ${name}: a yes-or-no key's default is '${default}'")
    endif()
    string(APPEND entries "  { name: '${name}', kind: 'yes-no', default: ${default} },\n")
  else()
    if(NOT rest MATCHES "^(-?[0-9]+), (-?[0-9]+), ")
      message(FATAL_ERROR "${TABLE}: ${name}: a number's range is not written as 'min, max'")
    endif()
    set(range "min: ${CMAKE_MATCH_1}, max: ${CMAKE_MATCH_2}")
    string(APPEND entries "  { name: '${name}', kind: 'number', default: ${default}, ${range} },\n")
  endif()
endforeach()

set(script "")
string(APPEND script "// Written by the build from src/platform/machine_settings.hpp: the settings the page keeps in the\n")
string(APPEND script
       "// browser's storage, under the names the settings file gives them. Change the table there, not this.\n")
string(APPEND script "const PageSettingKeys = [\n${entries}];\n")
# Written only when it changed, so that what is built from it is not built again for nothing.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL script)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${script}")
