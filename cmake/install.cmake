# Installation (cmake --install) and the Debian package (cpack -G DEB).
#
# The programs go into bin, YORL.HLP into share/yorl: yorl looks for its
# help file in "<program folder>/../share/yorl" and takes that folder's
# existence as the sign that it runs from an installed tree, so these two
# places are fixed rather than taken from GNUInstallDirs. The updater is
# built as `update` and installed as `yorl-update`, a name that says whose
# it is on a PATH.
include(GNUInstallDirs)

install(TARGETS yorl yorlproc yorl-files RUNTIME DESTINATION bin)

# A program installed under another name than its build's: install(PROGRAMS)
# does not strip, so a stripping install (cmake --install --strip, cpack)
# strips it here.
function(yorl_install_as target name)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION bin RENAME ${name})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${name}\")
    endif()")
endfunction()
yorl_install_as(update yorl-update)
if(TARGET primer)
  yorl_install_as(primer yorl-primer)
endif()
install(FILES ${YORL_BIN_DIR}/YORL.HLP DESTINATION share/yorl)

# Man pages, compressed as Debian keeps them: every page in man/.
file(GLOB yorl_man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
find_program(YORL_GZIP gzip)
set(yorl_man_out)
foreach(page ${yorl_man_pages})
  get_filename_component(name ${page} NAME)
  if(YORL_GZIP)
    set(out ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/man/${name}
      COMMAND ${YORL_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/${name}
      DEPENDS ${page}
      VERBATIM)
  else()
    set(out ${CMAKE_BINARY_DIR}/man/${name})
    configure_file(${page} ${out} COPYONLY)
  endif()
  list(APPEND yorl_man_out ${out})
endforeach()
add_custom_target(yorl_man ALL DEPENDS ${yorl_man_out})
install(FILES ${yorl_man_out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's copyright file (machine-readable) and its changelog,
# compressed as Debian keeps a native package's.
set(yorl_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
if(YORL_GZIP)
  add_custom_command(
    OUTPUT ${yorl_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/debian/changelog
            ${CMAKE_BINARY_DIR}/doc/changelog
    COMMAND ${YORL_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/changelog
    DEPENDS ${CMAKE_SOURCE_DIR}/debian/changelog
    VERBATIM)
else()
  set(yorl_changelog ${CMAKE_BINARY_DIR}/doc/changelog)
  configure_file(${CMAKE_SOURCE_DIR}/debian/changelog ${yorl_changelog} COPYONLY)
endif()
add_custom_target(yorl_changelog ALL DEPENDS ${yorl_changelog})
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright ${yorl_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/examples/yorl-generate.service
              ${CMAKE_SOURCE_DIR}/examples/yorl-generate.timer
              ${CMAKE_SOURCE_DIR}/examples/yorl-generate.cron
              ${CMAKE_SOURCE_DIR}/examples/yorl-uploads.service
              ${CMAKE_SOURCE_DIR}/examples/yorl-uploads.cron
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- Debian package ----------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yorl)
set(CPACK_PACKAGE_VERSION ${YORL_PACKAGE_VERSION})
# The package's Maintainer field: a name and an address.
set(YORL_PACKAGE_MAINTAINER "YORL for Linux developers <yorl-linux@example.org>"
    CACHE STRING "Maintainer of the Debian package, \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${YORL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file-area database manager for PCBoard BBS systems")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The extended description under the summary line (CPack indents it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "YORL keeps the file areas of a PCBoard board in order from a terminal: an
Area Manager and a File Manager over its own database, duplicate, search and
description tools, and the listing files PCBoard reads (DIR files, DIR.LST,
DLPATH.LST, the plain file list). yorlproc brings each upload into the
database; yorl-files lists, adds, scans, imports and exports files from the
shell. For boards run under DOSBox or dosemu2 on a Linux host.")
# The DIZ import reads ZIP, 7Z, RAR and LZH itself (libarchive); arj unpacks
# ARJ archives, unzip serves the demo's viewer entry; the other programs of
# the shipped de-archiver table serve archives libarchive cannot read. ClamAV
# is the upload test's virus scanner (clamav-daemon makes it quick).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unzip, arj, clamav")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lhasa | jlha-utils, p7zip-full, unrar-free, clamav-daemon")
# The shared libraries the programs link come from dpkg-shlibdeps where
# Debian's packaging tools are there; the list below is what they give for
# this build on Debian 12 (a library the programs come to link goes into it
# too).
find_program(YORL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(YORL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libarchive is opened when the first archive is read (not linked), so
  # dpkg-shlibdeps does not see it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.6)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libarchive13 (>= 3.6), libc6 (>= 2.34), libgcc-s1 (>= 3.0), libnettle8, libstdc++6 (>= 11), libtinfo6 (>= 6)")
endif()
include(CPack)
