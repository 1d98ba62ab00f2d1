# Install rules and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS talivornexa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/man/talivornexa.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talivornexa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "TALIVORNEXA maintainers <maintainers@users.noreply.c-seed-cdb50f07.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal values questionnaire on a PC-style text console")
set(CPACK_PACKAGE_DESCRIPTION [=[
TALIVORNEXA shows 100 short statements, one after another, and you rate each
one 10, 7, 5, 3 or 0, from Definitely True to Definitely False. It adds the
ratings up into ten value categories, shows the scores on a results screen
and, if you ask, prints them through lp or lpr. It draws an 80x25 colour text
console inside any terminal, and it can be scripted through a pipe.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client | cups-bsd")

include(CPack)
