# The Windows build (make windows, with cmake/mingw-w64.cmake): the core
# libraries, the decoder library mpegdll.dll and the unit tests that link
# without the Win32 front-end, run under wine by ctest. The Linux
# front-ends and the libraries they need (SDL, GTK, FreeType, libjpeg...) are
# not part of it.
find_package(Threads REQUIRED)
enable_testing()
# Tests run under wine, in a wine prefix of this build's own.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
      VS_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix ${CMAKE_SOURCE_DIR}/scripts/wine-run)
endif()
include_directories(${CMAKE_SOURCE_DIR}/src)

# GoogleTest from Debian's sources, built with the cross compiler. Its own
# sources are not held to our warning flags.
set(VS_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
get_directory_property(_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${VS_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_options}")

# The bottom layer (src/system): files by UTF-8 name, thread priority and
# UTF-16, through the wide Win32 calls.
file(GLOB _system CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/system/*.cpp
     ${CMAKE_SOURCE_DIR}/src/system/win32/*.cpp)
add_library(vs_system STATIC ${_system})
target_compile_definitions(vs_system PUBLIC NOMINMAX)
add_subdirectory(src/base)
add_subdirectory(src/raster)
add_subdirectory(src/effects)

# The platform layer: its interfaces' shared code, the headless surfaces and
# clock, and the Win32 implementations as they arrive in src/platform/win32/.
file(GLOB _platform CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp
     ${CMAKE_SOURCE_DIR}/src/platform/portable/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/win32/*.cpp)
add_library(vs_platform STATIC ${_platform})
# The registry (advapi32) and MCI (winmm) for the Win32 implementations;
# windows and their surfaces (user32, gdi32), the shell (shell32); pictures
# through WIC and GDI, text through GDI.
# zlib for our PNG writer, the static library (Debian's libz-mingw-w64-dev):
# no zlib1.dll beside the programs.
# WINMM (MCI, the timer) through a delay-load library made from
# src/platform/win32/winmm-delay.def: loaded at the first call, after the saver
# has limited where libraries come from (LoadLibrariesFromSystemFolderOnly).
find_program(VS_DLLTOOL NAMES ${CMAKE_C_COMPILER_TARGET}-dlltool x86_64-w64-mingw32-dlltool REQUIRED)
set(_winmm_delay ${CMAKE_BINARY_DIR}/libwinmm-delay.a)
add_custom_command(OUTPUT ${_winmm_delay}
  COMMAND ${VS_DLLTOOL} --input-def ${CMAKE_SOURCE_DIR}/src/platform/win32/winmm-delay.def
          --output-delaylib ${_winmm_delay} --dllname WINMM.dll
  DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/win32/winmm-delay.def VERBATIM)
add_custom_target(vs_winmm_delay_lib DEPENDS ${_winmm_delay})
add_library(vs_winmm_delay STATIC IMPORTED)
set_target_properties(vs_winmm_delay PROPERTIES IMPORTED_LOCATION ${_winmm_delay})
add_dependencies(vs_winmm_delay vs_winmm_delay_lib)
find_library(VS_ZLIB_STATIC NAMES libz.a REQUIRED)
find_path(VS_ZLIB_INCLUDE zlib.h REQUIRED)
target_link_libraries(vs_platform PUBLIC vs_system vs_raster vs_base Threads::Threads advapi32
                      vs_winmm_delay user32 gdi32 shell32 PRIVATE windowscodecs ole32 ${VS_ZLIB_STATIC})
target_include_directories(vs_platform PRIVATE ${VS_ZLIB_INCLUDE})
# windows.h would otherwise define min and max as macros.
target_compile_definitions(vs_platform PUBLIC NOMINMAX)
file(GLOB _headless CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/headless/*.cpp)
add_library(vs_platform_headless STATIC ${_headless})
target_link_libraries(vs_platform_headless PUBLIC vs_platform)
# The media player's WAV and MIDI go through MCI (win32/MciMediaPlayer.cpp, part of
# vs_platform); the target stays for what links it on both systems.
add_library(vs_platform_audio INTERFACE)
target_link_libraries(vs_platform_audio INTERFACE vs_platform)

add_subdirectory(mpegdll)
add_subdirectory(src/vorelscreen)
add_subdirectory(src/shell)
add_subdirectory(src/show)
add_subdirectory(src/music)
add_subdirectory(src/config)

# The settings dialog's Win32 view (RunConfigDialog for /c), and the manifest
# that every program showing it links: common controls 6 (themes, SysLink)
# and per-monitor DPI awareness. A program links both:
#   target_link_libraries(prog PRIVATE vs_platform_win32_config vs_win32_manifest)
enable_language(RC)
file(GLOB _config_view CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/win32/Config*.cpp)
add_library(vs_platform_win32_config STATIC ${_config_view})
target_link_libraries(vs_platform_win32_config PUBLIC vs_config vs_show vs_vorelscreen vs_platform
                      comctl32 shell32 ole32 uuid gdi32 user32)
add_library(vs_win32_manifest OBJECT ${CMAKE_SOURCE_DIR}/src/app/win32/ConfigDialog.rc)
# windres does not report the files a script includes.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/win32/ConfigDialog.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/win32/ConfigDialog.manifest)

# The saver: a GUI program named .scr, as Windows looks for screen savers,
# with its icon and version details (Saver.rc). Its import table and
# resources are checked by tests/win32/imports_test.sh.
add_executable(vorelsaver WIN32 ${CMAKE_SOURCE_DIR}/src/app/win32/WinMain.cpp
                                ${CMAKE_SOURCE_DIR}/src/app/win32/Saver.rc)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/SaverVersion.h CONTENT
  "#define VS_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}\n#define VS_VERSION_MINOR ${PROJECT_VERSION_MINOR}\n#define VS_VERSION_PATCH ${PROJECT_VERSION_PATCH}\n#define VS_VERSION_TEXT \"${PROJECT_VERSION}\"\n")
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/app/win32/Saver.rc PROPERTIES
  INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/generated
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/src/app/win32/vorelsaver.ico;${CMAKE_BINARY_DIR}/generated/SaverVersion.h")
set_target_properties(vorelsaver PROPERTIES SUFFIX ".scr")
target_link_options(vorelsaver PRIVATE -municode)
target_link_libraries(vorelsaver PRIVATE vs_shell vs_show vs_config vs_vorelscreen vs_music
                      vs_platform_win32_config vs_win32_manifest)

# The companion tool, as on Linux, beside the saver and mpegdll.dll.
add_subdirectory(src/app/tool)

# The Start-menu entry's program: starts the saver beside it with /c.
add_executable(vorelsaver-settings WIN32 ${CMAKE_SOURCE_DIR}/src/app/win32/SettingsLauncher.cpp)
target_link_options(vorelsaver-settings PRIVATE -municode)
target_link_libraries(vorelsaver-settings PRIVATE vs_win32_manifest)
include(VsWindowsPackage)

# The unit tests of the core, and the Win32 front-end's own. tests/common
# gives the tests scratch folders, the environment and a scratch registry on
# both systems.
# Tests that open windows run with a display (an Xvfb of their own when there
# is none), one at a time, in a wine prefix of their own: the desktop process
# of a wine prefix serves the display it was started with, and the console
# tests start theirs without one. The fixture wine_gui (tests/win32) sets it up.
set(VS_WINE_GUI_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-gui)
set(VS_WINE_GUI_RUN ${CMAKE_COMMAND} -E env VS_WINEPREFIX=${VS_WINE_GUI_PREFIX} VS_WINE_DISPLAY=1
    ${CMAKE_SOURCE_DIR}/scripts/wine-run)
add_subdirectory(tests/common)
foreach(_sub base raster effects effects_regions config mpegdll shell music win32 tool vorelscreen show)
  add_subdirectory(tests/${_sub})
endforeach()
# The settings dialog's Win32 view, driven under wine with a display.
add_subdirectory(tests/win32config)
# Pictures and text through WIC and GDI, on the Linux readers' fixtures.
add_subdirectory(tests/winpics)
# The installer.
add_subdirectory(tests/wininstall)
