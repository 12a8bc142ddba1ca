# The browser build, included by the top-level CMakeLists.txt under emcmake
# (Debian's emscripten): the programs over the platform with the browser
# frontend, linked with Asyncify so their blocking waits yield to the page,
# and the page around them in ${CMAKE_BINARY_DIR}/www.
#
#   ZINE_NATIVE_BUILD  a native build of this tree: its tools made the
#                      magazine's files and the generated sources used here
#   ZINE_OPENMPT_WASM  the prefix of libopenmpt built for wasm
#                      (scripts/build-libopenmpt-wasm.sh prints it)
set(ZINE_NATIVE_BUILD "" CACHE PATH "the native build that made the magazine's files")
set(ZINE_OPENMPT_WASM "" CACHE PATH "libopenmpt built for wasm (scripts/build-libopenmpt-wasm.sh)")
if(NOT EXISTS "${ZINE_NATIVE_BUILD}/magazine/mq-03.cfg")
  message(FATAL_ERROR "ZINE_NATIVE_BUILD (${ZINE_NATIVE_BUILD}) holds no built magazine: build natively first")
endif()
set(WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(WWW_DIR ${CMAKE_BINARY_DIR}/www)

# StopRequest and the runtime errors are C++ exceptions that unwind through
# suspended waits: emscripten catches them only with -fexceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# What the emscripten headers lack: <source_location>, and xxhash.h (header
# only) from the system, on a private path so no other system header follows.
configure_file(/usr/include/xxhash.h ${CMAKE_BINARY_DIR}/private-include/xxhash.h COPYONLY)
include_directories(SYSTEM ${WEB_DIR}/compat ${CMAKE_BINARY_DIR}/private-include)

# pkg-config sees the wasm libopenmpt and nothing of the system's, here and
# in platform/soundkit. The toolchain looks for libraries inside emscripten's
# own folder only, so the library's folder is named to the linker.
if(NOT EXISTS "${ZINE_OPENMPT_WASM}/lib/pkgconfig/libopenmpt.pc")
  message(FATAL_ERROR "ZINE_OPENMPT_WASM (${ZINE_OPENMPT_WASM}) holds no libopenmpt: run scripts/build-libopenmpt-wasm.sh")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${ZINE_OPENMPT_WASM}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
link_directories(${ZINE_OPENMPT_WASM}/lib)

# The sources the native build generated from issue/.
add_library(builtin_font STATIC ${ZINE_NATIVE_BUILD}/tools/fontconv/builtin_font.cpp)
layer_headers(builtin_font platform/pc)
add_library(screen_images STATIC ${ZINE_NATIVE_BUILD}/tools/picc/screen_images.cpp)
target_link_libraries(screen_images PUBLIC issue_headers)
add_library(article_table_h INTERFACE)
target_include_directories(article_table_h INTERFACE ${ZINE_NATIVE_BUILD}/tools/articles/generated)

add_subdirectory(platform)
add_subdirectory(zine)
add_subdirectory(setup)

# Asyncify: the waits are the only imports that suspend (mq_sleep).
foreach(program zine setup)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WWW_DIR})
  target_link_options(${program} PRIVATE
    -sASYNCIFY -sASYNCIFY_IMPORTS=['mq_sleep'] -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sFORCE_FILESYSTEM
    --js-library ${WEB_DIR}/page_library.js)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/page_library.js)
endforeach()
# The music library never waits, so its functions are left uninstrumented:
# zine.wasm is 1.83 MB instead of 2.31 MB (595 KB gzipped instead of 721 KB).
target_link_options(zine PRIVATE "-sASYNCIFY_REMOVE=['OpenMPT::*','openmpt::*','mpt::*']")
# The magazine's files, preloaded into the folder the program runs from.
# The settings and the sound configuration as the issue ships them, not the
# copies a reader of the native build's folder has changed (its run count,
# its font): the page starts as a new reader's magazine does.
set(MAGAZINE_STAGE ${CMAKE_BINARY_DIR}/magazine)
set(magazine_files)
foreach(f mq-03.001 mq-03.002 mq-03.003 mq-03.004 mq-03.005)
  list(APPEND magazine_files ${ZINE_NATIVE_BUILD}/magazine/${f})
endforeach()
set(shipped_settings ${PROJECT_SOURCE_DIR}/issue/settings/mq-03.cfg ${PROJECT_SOURCE_DIR}/issue/settings/SOUND.CFG)
add_custom_command(OUTPUT ${MAGAZINE_STAGE}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MAGAZINE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MAGAZINE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${magazine_files} ${shipped_settings} ${MAGAZINE_STAGE}
  COMMAND ${CMAKE_COMMAND} -E touch ${MAGAZINE_STAGE}/stamp
  DEPENDS ${magazine_files} ${shipped_settings})
add_custom_target(magazine_stage DEPENDS ${MAGAZINE_STAGE}/stamp)
add_dependencies(zine magazine_stage)
target_link_options(zine PRIVATE --preload-file ${MAGAZINE_STAGE}@/magazine --exclude-file ${MAGAZINE_STAGE}/stamp)
set_property(TARGET zine APPEND PROPERTY LINK_DEPENDS ${MAGAZINE_STAGE}/stamp)

# The page: its scripts, style, worklet and icons copied as they are; the two
# pages, the service worker and articles.json written by stamp.cmake with the
# build's name, once the programs are linked. The PNG icons are the
# packaging's SVG icon drawn at 192 and 512 pixels.
set(page_files page_view.js page_files.js page_touch.js page.js page.css audio_worklet.js manifest.webmanifest
    icon-192.png icon-512.png)
set(page_outputs)
foreach(f ${page_files})
  add_custom_command(OUTPUT ${WWW_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/${f} ${WWW_DIR}/${f}
    DEPENDS ${WEB_DIR}/${f})
  list(APPEND page_outputs ${WWW_DIR}/${f})
endforeach()
add_custom_command(OUTPUT ${WWW_DIR}/icon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/moonquill.svg ${WWW_DIR}/icon.svg
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/moonquill.svg)
# The articles as the magazine draws them, for the page's links to them.
set(export_dir ${CMAKE_BINARY_DIR}/article-export)
add_custom_command(OUTPUT ${export_dir}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${export_dir}
  COMMAND ${ZINE_NATIVE_BUILD}/bin/zine --dir ${ZINE_NATIVE_BUILD}/magazine --export ${export_dir} > /dev/null
  COMMAND ${CMAKE_COMMAND} -E touch ${export_dir}/stamp
  DEPENDS ${ZINE_NATIVE_BUILD}/bin/zine ${magazine_files} ${PROJECT_SOURCE_DIR}/issue/articles/library.list)
add_custom_command(OUTPUT ${WWW_DIR}/index.html ${WWW_DIR}/setup.html ${WWW_DIR}/sw.js ${WWW_DIR}/articles.json
  COMMAND ${CMAKE_COMMAND} -DWEB=${WEB_DIR} -DWWW=${WWW_DIR} -DEXPORT=${export_dir}
          -DLIBRARY_LIST=${PROJECT_SOURCE_DIR}/issue/articles/library.list -P ${WEB_DIR}/stamp.cmake
  DEPENDS ${WEB_DIR}/stamp.cmake ${WEB_DIR}/index.html ${WEB_DIR}/setup.html ${WEB_DIR}/sw.js ${page_outputs}
          ${export_dir}/stamp $<TARGET_FILE:zine> $<TARGET_FILE:setup> zine setup)
add_custom_target(page ALL DEPENDS ${page_outputs} ${WWW_DIR}/icon.svg ${WWW_DIR}/index.html)
