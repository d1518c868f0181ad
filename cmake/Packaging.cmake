# Installation layout and the Debian package for school computers: the program, its menu entry and its
# icon in the places a freedesktop desktop looks for them.
include(GNUInstallDirs)

# The program needs only the system's libraries; the $ORIGIN search path Qt's project setup gives it would
# make an installed /usr/bin/tamrel look into /usr/bin and /usr/lib before the system paths.
set_target_properties(tamrel PROPERTIES INSTALL_RPATH "")
install(TARGETS tamrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/tamrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/tamrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/hicolor/${size}x${size}/apps/tamrel.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamrel)
set(CPACK_PACKAGE_VENDOR "Tamrel")
set(CPACK_PACKAGE_CONTACT "Tamrel-Entwicklung <tamrel@schule.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Elektronenstöße auf Hg-Atome / electron collisions with mercury atoms")
# Lines stay below 80 columns: apt and the software centres show them as they are.
set(CPACK_PACKAGE_DESCRIPTION "\
Lernprogramm für den Physikunterricht: Elektronen werden in einer mit
Quecksilberdampf gefüllten Röhre von der Katode zum Gitter beschleunigt und
stoßen unterwegs mit Hg-Atomen; ab 4,9 eV verlieren sie bei unelastischen
Stößen Energie. Ein Lauf bei fester Beschleunigungsspannung Ub oder eine
Messreihe des Auffängerstroms Ia über Ub.
.
Teaching program for physics lessons (German user interface): electrons
accelerated through a tube filled with mercury vapour collide with Hg atoms
and lose 4.9 eV in inelastic collisions. One animated run at a chosen
voltage Ub, or a sweep of Ub that plots the collector current Ia.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the Qt 6 libraries; the fonts are loaded at run time and need naming here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's German texts for its own buttons and menus are read at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-translations-l10n")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/")

include(CPack)
