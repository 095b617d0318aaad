# Installing and packaging like a Linux desktop game: the game in bin/ with its resources in
# share/lidomere/ (found relative to the binary, so any prefix works), the desktop entry, icons
# and AppStream metainfo where desktops look for them, and the cloud service with its unit.
include(GNUInstallDirs)

set(_pkg ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS lidomere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${LIDOMERE_RESOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lidomere
        COMPONENT game USE_SOURCE_PERMISSIONS)
install(FILES ${_pkg}/lidomere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${_pkg}/org.lidomere.Lidomere.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
if(LIDOMERE_ICON_DIR)
  install(DIRECTORY ${LIDOMERE_ICON_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)
endif()
# Debian keeps games in /usr/games: a link there leads to the binary in bin/.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/games)
file(CREATE_LINK ../${CMAKE_INSTALL_BINDIR}/lidomere ${CMAKE_BINARY_DIR}/packaging/games/lidomere SYMBOLIC)
install(DIRECTORY ${CMAKE_BINARY_DIR}/packaging/games DESTINATION . COMPONENT game)
# The documentation folder of each package: its copyright and its changelog, compressed as
# Debian's tools expect (no name or time stamp inside, so the package is reproducible).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/doc)
execute_process(COMMAND gzip -9nc ${_pkg}/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/doc/changelog.gz)
install(FILES ${_pkg}/copyright ${CMAKE_BINARY_DIR}/packaging/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lidomere COMPONENT game)
execute_process(COMMAND gzip -9nc ${_pkg}/lidomere.6 OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/doc/lidomere.6.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/doc/lidomere.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)

if(TARGET lidomere-cloud)
  install(TARGETS lidomere-cloud RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  install(FILES ${_pkg}/lidomere-cloud.service DESTINATION lib/systemd/system COMPONENT server)
  install(FILES ${_pkg}/lidomere-cloud.default DESTINATION /etc/default RENAME lidomere-cloud
          COMPONENT server)
  install(FILES ${_pkg}/copyright ${CMAKE_BINARY_DIR}/packaging/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lidomere-cloud COMPONENT server)
endif()

# Debian packages, one per component: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lidomere)
set(CPACK_PACKAGE_VENDOR "The Lidomere developers")
set(CPACK_PACKAGE_CONTACT "The Lidomere developers <developers@lidomere.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET lidomere-cloud)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lidomere.org/")
set(CPACK_DEBIAN_GAME_PACKAGE_NAME lidomere)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# Mesa for the GL context; xdg-utils opens links in the browser. The mixer, SDL_image and the
# HTTP library are opened at run time rather than linked, so the shared-library scan cannot see
# them.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "libgl1-mesa-dri, xdg-utils, libsdl2-mixer-2.0-0 (>= 2.6), libsdl2-image-2.0-0 (>= 2.6), libcurl4 (>= 7.66) | libcurl3-gnutls (>= 7.66)")
set(CPACK_DEBIAN_GAME_DESCRIPTION "point-and-click escape game in a deserted building of pools
A car stranded in the dunes, a door in the sand and a building of
corridors, lockers, showers and pools below it: still rooms to search,
items to carry, keypads, dials and light sequences to solve, photos to
take and annotate, over six chapters.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME lidomere-cloud)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "cloud service for Lidomere save transfer and error reports
Stores saved games uploaded by the game under short save IDs for
download on another device, and collects the game's error reports.
Serves plain HTTP for a TLS-terminating proxy, or HTTPS with a
certificate and key; SQLite by default, PostgreSQL for many processes.")
# The service's settings survive upgrades as a configuration file.
file(WRITE ${CMAKE_BINARY_DIR}/packaging/server/conffiles "/etc/default/lidomere-cloud\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/server/conffiles)
include(CPack)
