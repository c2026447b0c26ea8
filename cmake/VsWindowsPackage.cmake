# make package-windows: vorelsaver-<version>-win64.zip and
# vorelsaver-<version>-setup.exe (CPack's NSIS generator with our own
# template, cmake/windows/NSIS.template.in: a per-user installation).
# Everything sits in one folder: the saver finds mpegdll.dll beside itself.
install(TARGETS vorelsaver vorelsaver-tool vorelsaver-settings RUNTIME DESTINATION .)
install(TARGETS mpegdll RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION .)
# The same terms as the Debian package's copyright file, under the name
# Windows users look for.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME vorelsaver)
set(CPACK_PACKAGE_VENDOR "Vorel Saver")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture screen saver with animated transitions and music")
# No space in the folder's name: the screen-saver key holds a path that
# older systems start without quotes.
set(CPACK_PACKAGE_INSTALL_DIRECTORY VorelSaver)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY VorelSaver)
set(CPACK_NSIS_PACKAGE_NAME "Vorel Saver")
set(CPACK_NSIS_DISPLAY_NAME "Vorel Saver")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_STRIP_FILES ON)
# Our template comes before CPack's own.
set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake/windows)
# Values our template uses beyond CPack's own.
set(CPACK_VS_SAVER vorelsaver.scr)
set(CPACK_VS_LAUNCHER vorelsaver-settings.exe)
set(CPACK_VS_SETTINGS vorelsaver.002)
set(CPACK_VS_ICON ${CMAKE_SOURCE_DIR}/src/app/win32/vorelsaver.ico)
# One file name per generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/windows/PackageNames.cmake)
include(CPack)
