# What `cmake --install` puts where, and the Debian package CPack builds from it
# (`cpack --config build/CPackConfig.cmake` gives lantilo_<version>_<arch>.deb).
include(GNUInstallDirs)

set(LANTILO_SCREENSHOT_URL_BASE "https://lantilo.example/screenshots" CACHE STRING
  "Where the screenshots the AppStream metainfo names are published (the files of docs/screens)")
set(LANTILO_MAINTAINER "The Lantilo developers <lantilo@talvo.invalid>" CACHE STRING
  "The package's maintainer, name and address")
set(LANTILO_RELEASE_DATE 2026-12-25)
set(LANTILO_RELEASE_DATE_RFC2822 "Fri, 25 Dec 2026 12:00:00 +0000")

set(pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
configure_file(${pkg_src}/com.talvo.Lantilo.metainfo.xml.in ${pkg_out}/com.talvo.Lantilo.metainfo.xml @ONLY)

# Manual pages and the changelog go compressed, as Debian wants them.
set(pkg_compressed)
foreach(page lantilo.6 lantilo-timeservice.1 changelog)
  set(in ${pkg_src}/${page}.in)
  if(NOT EXISTS ${in})
    set(in ${pkg_src}/${page})
  endif()
  configure_file(${in} ${pkg_out}/${page} @ONLY)
  add_custom_command(OUTPUT ${pkg_out}/${page}.gz
    COMMAND gzip -9nkf ${pkg_out}/${page}
    DEPENDS ${pkg_out}/${page} VERBATIM)
  list(APPEND pkg_compressed ${pkg_out}/${page}.gz)
endforeach()

# The icon at the sizes desktops ask for, scaled from the generated 256 px picture.
set(icon_sizes 64 128)
set(pkg_icons)
find_program(LANTILO_PACKAGE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(no_pil 1)
if(LANTILO_PACKAGE_PYTHON)
  execute_process(COMMAND ${LANTILO_PACKAGE_PYTHON} -c "import PIL" RESULT_VARIABLE no_pil OUTPUT_QUIET ERROR_QUIET)
endif()
if(no_pil EQUAL 0)
  foreach(size ${icon_sizes})
    set(icon ${pkg_out}/icons/${size}/lantilo.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}
      COMMAND ${LANTILO_PACKAGE_PYTHON} -c "import sys; from PIL import Image; Image.open(sys.argv[1]).resize((int(sys.argv[3]),) * 2, Image.LANCZOS).save(sys.argv[2], optimize=True)"
        ${CMAKE_SOURCE_DIR}/res/icon.png ${icon} ${size}
      DEPENDS ${CMAKE_SOURCE_DIR}/res/icon.png VERBATIM)
    list(APPEND pkg_icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "python3 with PIL not found: the icon is installed at 256 px only (scripts/deps.sh --test)")
endif()
add_custom_target(lantilo_package_files ALL DEPENDS ${pkg_compressed} ${pkg_icons})

# Debian keeps games in games/; the game finds its assets in ../share/lantilo/res from there.
install(TARGETS lantilo RUNTIME DESTINATION games)
install(TARGETS lantilo-timeservice RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET liblantilo)
  # A private library that only a Java host loads (by its path or java.library.path): in a folder
  # of its own, outside the linker's search path.
  set(private_libdir lib/lantilo)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(private_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE}/lantilo)
  endif()
  install(TARGETS liblantilo LIBRARY DESTINATION ${private_libdir})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lantilo/res PATTERN "src" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/app/lantilo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/res/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  RENAME lantilo.png)
install(FILES ${pkg_src}/lantilo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkg_out}/com.talvo.Lantilo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg_out}/lantilo.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${pkg_out}/lantilo-timeservice.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkg_src}/lantilo-timeservice.service DESTINATION lib/systemd/system)
install(FILES ${pkg_src}/copyright ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${pkg_src}/lantilo-timeservice.default DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lantilo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LANTILO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at the game's first network request rather than linked, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")  # CURLOPT_PROTOCOLS_STR
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mahjong tile-popping puzzle")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tap a group of two or more touching tiles of one kind to clear it; the
bigger the group, the more it scores. Reach each stage's target to go on,
with the dice, the hammer and a daily bonus of stars to help.
.
Also holds the game as a native library for a Java host and
lantilo-timeservice, the network time service that dates the daily bonus,
with a system service unit.")
include(CPack)
