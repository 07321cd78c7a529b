# A file the build or the install needs and that is missing stops the configure, with its
# name, instead of leaving a program or an install without it.
function(bitloom_require_files)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "Missing file the build needs: ${file}")
    endif()
  endforeach()
endfunction()
