# The browser page: the game compiled to WebAssembly, with the asset folder and the default font's files packed
# beside it, into build/web/ of the checkout (index.html, index.js, index.wasm, index.data and the files of an
# installable, offline page).
set(web_out "${CMAKE_SOURCE_DIR}/build/web")
set(web_site "${CMAKE_SOURCE_DIR}/platform/web/site")

add_executable(breakstack_page web/WebMain.cpp GameHost.cpp FrameTimes.cpp WatchedBot.cpp)
target_include_directories(breakstack_page PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(breakstack_page PRIVATE breakstack_components breakstack_web breakstack_headless)
breakstack_warnings(breakstack_page)
set_target_properties(breakstack_page PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${web_out}")

# The font files the game measures, at the same paths as on the desktop, so the font asset reads unchanged. A
# face of a collection (.ttc) is packed as a plain font file of that face alone, which the page can also load
# as its web font for drawing; the game reads it as face 0, which is the same face.
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
file(READ "${CMAKE_SOURCE_DIR}/assets/fonts/fonts.json" font_asset)
string(JSON font_count LENGTH "${font_asset}" files)
set(font_preloads)
set(font_faces)
math(EXPR font_last "${font_count} - 1")
foreach(i RANGE ${font_last})
  string(JSON font_type TYPE "${font_asset}" files ${i})
  set(font_index 0)
  if(font_type STREQUAL "OBJECT")
    string(JSON font_path GET "${font_asset}" files ${i} path)
    string(JSON font_index ERROR_VARIABLE no_index GET "${font_asset}" files ${i} index)
    if(no_index)
      set(font_index 0)
    endif()
  else()
    string(JSON font_path GET "${font_asset}" files ${i})
  endif()
  if(NOT IS_ABSOLUTE "${font_path}")
    continue()
  endif()
  if(font_path MATCHES "\\.ttc$")
    get_filename_component(font_name "${font_path}" NAME_WE)
    set(face "${CMAKE_BINARY_DIR}/webfonts/${font_name}-${font_index}.ttf")
    add_custom_command(OUTPUT "${face}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/webfonts"
      COMMAND ${NODE_EXECUTABLE} "${CMAKE_SOURCE_DIR}/platform/web/ttc-face.mjs" "${font_path}" ${font_index} "${face}"
      DEPENDS "${font_path}" "${CMAKE_SOURCE_DIR}/platform/web/ttc-face.mjs" VERBATIM)
    list(APPEND font_faces "${face}")
    list(APPEND font_preloads "--preload-file=${face}@${font_path}")
  else()
    list(APPEND font_preloads "--preload-file=${font_path}@${font_path}")
  endif()
endforeach()
add_custom_target(breakstack_web_fonts DEPENDS ${font_faces})
add_dependencies(breakstack_page breakstack_web_fonts)

set(web_js_library "${CMAKE_SOURCE_DIR}/platform/web/browser.js")
set(web_shell "${web_site}/index.html")
target_link_options(breakstack_page PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,ccall -sMINIFY_HTML=0 -lidbfs.js
  "--js-library=${web_js_library}" "--shell-file=${web_shell}"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets" ${font_preloads})
set_property(TARGET breakstack_page APPEND PROPERTY LINK_DEPENDS "${web_js_library}" "${web_shell}" ${font_faces})

# The manifest, icons and service worker; the worker's cache is named after the build, so a new build replaces
# what an installed page keeps.
file(GLOB web_site_files CONFIGURE_DEPENDS "${web_site}/*")
list(REMOVE_ITEM web_site_files "${web_shell}")
add_custom_command(TARGET breakstack_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSITE=${web_site} -DOUT=${web_out} -P "${CMAKE_SOURCE_DIR}/cmake/WebSite.cmake"
  VERBATIM)
