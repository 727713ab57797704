# SPDX-License-Identifier: MIT
# Desktop integration and the Debian package (cpack -G DEB in a build folder): the manual and
# the man page, the desktop entry, the icons and the AppStream metainfo, the copyright and
# changelog Debian asks for.
set(STRIMBLE_APPSTREAM_ID org.strimble.Strimble)

# Debian wants both compressed, and as gzip -n makes them: the same bytes on every build.
function(strimble_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c '${source}' > '${output}'"
    DEPENDS ${source} VERBATIM)
endfunction()
# The manual (docs/strimble.txt) is written by hand; the man page is made from it.
find_program(PYTHON3 python3 REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/strimble.1
  COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/scripts/manpage.py ${CMAKE_SOURCE_DIR}/docs/strimble.txt
    ${PROJECT_VERSION} ${CMAKE_BINARY_DIR}/strimble.1
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/manpage.py ${CMAKE_SOURCE_DIR}/docs/strimble.txt VERBATIM)
strimble_gzip(${CMAKE_BINARY_DIR}/strimble.1 ${CMAKE_BINARY_DIR}/strimble.1.gz)
strimble_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
add_custom_target(strimble-compressed-docs ALL
  DEPENDS ${CMAKE_BINARY_DIR}/strimble.1.gz ${CMAKE_BINARY_DIR}/changelog.Debian.gz)

install(FILES ${CMAKE_BINARY_DIR}/strimble.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES docs/strimble.txt README.md packaging/copyright ${CMAKE_BINARY_DIR}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/strimble)
install(FILES packaging/strimble.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/strimble.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME ${STRIMBLE_APPSTREAM_ID}.metainfo.xml)
# The icons are drawn once (packaging/icons/strimble.svg, PNGs by scripts/render-icons.sh) and
# kept in the tree: a build runs nothing of its own to make them, so cross builds work.
foreach(size 48 64 128)
  install(FILES packaging/icons/strimble-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME strimble.png)
endforeach()
install(FILES packaging/icons/strimble.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(STRIMBLE_MAINTAINER "Strimble developers <strimble@example.org>" CACHE STRING
  "Maintainer of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME strimble)
set(CPACK_PACKAGE_VENDOR "The Strimble developers")
set(CPACK_PACKAGE_CONTACT ${STRIMBLE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plug-ins at run time, where dpkg-shlibdeps does not look.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "one scrolling window for files, logs, a pipe and a program's output
Strimble shows text in one fast, native, scrolling, read-only window: files
named on its command line, files it follows as lines are appended to them,
its own standard input at the end of a pipeline, and the standard output and
standard error of one child program, with a report of how the child ended.
A key kills the child with everything it started and runs it again.")
include(CPack)
