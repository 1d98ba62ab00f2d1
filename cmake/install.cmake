# Install rules and the Debian package (cpack -G DEB).
include(GNUInstallDirs)

set(CPACK_PACKAGE_CONTACT "TALIVORNEXA maintainers <maintainers@talivornexa.example>")

# The manual page and the changelog go out compressed as Debian wants them: gzip -9n,
# which leaves out the name and time so that two builds give the same bytes.
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in copyright @ONLY)
set(talivornexa_compressed)
foreach(source IN ITEMS ${CMAKE_SOURCE_DIR}/man/talivornexa.1 ${CMAKE_BINARY_DIR}/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${compressed} DEPENDS ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${source} ${compressed}
    VERBATIM)
  list(APPEND talivornexa_compressed ${compressed})
endforeach()
add_custom_target(talivornexa_compressed DEPENDS ${talivornexa_compressed})
add_dependencies(talivornexa talivornexa_compressed)

install(TARGETS talivornexa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/compressed/talivornexa.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/compressed/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talivornexa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client | cups-bsd")

include(CPack)
