# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it (scripts/package).
set(ZORVA_INSTALL_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/zorva/plugins)

install(TARGETS Zorva ZorvaLauncher zorva-player zorva-reg zorvactl zorva-make-demo
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS gen_Zorva LIBRARY DESTINATION ${ZORVA_INSTALL_PLUGIN_DIR})

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/desktop/zorva.desktop ${packaging}/desktop/zorva-launcher.desktop
              ${packaging}/desktop/zorva-player.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(DIRECTORY ${packaging}/icons/${size}x${size}/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Debian wants the copyright and a compressed changelog in the package's
# doc folder.
set(generated ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/debian/changelog.in ${generated}/changelog @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND gzip -9nc ${generated}/changelog > ${generated}/changelog.gz
  DEPENDS ${generated}/changelog VERBATIM)
add_custom_target(zorva_packaging_files ALL DEPENDS ${generated}/changelog.gz)
install(FILES ${packaging}/debian/copyright ${generated}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zorva)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorva)
set(CPACK_PACKAGE_VENDOR Oskavel)
set(CPACK_PACKAGE_CONTACT "Zorva developers <zorva@oskavel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote control for a desktop music player")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Zorva drives the music player on a PC from a handheld over TCP: it shows
what is playing, plays, pauses, skips, seeks, changes the volume, jumps to
any file of the playlist, wakes the PC and starts or closes the player.

The package holds the player host zorva-player with the server plug-in
gen_Zorva, the handheld client Zorva, the tray launcher ZorvaLauncher and
the tools zorvactl and zorva-reg. All texts are German.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's German texts are data, which no library dependency brings along.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
