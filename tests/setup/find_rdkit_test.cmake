# FindRDKit on made-up systems, CMake's searches confined to each one's root:
# what it finds, and the Debian package it names when something is missing
# (librdkit-dev does not bring the Boost headers RDKit's headers include).
#
#   cmake -DMODULES=<cmake/> -DPROBE=<find_rdkit_probe/> -DWORK=<.../find_rdkit> -P find_rdkit_test.cmake

if(NOT WORK MATCHES "/find_rdkit$")
  message(FATAL_ERROR "WORK must be a folder named find_rdkit, not '${WORK}'")
endif()
file(REMOVE_RECURSE "${WORK}")

set(rdkit_files
  usr/include/rdkit/GraphMol/ROMol.h
  usr/lib/libRDKitGraphMol.so
  usr/lib/libRDKitRDGeneral.so.1.2022.09.3)
set(boost_files usr/include/boost/config.hpp)

# One system: its root holds `files` (and the links and Boost version a
# real installation has); the probe's output must match `expected`, and must
# not match `unexpected` when given.
function(check_system name files expected unexpected)
  set(root "${WORK}/${name}")
  foreach(file IN LISTS files)
    file(WRITE "${root}/${file}" "")
  endforeach()
  if(EXISTS "${root}/usr/lib/libRDKitRDGeneral.so.1.2022.09.3")
    file(CREATE_LINK libRDKitRDGeneral.so.1.2022.09.3 "${root}/usr/lib/libRDKitRDGeneral.so" SYMBOLIC)
  endif()
  if(EXISTS "${root}/usr/include/boost/config.hpp")
    file(WRITE "${root}/usr/include/boost/version.hpp" "#define BOOST_VERSION 107400\n#define BOOST_LIB_VERSION \"1_74\"\n")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${PROBE}" -B "${root}/build" "-DOMVIK_CMAKE_MODULES=${MODULES}"
      "-DCMAKE_FIND_ROOT_PATH=${root}" -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
      -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(said "${out}${err}")
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${name}: the probe failed (${status}):\n${said}")
  elseif(NOT said MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected '${expected}' in:\n${said}")
  elseif(unexpected AND said MATCHES "${unexpected}")
    message(SEND_ERROR "${name}: '${unexpected}' should not be said:\n${said}")
  endif()
endfunction()

check_system(nothing "" "RDKit's C\\+\\+ headers and libraries are not installed \\(Debian: librdkit-dev\\).*found=FALSE version= missing package=librdkit-dev" "")
check_system(rdkit_without_boost "${rdkit_files}" "RDKit is installed, but not the Boost headers that its headers include \\(Debian: libboost-dev\\).*found=FALSE version=2022.09.3 missing package=libboost-dev" "librdkit-dev")
check_system(rdkit_with_boost "${rdkit_files};${boost_files}" "Found RDKit: [^\n]*/rdkit \\(found version \"2022.09.3\"\\).*found=TRUE version=2022.09.3 missing package=\n" "")
check_system(boost_without_rdkit "${boost_files}" "found=FALSE version= missing package=librdkit-dev" "libboost-dev")
