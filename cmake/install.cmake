# Installation as a desktop game:
#   bin/tavuna                      launcher: starts the game in its data folder
#   libexec/tavuna/tavuna           the game itself
#   share/tavuna/                   pictures, sounds and font, as the build made them
#   share/applications/tavuna.desktop
#   share/metainfo/io.github.tavuna.Tavuna.metainfo.xml
#   share/icons/hicolor/*/apps/tavuna.png and scalable/apps/tavuna.svg
#   share/man/man6/tavuna.6
# The launcher finds the game and its data from its own place, so any prefix
# given to `cmake --install --prefix` works.  The first three places are cache
# variables: the Debian package puts them where its policy wants games
# (debian/rules).
include(GNUInstallDirs)

set(TAVUNA_INSTALL_BIN_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the launcher goes, under the prefix")
set(TAVUNA_INSTALL_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tavuna CACHE STRING "Where the game goes, under the prefix")
set(TAVUNA_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tavuna CACHE STRING "Where the data go, under the prefix")
option(TAVUNA_LINK_FONT "Install a link to the system's font instead of a copy" OFF)

install(TARGETS tavuna RUNTIME DESTINATION ${TAVUNA_INSTALL_GAME_DIR})
if(TAVUNA_LINK_FONT)
  install(DIRECTORY ${TAVUNA_DATA_DIR}/ DESTINATION ${TAVUNA_INSTALL_DATA_DIR}
          PATTERN .stamp EXCLUDE PATTERN airstream.ttf EXCLUDE)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVUNA_INSTALL_DATA_DIR}/airstream.ttf\")
    message(STATUS \"Installing: \${link} -> ${TAVUNA_FONT_SOURCE}\")
    file(CREATE_LINK ${TAVUNA_FONT_SOURCE} \${link} SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${link})")
else()
  install(DIRECTORY ${TAVUNA_DATA_DIR}/ DESTINATION ${TAVUNA_INSTALL_DATA_DIR}
          PATTERN .stamp EXCLUDE)
endif()

file(RELATIVE_PATH TAVUNA_BIN_TO_GAME /${TAVUNA_INSTALL_BIN_DIR} /${TAVUNA_INSTALL_GAME_DIR})
file(RELATIVE_PATH TAVUNA_BIN_TO_DATA /${TAVUNA_INSTALL_BIN_DIR} /${TAVUNA_INSTALL_DATA_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavuna.sh.in ${CMAKE_BINARY_DIR}/install/tavuna @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/tavuna DESTINATION ${TAVUNA_INSTALL_BIN_DIR})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavuna.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The project's public home: the web page of its public repository, where
# docs/screenshot.png of the main branch is at raw/main/.  Empty while it has
# none, and then the metainfo and the Debian package (debian/rules reads this
# setting from the build's cache) name no address at all: a software centre
# would show a dead link and a broken picture.
set(TAVUNA_HOMEPAGE "" CACHE STRING "The project's public repository's web page (none when empty)")
set(TAVUNA_METAINFO_HOMEPAGE "")
set(TAVUNA_METAINFO_SCREENSHOTS "")
if(TAVUNA_HOMEPAGE)
  set(TAVUNA_METAINFO_HOMEPAGE "  <url type=\"homepage\">${TAVUNA_HOMEPAGE}</url>\n")
  string(CONCAT TAVUNA_METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>Racing round the island</caption>\n"
    "      <image>${TAVUNA_HOMEPAGE}/raw/main/docs/screenshot.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/io.github.tavuna.Tavuna.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/install/io.github.tavuna.Tavuna.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/io.github.tavuna.Tavuna.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/docs/tavuna.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The icons are the red boat, turned to point up and right so that it fills
# more of the square, on transparent squares of the theme's sizes, made from
# the generated picture.  ImageMagick leaves out its time stamps, so the
# same boat always gives the same files.  The scalable one is drawn by hand
# after the same boat.
find_program(TAVUNA_CONVERT convert)
if(NOT TAVUNA_CONVERT)
  message(FATAL_ERROR "ImageMagick's convert makes the icons; scripts/install-deps.sh installs it")
endif()
set(TAVUNA_ICON_SIZES 16 32 48 64 128 256)
set(TAVUNA_ICONS)
foreach(size ${TAVUNA_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/install/icons/${size}x${size}/tavuna.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/install/icons/${size}x${size}
    COMMAND ${TAVUNA_CONVERT} ${TAVUNA_DATA_DIR}/lodcervena.bmp -transparent "rgb(255,0,255)"
            -background none -trim +repage -rotate 45 -trim +repage
            -gravity center -extent 76x76 -resize ${size}x${size}
            -define png:exclude-chunks=date,time +set comment PNG32:${icon}
    DEPENDS ${TAVUNA_DATA_DIR}/.stamp
    COMMENT "Making the ${size} x ${size} icon from the red boat"
    VERBATIM)
  list(APPEND TAVUNA_ICONS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(icon ALL DEPENDS ${TAVUNA_ICONS})
add_dependencies(icon data)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tavuna.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
