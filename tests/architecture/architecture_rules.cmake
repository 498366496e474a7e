# The include rules of docs/architecture.md, over every source file of the
# rooms under ROOT; each include that breaks one is named, then the check fails.
#
#   cmake -DROOT=<project root> -P architecture_rules.cmake

# What each room never includes, "<room> => <included>": regular expressions
# over the path from ROOT and over the included name.
set(rules
  "^matchlib/ => ^(engine|consoles|omvik|formats|chem)/"
  "^engine/ => ^(consoles|omvik|formats|chem)/"
  "^engine/io/ => ^engine/(reader|indexing|paths|query|verify)/"
  "^engine/reader/ => ^engine/(indexing|paths|query|verify)/"
  "^engine/(io|reader|indexing)/ => ^engine/(paths|query|verify)/"
  "^consoles/ => ^(omvik|formats|chem)/"
  "^formats/ => ^(consoles|omvik|chem)/"
  "^omvik/ => ^(consoles|chem)/"
  "^omvik/output/ => ^omvik/(commands|query|build|convert|shards)/"
  "^omvik/(query|build|convert|shards)/ => ^omvik/commands/"
  "^omvik/convert/ => ^omvik/(query|build|shards)/"
  "^chem/ => ^(consoles/|omvik/(commands|query|build|convert|shards)/)"
  "^python/ => ^(consoles|chem)/"
  "^(matchlib|engine|consoles|omvik|formats|chem)/ => ^python/")

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/matchlib/*.h" "${ROOT}/matchlib/*.cpp"
  "${ROOT}/engine/*.h" "${ROOT}/engine/*.cpp"
  "${ROOT}/consoles/*.h" "${ROOT}/consoles/*.cpp"
  "${ROOT}/omvik/*.h" "${ROOT}/omvik/*.cpp"
  "${ROOT}/formats/*.h" "${ROOT}/formats/*.cpp"
  "${ROOT}/chem/*.h" "${ROOT}/chem/*.cpp"
  "${ROOT}/python/*.h" "${ROOT}/python/*.cpp")

set(broken "")
foreach(source IN LISTS sources)
  file(STRINGS "${ROOT}/${source}" lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
    # One include root: outside the matching library, every include names
    # its room, but for the matching library's public headers.
    if(NOT source MATCHES "^matchlib/" AND NOT included MATCHES "/"
       AND NOT EXISTS "${ROOT}/matchlib/include/${included}")
      list(APPEND broken "${source} includes ${included}, which names no room")
    endif()
    foreach(rule IN LISTS rules)
      string(REGEX REPLACE " => .*" "" room "${rule}")
      string(REGEX REPLACE ".* => " "" never "${rule}")
      if(source MATCHES "${room}" AND included MATCHES "${never}")
        list(APPEND broken "${source} includes ${included}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes against docs/architecture.md:\n  ${text}")
endif()
