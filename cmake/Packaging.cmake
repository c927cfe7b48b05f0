# Installing the program, and its Debian package (scripts/package).
include(GNUInstallDirs)
set(app_id org.orvelplayer.OrvelPlayer)
set(data ${PROJECT_SOURCE_DIR}/data)

install(TARGETS orvelplayer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data}/${app_id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${data}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages and the changelog go compressed, as Debian keeps them.
foreach(doc orvelplayer.1 orvelplayer.ja.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${doc}.gz
    COMMAND gzip -9nc ${data}/${doc} > ${CMAKE_BINARY_DIR}/${doc}.gz
    DEPENDS ${data}/${doc})
  list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/${doc}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})
install(FILES ${CMAKE_BINARY_DIR}/orvelplayer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The Japanese page under the language alone (ja, not ja_JP), as man finds it.
install(FILES ${CMAKE_BINARY_DIR}/orvelplayer.ja.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1
  RENAME orvelplayer.1.gz)
install(FILES ${data}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvelplayer)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvelplayer)
set(CPACK_PACKAGE_VENDOR "The OrvelPlayer developers")
set(CPACK_PACKAGE_CONTACT "The OrvelPlayer developers <developers@orvelplayer.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browse, fetch and play MML music for Muse")
set(CPACK_PACKAGE_DESCRIPTION "OrvelPlayer keeps a local copy of a web catalogue of MML music, refreshes
it, fetches a piece's LZH archive, unpacks it and shows its Shift_JIS
texts. A piece's score is played in the outside player Muse, a Windows
program started through Wine.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvelplayer.example/")
# Dependencies from the libraries the program links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts in Japanese (qtbase_ja.qm), and a font for the catalogue's
# Japanese titles; the program's own translations are inside it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
