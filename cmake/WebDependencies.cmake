# The browser build's libraries. Emscripten compiles against its own system headers, so Debian's header-only
# libraries come in through a folder that links to just their own folders (never /usr/include itself, whose
# host headers break a wasm build), and SQLite is compiled from the amalgamation that `make web` unpacks.
set(BREAKSTACK_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Headers and sources of the browser build")
set(web_include "${BREAKSTACK_WEB_DEPS}/include")
file(MAKE_DIRECTORY "${web_include}")
foreach(library fmt spdlog nlohmann glm CLI stb)
  if(NOT EXISTS "${web_include}/${library}")
    file(CREATE_LINK "/usr/include/${library}" "${web_include}/${library}" SYMBOLIC)
  endif()
endforeach()
set(sqlite_dir "${BREAKSTACK_WEB_DEPS}/sqlite")
if(NOT EXISTS "${sqlite_dir}/sqlite3.c")
  message(FATAL_ERROR "No SQLite source in ${sqlite_dir}: `make web` unpacks it before configuring")
endif()

add_library(web_headers INTERFACE)
target_include_directories(web_headers SYSTEM INTERFACE "${web_include}" "${web_include}/stb" "${sqlite_dir}")
target_compile_definitions(web_headers INTERFACE FMT_HEADER_ONLY SPDLOG_HEADER_ONLY)

foreach(alias glm::glm nlohmann_json::nlohmann_json fmt::fmt spdlog::spdlog CLI11::CLI11 Threads::Threads PkgConfig::STB)
  add_library(${alias} ALIAS web_headers)
endforeach()

# Saves live in one database file between two writes to the browser's storage, so the rollback journal is used.
add_library(web_sqlite STATIC "${sqlite_dir}/sqlite3.c")
target_include_directories(web_sqlite SYSTEM PUBLIC "${sqlite_dir}")
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_WAL
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_DQS=0)
add_library(PkgConfig::SQLITE3 ALIAS web_sqlite)

# The JSON reader reports bad text by throwing, and the game catches it: exceptions must work in the browser.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
