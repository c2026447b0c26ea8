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

add_subdirectory(src/base)
add_subdirectory(src/raster)
add_subdirectory(src/effects)

# Core sources that still use POSIX calls; left out of the Windows libraries
# until they use the platform layer. Each entry is "target:path".
set(VS_WINDOWS_PENDING
  vs_base:src/base/IniFile.cpp)
foreach(_entry ${VS_WINDOWS_PENDING})
  string(REPLACE ":" ";" _parts ${_entry})
  list(GET _parts 0 _target)
  list(GET _parts 1 _path)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${_path} TARGET_DIRECTORY ${_target}
                              PROPERTIES HEADER_FILE_ONLY ON)
endforeach()

# The platform layer: its interfaces' shared code, the headless surfaces and
# clock, and the Win32 implementations as they arrive in src/platform/win32/.
file(GLOB _platform CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp
     ${CMAKE_SOURCE_DIR}/src/platform/win32/*.cpp)
# The entry point belongs to the saver alone.
list(FILTER _platform EXCLUDE REGEX "/win32/WinMain\\.cpp$")
add_library(vs_platform STATIC ${_platform})
target_link_libraries(vs_platform PUBLIC vs_raster vs_base Threads::Threads user32 gdi32 shell32)
# windows.h would otherwise define min and max as macros.
target_compile_definitions(vs_platform PUBLIC NOMINMAX)
file(GLOB _headless CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/headless/*.cpp)
add_library(vs_platform_headless STATIC ${_headless})
target_link_libraries(vs_platform_headless PUBLIC vs_platform)
# Sound for the media player comes with the Win32 front-end (MCI).
add_library(vs_platform_audio INTERFACE)
target_link_libraries(vs_platform_audio INTERFACE vs_platform)

add_subdirectory(mpegdll)
add_subdirectory(src/vorelscreen)
add_subdirectory(src/shell)
add_subdirectory(src/show)
add_subdirectory(src/music)
add_subdirectory(src/config)

# INTERIM: what the saver needs to link and other parts of the Windows port
# will bring. Each stand-in in src/platform/win32/interim/ drops out of the
# build by itself once the real piece is there: a Win32 source that defines
# its marker function at the start of a line, the POSIX readers built into
# vs_platform, the settings file's writer no longer pending.
set(_interim_markers
  "InterimFiles.cpp:std::string ExecutablePath("
  "InterimRegistry.cpp:std::optional<std::string> ReadRegistryString("
  "InterimPictures.cpp:TDecoded<TBitmap> DecodeJpeg("
  "InterimText.cpp:std::unique_ptr<TTextRenderer> CreateTextRenderer("
  "InterimSound.cpp:std::unique_ptr<TMciPlayer> CreateDeviceMciPlayer("
  "InterimConfigDialog.cpp:int RunConfigDialog(")
file(GLOB_RECURSE _win32_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/win32/*.cpp)
list(FILTER _win32_sources EXCLUDE REGEX "/win32/interim/")
set(_win32_text "")
foreach(_file ${_win32_sources})
  file(READ ${_file} _content)
  string(APPEND _win32_text "\n${_content}")
endforeach()
set(_interim "")
foreach(_entry ${_interim_markers})
  string(FIND "${_entry}" ":" _colon)
  string(SUBSTRING "${_entry}" 0 ${_colon} _name)
  math(EXPR _colon "${_colon} + 1")
  string(SUBSTRING "${_entry}" ${_colon} -1 _marker)
  string(FIND "${_win32_text}" "\n${_marker}" _found)
  if(_found EQUAL -1)
    list(APPEND _interim ${CMAKE_SOURCE_DIR}/src/platform/win32/interim/${_name})
  endif()
endforeach()
if(NOT "${_platform}" MATCHES "posix/BmpDecoder.cpp")
  foreach(_reader BmpDecoder IcoDecoder DecoderSupport Dib)
    list(APPEND _interim ${CMAKE_SOURCE_DIR}/src/platform/posix/${_reader}.cpp)
  endforeach()
endif()
if("vs_base:src/base/IniFile.cpp" IN_LIST VS_WINDOWS_PENDING)
  list(APPEND _interim ${CMAKE_SOURCE_DIR}/src/base/IniFile.cpp)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/base/IniFile.cpp PROPERTIES
    COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/src/platform/win32/interim/PosixCalls.h")
endif()
if(_interim)
  add_library(vs_platform_win32_interim STATIC ${_interim})
  target_link_libraries(vs_platform_win32_interim PUBLIC vs_platform vs_base advapi32)
else()
  add_library(vs_platform_win32_interim INTERFACE)
endif()

# The saver: a GUI program named .scr, as Windows looks for screen savers.
add_executable(vorelsaver WIN32 ${CMAKE_SOURCE_DIR}/src/platform/win32/WinMain.cpp)
set_target_properties(vorelsaver PROPERTIES SUFFIX ".scr")
target_link_options(vorelsaver PRIVATE -municode)
target_link_libraries(vorelsaver PRIVATE vs_shell vs_show vs_config vs_vorelscreen vs_music
                      vs_platform_win32_interim)

# The test folders whose programs link without the Win32 front-end. The others
# wait for it: vorelscreen needs the picture decoders and the text renderer,
# shell needs the settings file and POSIX calls in its fixtures (mkdtemp,
# setenv), show and music need windows and sound.
foreach(_sub base raster effects effects2 config mpegdll win32)
  add_subdirectory(tests/${_sub})
endforeach()
