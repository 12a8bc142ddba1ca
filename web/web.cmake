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
    -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sFORCE_FILESYSTEM -lidbfs.js
    --js-library ${WEB_DIR}/page_library.js)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/page_library.js)
endforeach()
# The music library never waits, so its functions are left uninstrumented:
# zine.wasm is 1.83 MB instead of 2.31 MB (595 KB gzipped instead of 721 KB).
target_link_options(zine PRIVATE "-sASYNCIFY_REMOVE=['OpenMPT::*','openmpt::*','mpt::*']")
# The magazine's files, preloaded into the folder the program runs from, as
# the issue ships them: the settings and the sound configuration from their
# sources, not the native build folder's copies, which `make run` changes
# (its run count).
file(GLOB magazine_files ${ZINE_NATIVE_BUILD}/magazine/*)
set(issue_settings ${PROJECT_SOURCE_DIR}/issue/settings/mq-03.cfg ${PROJECT_SOURCE_DIR}/issue/settings/SOUND.CFG)
set(SHIPPED_DIR ${CMAKE_BINARY_DIR}/magazine)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/magazine.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SHIPPED_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZINE_NATIVE_BUILD}/magazine ${SHIPPED_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${issue_settings} ${SHIPPED_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/magazine.stamp
  DEPENDS ${magazine_files} ${issue_settings})
add_custom_target(shipped_magazine DEPENDS ${CMAKE_BINARY_DIR}/magazine.stamp)
add_dependencies(zine shipped_magazine)
target_link_options(zine PRIVATE --preload-file ${SHIPPED_DIR}@/magazine)
set_property(TARGET zine APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/magazine.stamp)

# The page: everything in web/ but the build's own files.
set(page_files index.html setup.html page.js page.css audio_worklet.js)
set(page_outputs)
foreach(f ${page_files})
  add_custom_command(OUTPUT ${WWW_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/${f} ${WWW_DIR}/${f}
    DEPENDS ${WEB_DIR}/${f})
  list(APPEND page_outputs ${WWW_DIR}/${f})
endforeach()
add_custom_target(page ALL DEPENDS ${page_outputs})
