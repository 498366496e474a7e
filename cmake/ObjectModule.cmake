# omvik_object_module(<name> <object-library>...)
# Joins every object file of the given OBJECT libraries into one relocatable
# object <name>.o in the top build folder, built by default, so that a
# consumer links the module like any other single object file.
function(omvik_object_module name)
  set(out "${CMAKE_BINARY_DIR}/${name}.o")
  set(objects "")
  foreach(lib IN LISTS ARGN)
    list(APPEND objects "$<TARGET_OBJECTS:${lib}>")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_CXX_COMPILER} -r -nostdlib -o "${out}" ${objects}
    DEPENDS ${objects}
    COMMAND_EXPAND_LISTS
    VERBATIM
    COMMENT "Joining ${ARGN} into ${name}.o")
  add_custom_target(${name}_module ALL DEPENDS "${out}")
  # The joined file depends on the object files; the object libraries must be built first.
  add_dependencies(${name}_module ${ARGN})
endfunction()
