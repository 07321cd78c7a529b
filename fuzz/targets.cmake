# The fuzz entry points and the plain replay programs built from them. Included from
# tests/crashers (so every build replays saved inputs under CTest) and from fuzz/ (which
# adds the libFuzzer programs when BITLOOM_FUZZ is on); a program already defined by the
# first inclusion is not defined again. The lists are set on every inclusion, since CMake
# variables belong to the folder that sets them.

set(BITLOOM_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# Entry points: the icon reader, the render path, the icon document, the four picture
# writers and the icon encoders.
set(BITLOOM_FUZZ_ENTRIES load_icon)
set(BITLOOM_FUZZ_load_icon_SOURCES ${BITLOOM_FUZZ_DIR}/load_icon_fuzzer.cpp)
set(BITLOOM_FUZZ_load_icon_LIBS bitloom_icon)
set(BITLOOM_FUZZ_load_icon_DEFINES "")
# The message owner that records is the tests' own.
set(BITLOOM_FUZZ_load_icon_INCLUDES ${CMAKE_SOURCE_DIR}/tests/support)
set(BITLOOM_FUZZ_load_icon_SEEDS "")

# The render path with every option and the converter's scalings.
list(APPEND BITLOOM_FUZZ_ENTRIES render_icon)
set(BITLOOM_FUZZ_render_icon_SOURCES ${BITLOOM_FUZZ_DIR}/render_icon_fuzzer.cpp)
set(BITLOOM_FUZZ_render_icon_LIBS bitloom_icon)
set(BITLOOM_FUZZ_render_icon_DEFINES "")
set(BITLOOM_FUZZ_render_icon_SEEDS "")

# The icon document: written back byte for byte, and every edit undone.
list(APPEND BITLOOM_FUZZ_ENTRIES icon_document)
set(BITLOOM_FUZZ_icon_document_SOURCES ${BITLOOM_FUZZ_DIR}/icon_document_fuzzer.cpp)
set(BITLOOM_FUZZ_icon_document_LIBS bitloom_document)
set(BITLOOM_FUZZ_icon_document_DEFINES "")
set(BITLOOM_FUZZ_icon_document_SEEDS "")

# The checks decode what the encoders wrote with the same libraries.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
foreach(format bmp jpeg png tiff)
  list(APPEND BITLOOM_FUZZ_ENTRIES encode_${format})
  set(BITLOOM_FUZZ_encode_${format}_SOURCES
      ${BITLOOM_FUZZ_DIR}/encode_fuzzer.cpp ${BITLOOM_FUZZ_DIR}/image_check.cpp)
  set(BITLOOM_FUZZ_encode_${format}_LIBS bitloom_export PNG::PNG JPEG::JPEG TIFF::TIFF)
  set(BITLOOM_FUZZ_encode_${format}_DEFINES BITLOOM_FUZZ_FORMAT_${format})
  # Small pictures of the shapes that matter: empty, 1 x 1, padded and unpadded rows.
  set(BITLOOM_FUZZ_encode_${format}_SEEDS ${BITLOOM_FUZZ_DIR}/seeds/encode)
endforeach()

# The icon encoders: a picture made into an icon of one kind and read back by the reader.
foreach(kind classic newicon colour argb png)
  list(APPEND BITLOOM_FUZZ_ENTRIES icon_encode_${kind})
  set(BITLOOM_FUZZ_icon_encode_${kind}_SOURCES ${BITLOOM_FUZZ_DIR}/icon_encode_fuzzer.cpp)
  set(BITLOOM_FUZZ_icon_encode_${kind}_LIBS bitloom_encode)
  set(BITLOOM_FUZZ_icon_encode_${kind}_DEFINES BITLOOM_FUZZ_KIND_${kind})
  set(BITLOOM_FUZZ_icon_encode_${kind}_SEEDS ${BITLOOM_FUZZ_DIR}/seeds/icon_encode)
endforeach()

# The desktop's image hooks, which run inside other programs: the GdkPixbuf loader module
# and the Qt 6 image plugin's handler, each built from its own source into the program.
if(TARGET pixbufloader-bitloom)
  list(APPEND BITLOOM_FUZZ_ENTRIES gdk_pixbuf_loader)
  set(BITLOOM_FUZZ_gdk_pixbuf_loader_SOURCES
      ${BITLOOM_FUZZ_DIR}/gdk_pixbuf_loader_fuzzer.cpp
      ${CMAKE_SOURCE_DIR}/src/desktop/gdk_pixbuf/icon_loader.cpp
      ${CMAKE_SOURCE_DIR}/src/desktop/gdk_pixbuf/host_program_posix.cpp)
  set(BITLOOM_FUZZ_gdk_pixbuf_loader_LIBS bitloom_icon_pictures bitloom_mime_type PkgConfig::GDK_PIXBUF)
  set(BITLOOM_FUZZ_gdk_pixbuf_loader_DEFINES "")
  set(BITLOOM_FUZZ_gdk_pixbuf_loader_SEEDS "")
endif()
if(TARGET bitloom-info-qt6)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  list(APPEND BITLOOM_FUZZ_ENTRIES qt_image_plugin)
  set(BITLOOM_FUZZ_qt_image_plugin_SOURCES
      ${BITLOOM_FUZZ_DIR}/qt_image_plugin_fuzzer.cpp
      ${CMAKE_SOURCE_DIR}/src/desktop/qt/icon_handler.cpp)
  set(BITLOOM_FUZZ_qt_image_plugin_LIBS bitloom_icon_pictures Qt6::Gui)
  set(BITLOOM_FUZZ_qt_image_plugin_DEFINES "")
  set(BITLOOM_FUZZ_qt_image_plugin_SEEDS "")
endif()

# replay_<entry>: the entry point with a main() that runs it over files and folders.
foreach(entry IN LISTS BITLOOM_FUZZ_ENTRIES)
  if(TARGET replay_${entry})
    continue()
  endif()
  add_executable(replay_${entry} ${BITLOOM_FUZZ_${entry}_SOURCES} ${BITLOOM_FUZZ_DIR}/replay_main.cpp)
  target_link_libraries(replay_${entry} PRIVATE ${BITLOOM_FUZZ_${entry}_LIBS})
  target_compile_definitions(replay_${entry} PRIVATE ${BITLOOM_FUZZ_${entry}_DEFINES})
  target_include_directories(replay_${entry} PRIVATE ${BITLOOM_FUZZ_${entry}_INCLUDES})
endforeach()
if(TARGET replay_qt_image_plugin)
  target_include_directories(replay_qt_image_plugin PRIVATE ${CMAKE_SOURCE_DIR}/src/desktop/qt)
endif()
