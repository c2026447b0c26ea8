# make install and make package. The saver and the tool go to bin/, the MPEG
# library to a private folder that both find through their run path (also
# when a saver is a symbolic link elsewhere: $ORIGIN is the real file's
# folder), the man pages and the README to the usual places.
include(GNUInstallDirs)
set(VS_PRIVATE_LIBDIR lib/vorelsaver)

set(_installed vorelsaver-tool)
if(VS_GUI)
  list(PREPEND _installed vorelsaver)
endif()
set_target_properties(${_installed} PROPERTIES INSTALL_RPATH "$ORIGIN/../${VS_PRIVATE_LIBDIR}")
install(TARGETS ${_installed} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mpegdll LIBRARY DESTINATION ${VS_PRIVATE_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/man/vorelsaver.1 ${CMAKE_SOURCE_DIR}/man/vorelsaver-tool.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorelsaver)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorel Saver maintainers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture screen saver with animated transitions and music")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A slideshow of your own pictures with 127 animated transitions, an optional\n"
       "caption and background music, full screen over every monitor, as a preview\n"
       "or inside xscreensaver's window. vorelsaver-tool makes new savers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# The libraries the binaries link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
