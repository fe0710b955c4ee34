# The PC character sets are made at build time from the public-domain VGA
# console fonts of Debian's console-setup-linux (not console-data's, which are
# GPL-labelled).
set(QV_FONT_DIR /usr/share/consolefonts CACHE PATH "Where console-setup-linux keeps its console fonts")
set(QV_FONT8 ${QV_FONT_DIR}/Uni2-VGA8.psf.gz)
set(QV_FONT14 ${QV_FONT_DIR}/Uni2-VGA14.psf.gz)
foreach(font ${QV_FONT8} ${QV_FONT14})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing: install the Debian package console-setup-linux "
                        "(scripts/deps does), then configure again.")
  endif()
endforeach()

find_package(ZLIB REQUIRED)
add_executable(qv_fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp)
target_include_directories(qv_fontgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(qv_fontgen PRIVATE ${QV_WARNINGS})
target_link_libraries(qv_fontgen PRIVATE ZLIB::ZLIB)

set(QV_FONT_DATA ${CMAKE_BINARY_DIR}/generated/platform/font_data.cpp)
add_custom_command(
  OUTPUT ${QV_FONT_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/platform
  COMMAND qv_fontgen ${QV_FONT8} ${QV_FONT14} ${QV_FONT_DATA}
  DEPENDS qv_fontgen ${QV_FONT8} ${QV_FONT14}
  COMMENT "Generating the 8x8 and 8x14 character sets"
  VERBATIM)
target_sources(qv_platform PRIVATE ${QV_FONT_DATA})
