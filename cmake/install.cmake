# Where `cmake --install` puts Bitloom so that a freedesktop system finds it: the programs
# (installed by their own folders' rules), a desktop entry for every user, the MIME package
# of ".info" icons, the application and document icons in the hicolor theme in every size,
# the help page and the man pages. Included at the end of the top-level CMakeLists.txt.

set(bitloom_registration_dir ${CMAKE_SOURCE_DIR}/src/desktop)
set(bitloom_resources_dir ${CMAKE_SOURCE_DIR}/src/ui/resources)
set(bitloom_icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The same texts the window's "Register .info Filetype" writes for one user, with the
# program found in PATH.
if(TARGET bitloom AND EXISTS ${bitloom_registration_dir}/Bitloom.info.desktop)
  install(FILES ${bitloom_registration_dir}/Bitloom.info.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
if(EXISTS ${bitloom_registration_dir}/Bitloom.info.xml)
  install(FILES ${bitloom_registration_dir}/Bitloom.info.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
endif()

# Icon 140, the ".info" document icon, under the type's icon name; icon 128, the
# application icon, under the program's name.
foreach(size 16 22 24 32 48 64 128 256)
  if(EXISTS ${bitloom_resources_dir}/icon140-${size}.png)
    install(FILES ${bitloom_resources_dir}/icon140-${size}.png
            DESTINATION ${bitloom_icon_theme}/${size}x${size}/mimetypes
            RENAME application-x-amiga-icon.png)
  endif()
  if(TARGET bitloom AND EXISTS ${bitloom_resources_dir}/icon128-${size}.png)
    install(FILES ${bitloom_resources_dir}/icon128-${size}.png
            DESTINATION ${bitloom_icon_theme}/${size}x${size}/apps
            RENAME bitloom.png)
  endif()
endforeach()
if(EXISTS ${bitloom_resources_dir}/icon140.svg)
  install(FILES ${bitloom_resources_dir}/icon140.svg
          DESTINATION ${bitloom_icon_theme}/scalable/mimetypes
          RENAME application-x-amiga-icon.svg)
endif()
if(TARGET bitloom AND EXISTS ${bitloom_resources_dir}/icon128.svg)
  install(FILES ${bitloom_resources_dir}/icon128.svg
          DESTINATION ${bitloom_icon_theme}/scalable/apps
          RENAME bitloom.svg)
endif()

# The help page the window shows, also readable in a browser.
if(TARGET bitloom AND EXISTS ${bitloom_resources_dir}/help/index.html)
  install(DIRECTORY ${bitloom_resources_dir}/help/
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/help
          FILES_MATCHING PATTERN "*.html" PATTERN "*.png" PATTERN "*.css")
endif()

foreach(program bitloom bitloom-convert)
  if(TARGET ${program} AND EXISTS ${CMAKE_SOURCE_DIR}/man/${program}.1)
    install(FILES ${CMAKE_SOURCE_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# Installed straight into the running system (no DESTDIR, as packages stage their files),
# the desktop's caches are brought up to date the way a package's post-install step does.
# Each tool runs only when it is there; a failure is reported and does not stop the install.
string(CONFIGURE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    if(IS_ABSOLUTE "@CMAKE_INSTALL_DATADIR@")
      set(data_dir "@CMAKE_INSTALL_DATADIR@")
    else()
      set(data_dir "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@")
    endif()
    function(bitloom_refresh tool folder)
      find_program(tool_path ${tool} NO_CACHE)
      if(tool_path AND IS_DIRECTORY "${folder}")
        execute_process(COMMAND "${tool_path}" ${ARGN} "${folder}" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
          message(WARNING "${tool} ${folder} failed: ${result}")
        endif()
      endif()
    endfunction()
    bitloom_refresh(update-mime-database "${data_dir}/mime")
    bitloom_refresh(update-desktop-database "${data_dir}/applications")
    # Only a theme folder with its index has a cache; elsewhere the icons are read directly.
    if(EXISTS "${data_dir}/icons/hicolor/index.theme")
      bitloom_refresh(gtk-update-icon-cache "${data_dir}/icons/hicolor" -q -f)
    endif()
  endif()
]] bitloom_refresh_code @ONLY)
install(CODE "${bitloom_refresh_code}")
