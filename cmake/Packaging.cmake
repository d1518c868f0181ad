# SPDX-License-Identifier: GPL-3.0-or-later
# Installation layout and the Debian package for school computers: the program, its menu entry and its
# icon in the places a freedesktop desktop looks for them, its software-centre entry, its manual page and
# the documentation Debian asks of every package.
include(GNUInstallDirs)

# The program needs only the system's libraries; the $ORIGIN search path Qt's project setup gives it would
# make an installed /usr/bin/tamrel look into /usr/bin and /usr/lib before the system paths.
set_target_properties(tamrel PROPERTIES INSTALL_RPATH "")
install(TARGETS tamrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The print module, in the program's own folder where the program looks for it (platform/qt).
install(TARGETS tamrel_print LIBRARY DESTINATION ${TAMREL_PRINT_MODULE_DIR})
# A stripped program still carries the compiler's .comment and .note sections, which nothing on the
# target machine reads; drop them the way Debian's own packaging does.
foreach(tamrel_binary IN ITEMS ${CMAKE_INSTALL_BINDIR}/tamrel ${TAMREL_PRINT_MODULE_DIR}/tamrel-print.so)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${tamrel_binary}\"
                            RESULT_VARIABLE tamrel_objcopy_result)
            if(NOT tamrel_objcopy_result EQUAL 0)
                message(FATAL_ERROR \"objcopy could not clean the installed ${tamrel_binary}\")
            endif()
        endif()")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/tamrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/tamrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN ITEMS 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/hicolor/${size}x${size}/apps/tamrel.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The licence is written once, in the Debian copyright file; the software-centre entry names the same
# licence in SPDX spelling (DEP-5 "GPL-3+" is SPDX "GPL-3.0-or-later").
set(tamrel_copyright ${PROJECT_SOURCE_DIR}/assets/debian/copyright)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tamrel_copyright})
file(READ ${tamrel_copyright} tamrel_copyright_text)
if(NOT tamrel_copyright_text MATCHES "\nFiles: \\*\n[^\n]*\nLicense: ([^\n]+)\n")
    message(FATAL_ERROR "${tamrel_copyright} has no licence for 'Files: *'")
endif()
set(tamrel_dep5_license ${CMAKE_MATCH_1})
if(NOT tamrel_dep5_license MATCHES "^((L|A)?GPL)-([0-9]+)(\\.[0-9]+)?(\\+?)$")
    message(FATAL_ERROR "no SPDX spelling known for the licence '${tamrel_dep5_license}'")
endif()
set(tamrel_license_family ${CMAKE_MATCH_1})
set(tamrel_license_version ${CMAKE_MATCH_3}${CMAKE_MATCH_4})
if(NOT CMAKE_MATCH_4)
    string(APPEND tamrel_license_version ".0")
endif()
if(CMAKE_MATCH_5)
    set(TAMREL_PROJECT_LICENSE "${tamrel_license_family}-${tamrel_license_version}-or-later")
else()
    set(TAMREL_PROJECT_LICENSE "${tamrel_license_family}-${tamrel_license_version}-only")
endif()

# The screenshot is drawn at build time by the program's own canvas code (a complete run, at a
# device-pixel ratio of 2, with German numbers), so it always shows what this version draws and needs no
# file in the sources. The package installs it; a software centre fetches screenshots from a web address,
# so whoever serves the package's repository also serves this file and names the address here.
set(TAMREL_SCREENSHOT_BASE_URL "https://tamrel.schule.invalid/screenshots" CACHE STRING
    "Web address of the folder from which the software centre fetches the screenshot")
set(tamrel_screenshot_name tamrel-lauf.png)
set(tamrel_screenshot ${CMAKE_CURRENT_BINARY_DIR}/${tamrel_screenshot_name})
set(TAMREL_SCREENSHOT_URL "${TAMREL_SCREENSHOT_BASE_URL}/${tamrel_screenshot_name}")
# render_run draws the whole canvas at this device-pixel ratio; its size in pixels comes from the
# canvas's twips, read from the unit mapping the program draws by.
set(tamrel_screenshot_ratio 2)
function(tamrel_unit_constant name out)
    file(STRINGS ${PROJECT_SOURCE_DIR}/platform/unit_mapping.h line
         REGEX "inline constexpr int ${name} = [0-9]+")
    if(NOT line MATCHES "= ([0-9]+)")
        message(FATAL_ERROR "platform/unit_mapping.h has no whole number ${name}")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
tamrel_unit_constant(kCanvasTwipsWidth tamrel_canvas_twips_width)
tamrel_unit_constant(kCanvasTwipsHeight tamrel_canvas_twips_height)
tamrel_unit_constant(kTwipsPerInch tamrel_twips_per_inch)
tamrel_unit_constant(kPixelsPerInch tamrel_pixels_per_inch)
math(EXPR TAMREL_SCREENSHOT_WIDTH
     "${tamrel_screenshot_ratio} * ${tamrel_canvas_twips_width} * ${tamrel_pixels_per_inch} / ${tamrel_twips_per_inch}")
math(EXPR TAMREL_SCREENSHOT_HEIGHT
     "${tamrel_screenshot_ratio} * ${tamrel_canvas_twips_height} * ${tamrel_pixels_per_inch} / ${tamrel_twips_per_inch}")
add_custom_command(OUTPUT ${tamrel_screenshot}
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:render_run> ${tamrel_screenshot} ${tamrel_screenshot_ratio}
    DEPENDS render_run
    COMMENT "Drawing the software centre's screenshot"
    VERBATIM)

set(tamrel_metainfo_id invalid.schule.tamrel)
set(tamrel_metainfo ${CMAKE_CURRENT_BINARY_DIR}/${tamrel_metainfo_id}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/assets/tamrel.metainfo.xml.in ${tamrel_metainfo} @ONLY)

# Debian wants the manual page and the changelog compressed, without a time stamp in the gzip header so
# that the same sources give the same package.
set(tamrel_gzipped)
foreach(source IN ITEMS assets/tamrel.1 assets/debian/changelog)
    get_filename_component(name ${source} NAME)
    set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${gzipped}
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${CMAKE_CURRENT_BINARY_DIR}/${name}
        COMMAND gzip -9nf ${CMAKE_CURRENT_BINARY_DIR}/${name}
        DEPENDS ${PROJECT_SOURCE_DIR}/${source}
        VERBATIM)
    list(APPEND tamrel_gzipped ${gzipped})
endforeach()
add_custom_target(tamrel_package_files ALL DEPENDS ${tamrel_screenshot} ${tamrel_gzipped})

install(FILES ${tamrel_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${tamrel_screenshot} DESTINATION ${CMAKE_INSTALL_DATADIR}/tamrel/screenshots)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tamrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian names the packager's changelog changelog.Debian.gz (the package has a revision, -1).
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.Debian.gz)
install(FILES ${tamrel_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Only for what cannot be mended in the package; each line's reason is written beside it.
install(FILES ${PROJECT_SOURCE_DIR}/assets/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tamrel)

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
