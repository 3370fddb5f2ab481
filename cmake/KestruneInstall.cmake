# Installation as a desktop program; the Debian package (debian/) installs
# through these rules too.
include(GNUInstallDirs)

# The web address that the software-centre entry gives for the program and
# its screenshot (docs/kestrune.png under it). The default is a placeholder.
set(KESTRUNE_WEB_URL "https://kestrune.example" CACHE STRING
    "Web address of the project, for the AppStream entry")

# The manual pages carry the version.
set(VERSION ${PROJECT_VERSION})
foreach(page kestrune.1 kestrune-sim.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
endforeach()

# The protocol's page is made from the guide and the protocol's reference,
# so that it says what they say.
set(protocol_page ${PROJECT_BINARY_DIR}/man/kestrune-protocol.7)
add_custom_command(
  OUTPUT ${protocol_page}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/docs/man/make_protocol_page.py
          ${PROJECT_VERSION} ${protocol_page}
          ${PROJECT_SOURCE_DIR}/docs/writing-a-robot.md ${PROJECT_SOURCE_DIR}/docs/protocol.md
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/make_protocol_page.py
          ${PROJECT_SOURCE_DIR}/docs/writing-a-robot.md ${PROJECT_SOURCE_DIR}/docs/protocol.md
  VERBATIM)
add_custom_target(kestrune_protocol_page ALL DEPENDS ${protocol_page})

install(TARGETS kestrune-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/man/kestrune-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${protocol_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man7)
if(TARGET kestrune)
  install(TARGETS kestrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/man/kestrune.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/app/res/kestrune.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/app/res/icons/hicolor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  # .maze files open in Kestrune from a file manager.
  install(FILES ${PROJECT_SOURCE_DIR}/app/res/kestrune-mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME kestrune.xml)
  configure_file(${PROJECT_SOURCE_DIR}/app/res/kestrune.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/example.kestrune.Kestrune.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/example.kestrune.Kestrune.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
# The example robots, beside the documents that tell the protocol. Documents,
# not programs of the package: a student runs them with python3 or builds
# the C++ one, as their opening comments say.
install(FILES ${PROJECT_SOURCE_DIR}/examples/robots/flood_fill.py
              ${PROJECT_SOURCE_DIR}/examples/robots/wall_follower.py
              ${PROJECT_SOURCE_DIR}/examples/robots/least_visited.cpp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune/examples/robots)
# The templates that kestrune-sim --new-robot prints, to read beside the guide.
install(FILES ${PROJECT_SOURCE_DIR}/examples/robots/templates/robot.py
              ${PROJECT_SOURCE_DIR}/examples/robots/templates/robot.c
              ${PROJECT_SOURCE_DIR}/examples/robots/templates/robot.cpp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune/examples/robots/templates)
# The README's pictures and the documents it links keep the place its links
# give them.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune)
install(FILES ${PROJECT_SOURCE_DIR}/docs/kestrune.png ${PROJECT_SOURCE_DIR}/docs/kestrune-map.png
              ${PROJECT_SOURCE_DIR}/docs/runner-picture.svg ${PROJECT_SOURCE_DIR}/docs/protocol.md
              ${PROJECT_SOURCE_DIR}/docs/writing-a-robot.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune/docs)
