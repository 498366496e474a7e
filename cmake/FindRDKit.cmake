# FindRDKit: RDKit's C++ headers and libraries, for systems (Debian's
# librdkit-dev among them) that ship them without a CMake package file.
#
#   find_package(RDKit COMPONENTS GraphMol SmilesParse ...)
#
# Each component names a library libRDKit<Component>.so and becomes the
# imported target RDKit::<Component>, which carries RDKit's headers and the
# Boost headers they include. Sets RDKit_FOUND, RDKit_INCLUDE_DIR and
# RDKit_VERSION ("2022.09.3"), read from the name the RDGeneral library's
# link resolves to (libRDKitRDGeneral.so.1.2022.09.3): RDKit's own version
# header is not configured in these packages. Where RDKit is not found,
# RDKit_MISSING_PACKAGE names the Debian package to install: librdkit-dev,
# or libboost-dev when RDKit stands but Boost's headers do not.

find_path(RDKit_INCLUDE_DIR GraphMol/ROMol.h PATH_SUFFIXES rdkit)

set(_rdkit_components_found TRUE)
foreach(_component IN LISTS RDKit_FIND_COMPONENTS)
  find_library(RDKit_${_component}_LIBRARY NAMES RDKit${_component})
  mark_as_advanced(RDKit_${_component}_LIBRARY)
  if(RDKit_${_component}_LIBRARY)
    set(RDKit_${_component}_FOUND TRUE)
  else()
    set(_rdkit_components_found FALSE)
  endif()
endforeach()

find_library(RDKit_RDGeneral_LIBRARY NAMES RDKitRDGeneral)
mark_as_advanced(RDKit_INCLUDE_DIR RDKit_RDGeneral_LIBRARY)
if(RDKit_RDGeneral_LIBRARY)
  get_filename_component(_rdkit_real "${RDKit_RDGeneral_LIBRARY}" REALPATH)
  if(_rdkit_real MATCHES "\\.so\\.[0-9]+\\.([0-9]+\\.[0-9]+\\.[0-9]+)$")
    set(RDKit_VERSION "${CMAKE_MATCH_1}")
  endif()
endif()

# RDKit's headers include Boost's.
find_package(Boost QUIET)

set(RDKit_MISSING_PACKAGE "")
if(NOT RDKit_INCLUDE_DIR OR NOT RDKit_RDGeneral_LIBRARY OR NOT _rdkit_components_found)
  set(RDKit_MISSING_PACKAGE librdkit-dev)
  set(_rdkit_reason "RDKit's C++ headers and libraries are not installed (Debian: librdkit-dev)")
elseif(NOT RDKit_VERSION)
  set(RDKit_MISSING_PACKAGE librdkit-dev)
  set(_rdkit_reason "the name of ${_rdkit_real} does not tell RDKit's version (Debian: librdkit-dev)")
elseif(NOT Boost_FOUND)
  # librdkit-dev does not depend on the Boost headers its own headers include.
  set(RDKit_MISSING_PACKAGE libboost-dev)
  set(_rdkit_reason "RDKit is installed, but not the Boost headers that its headers include (Debian: libboost-dev)")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(RDKit
  REQUIRED_VARS RDKit_INCLUDE_DIR RDKit_RDGeneral_LIBRARY RDKit_VERSION Boost_FOUND
  VERSION_VAR RDKit_VERSION
  HANDLE_COMPONENTS
  REASON_FAILURE_MESSAGE "${_rdkit_reason}")

if(RDKit_FOUND)
  foreach(_component IN LISTS RDKit_FIND_COMPONENTS)
    if(NOT TARGET RDKit::${_component})
      add_library(RDKit::${_component} UNKNOWN IMPORTED)
      set_target_properties(RDKit::${_component} PROPERTIES
        IMPORTED_LOCATION "${RDKit_${_component}_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${RDKit_INCLUDE_DIR}")
      target_link_libraries(RDKit::${_component} INTERFACE Boost::headers)
    endif()
  endforeach()
endif()
unset(_component)
unset(_rdkit_components_found)
unset(_rdkit_reason)
unset(_rdkit_real)
