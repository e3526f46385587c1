# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it (scripts/package).
#
# The private libraries sit in the multiarch folder of their own, as Debian
# keeps them: a folder right under lib/ would have CPack add ldconfig calls
# for a folder ldconfig never reads. The plug-in folder stays lib/zorva.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZORVA_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE}/zorva)
else()
  set(ZORVA_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/zorva/lib)
endif()
set(ZORVA_INSTALL_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/zorva/plugins)

# The libraries the player host and its plug-in both use are shared, so the
# process holds one copy of their state (a second, static copy inside the
# plug-in had globals of its own). They are private to Zorva: each program,
# library and plug-in finds them through a RUNPATH relative to itself. In
# the build tree CMake points the RUNPATH at build/lib.
set(ZORVA_SHARED_LIBRARIES
  zorva_protocol zorva_log zorva_registry zorva_common_pc zorva_platform zorva_platform_qt)
set(ZORVA_PROGRAMS Zorva ZorvaLauncher zorva-player zorva-reg zorvactl)
# Every program in bin, with the one line its manual page gives in NAME.
set(ZORVA_MANUAL_PAGES
  "Zorva|Fernbedienung für den Musikplayer auf dem PC"
  "ZorvaLauncher|startet den Player, wenn der Zorva-Client es verlangt"
  "zorva-player|kleiner Musikplayer, der Zorva-Plug-ins lädt"
  "zorvactl|Zorva-Client für Skripte"
  "zorva-reg|liest und schreibt den Einstellungsspeicher von Zorva"
  "zorva-make-demo|schreibt eine kleine Demo-Wiedergabeliste")
function(zorva_origin_rpath variable from_dir)
  file(RELATIVE_PATH relative ${CMAKE_INSTALL_PREFIX}/${from_dir}
       ${CMAKE_INSTALL_PREFIX}/${ZORVA_INSTALL_LIB_DIR})
  set(${variable} "$ORIGIN/${relative}" PARENT_SCOPE)
endfunction()
zorva_origin_rpath(rpath_programs ${CMAKE_INSTALL_BINDIR})
zorva_origin_rpath(rpath_plugins ${ZORVA_INSTALL_PLUGIN_DIR})
# No <target>_EXPORTS define: nothing reads it, and the objects stay the same
# as those of a static build.
set_target_properties(${ZORVA_SHARED_LIBRARIES} PROPERTIES
  INSTALL_RPATH "$ORIGIN" DEFINE_SYMBOL "")
set_target_properties(${ZORVA_PROGRAMS} PROPERTIES INSTALL_RPATH "${rpath_programs}")
set_target_properties(gen_Zorva PROPERTIES INSTALL_RPATH "${rpath_plugins}")

install(TARGETS ${ZORVA_PROGRAMS} zorva-make-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${ZORVA_SHARED_LIBRARIES} LIBRARY DESTINATION ${ZORVA_INSTALL_LIB_DIR})
install(TARGETS gen_Zorva LIBRARY DESTINATION ${ZORVA_INSTALL_PLUGIN_DIR})

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${packaging}/desktop/zorva.desktop ${packaging}/desktop/zorva-launcher.desktop
              ${packaging}/desktop/zorva-player.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# What software centres list: the client and the player.
install(FILES ${packaging}/metainfo/example.oskavel.Zorva.metainfo.xml
              ${packaging}/metainfo/example.oskavel.ZorvaPlayer.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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
set(packaging_files ${generated}/changelog.gz)

# Manual pages from each program's --help and --version. The programs run at
# build time, so a sanitizer build, whose programs may report at exit, makes
# none.
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT ZORVA_SANITIZE)
  foreach(page ${ZORVA_MANUAL_PAGES})
    string(REPLACE "|" ";" fields "${page}")
    list(GET fields 0 program)
    list(GET fields 1 summary)
    set(manual ${generated}/man/${program}.1)
    add_custom_command(OUTPUT ${manual}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/man
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --locale=C.UTF-8 --section=1
              --name=${summary}
              --output=${manual} $<TARGET_FILE:${program}>
      COMMAND gzip -9nf ${manual}
      DEPENDS ${program} VERBATIM)
    list(APPEND packaging_files ${manual}.gz)
    install(FILES ${manual}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
elseif(NOT ZORVA_SANITIZE)
  message(WARNING "help2man is missing (scripts/install-deps): no manual pages")
endif()

add_custom_target(zorva_packaging_files ALL DEPENDS ${packaging_files})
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
# dpkg-shlibdeps finds our private libraries in the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ZORVA_INSTALL_LIB_DIR})
# Qt's German texts are data, which no library dependency brings along; nor
# is Qt's Wayland platform, which a Wayland session needs to show the
# windows natively. The player opens libmpv itself when it first plays, so
# no link names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, qt6-wayland, libmpv2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
