# bitloom_install_program(<target>): `cmake --install` puts the program into bin/ and its man
# page, man/<target>.1, into man1/ (cmake/install.cmake installs the pages of every program
# named here).
function(bitloom_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set_property(GLOBAL APPEND PROPERTY bitloom_installed_programs ${target})
endfunction()
