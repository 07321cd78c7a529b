# Where `cmake --install` puts Bitloom besides the programs (installed by their own folders'
# rules) and the desktop's files (src/desktop): the help page and the man pages. Included at
# the end of the top-level CMakeLists.txt.

set(bitloom_resources_dir ${CMAKE_SOURCE_DIR}/src/ui/resources)

if(BITLOOM_BUILD_UI)
  bitloom_require_files(${bitloom_resources_dir}/help/index.html)
  # The help page the window shows, also readable in a browser.
  install(DIRECTORY ${bitloom_resources_dir}/help/
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/help
          FILES_MATCHING PATTERN "*.html" PATTERN "*.png" PATTERN "*.css")
endif()

# Every program installed has its man page, man/<program>.1, naming the version as the
# window shows it, put in from the project's version. A program without one stops the
# configure.
set(BITLOOM_VERSION_SHORT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
get_property(bitloom_programs GLOBAL PROPERTY bitloom_installed_programs)
foreach(program IN LISTS bitloom_programs)
  bitloom_require_files(${CMAKE_SOURCE_DIR}/man/${program}.1)
  configure_file(${CMAKE_SOURCE_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
