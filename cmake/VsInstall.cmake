# make install and make package. The saver and the tool go to bin/, the MPEG
# library to a private folder that both find through their run path (also
# when a saver is a symbolic link elsewhere: $ORIGIN is the real file's
# folder), the man pages and the README to the usual places.
include(GNUInstallDirs)
# The multiarch folder where the system has one: a private library in a
# sub-folder of it needs no ldconfig, which CPack would otherwise add to the
# package's maintainer scripts for anything under /usr/lib.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VS_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/vorelsaver)
else()
  set(VS_PRIVATE_LIBDIR lib/vorelsaver)
endif()

set(_installed vorelsaver-tool)
if(VS_GUI)
  list(PREPEND _installed vorelsaver)
endif()
set_target_properties(${_installed} PROPERTIES INSTALL_RPATH "$ORIGIN/../${VS_PRIVATE_LIBDIR}")
install(TARGETS ${_installed} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS mpegdll LIBRARY DESTINATION ${VS_PRIVATE_LIBDIR})

# Debian wants the man pages and the changelog compressed (-n: no name or
# time stamp inside, so that the files are the same on every build).
set(_gzipped)
foreach(_src man/vorelsaver.1 man/vorelsaver-tool.1 packaging/changelog)
  get_filename_component(_name ${_src} NAME)
  set(_out ${CMAKE_BINARY_DIR}/gz/${_name}.gz)
  add_custom_command(OUTPUT ${_out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gz
                     COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${_src} > ${_out}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${_src} VERBATIM)
  list(APPEND _gzipped ${_out})
endforeach()
add_custom_target(gzipped_docs ALL DEPENDS ${_gzipped})
install(FILES ${CMAKE_BINARY_DIR}/gz/vorelsaver.1.gz ${CMAKE_BINARY_DIR}/gz/vorelsaver-tool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_BINARY_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# MIDI songs need a General MIDI sound font; both of Debian's provide this name.
# libheif is loaded at run time (when a HEIF file is read), so dpkg-shlibdeps
# does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | sf2-soundfont-gm, libheif1")
set(CPACK_STRIP_FILES ON)
include(CPack)
