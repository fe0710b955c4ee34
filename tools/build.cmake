# The icon sheet qelvar.gfx is drawn by our own generator at build time and
# placed in the build's data folder, beside the program, where it is looked
# up after the current directory.
add_executable(qv_iconsheet ${CMAKE_SOURCE_DIR}/tools/iconsheet/iconsheet.cpp)
target_compile_options(qv_iconsheet PRIVATE ${QV_WARNINGS})
target_link_libraries(qv_iconsheet PRIVATE qv_program)

set(QV_ICON_SHEET ${CMAKE_BINARY_DIR}/data/qelvar.gfx)
# The desktop's picture of the program comes from the same drawing.
set(QV_APP_ICON ${CMAKE_BINARY_DIR}/data/qelvar.png)
add_custom_command(
  OUTPUT ${QV_ICON_SHEET} ${QV_APP_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND qv_iconsheet ${QV_ICON_SHEET} "" ${QV_APP_ICON}
  DEPENDS qv_iconsheet
  COMMENT "Drawing the icon sheet qelvar.gfx"
  VERBATIM)
add_custom_target(iconsheet ALL DEPENDS ${QV_ICON_SHEET} ${QV_APP_ICON})
add_dependencies(qelvar iconsheet)
install(FILES ${QV_ICON_SHEET} DESTINATION share/qelvar)
install(FILES ${QV_APP_ICON} DESTINATION share/icons/hicolor/64x64/apps)

# The mapper's plot simulation (tools/mapsim): not installed.
add_executable(qelvar-mapsim ${CMAKE_SOURCE_DIR}/tools/mapsim/mapsim.cpp)
target_compile_options(qelvar-mapsim PRIVATE ${QV_WARNINGS})
target_link_libraries(qelvar-mapsim PRIVATE qv_program)
set_target_properties(qelvar-mapsim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
