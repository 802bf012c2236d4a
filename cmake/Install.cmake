# `cmake --install <build> --prefix <dir>`: the programs, the modules they load, the desktop
# entry, the document's MIME type and the icons. The programs find the modules beside them or
# in ../lib/quillmark (platform/LoadableModule.cpp), so the layout below is fixed.
include(GNUInstallDirs)

# The icons, drawn from the artwork at every size of the hicolor theme.
set(QM_ICON_THEME ${PROJECT_BINARY_DIR}/icons/hicolor)
add_custom_command(
  OUTPUT ${QM_ICON_THEME}/512x512/apps/quillmark.png
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:qm-artwork-icons> ${QM_ICON_THEME} quillmark application-x-quillmark
  DEPENDS qm-artwork-icons
  COMMENT "Drawing the application and document icons")
add_custom_target(quillmark-icons DEPENDS ${QM_ICON_THEME}/512x512/apps/quillmark.png)
add_dependencies(quillmark quillmark-icons)

install(TARGETS quillmark quillmark-window quillmark-pages RUNTIME DESTINATION bin)
install(TARGETS qm_gui_module qm_text_module LIBRARY DESTINATION lib/quillmark)
install(DIRECTORY ${QM_ICON_THEME} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES src/app/desktop/quillmark.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# The desktop entry names the installed program by its full path, known only once the prefix is.
install(CODE "
  set(QM_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/quillmark\")
  set(QM_DESKTOP_ENTRY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/quillmark.desktop\")
  message(STATUS \"Installing: \${QM_DESKTOP_ENTRY}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/src/app/desktop/quillmark.desktop.in\" \"\${QM_DESKTOP_ENTRY}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${QM_DESKTOP_ENTRY}\")
")
