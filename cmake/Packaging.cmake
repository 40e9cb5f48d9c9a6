# The Debian package, built from the install rules by `make package` (cpack -G DEB).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrel developers")
set(CPACK_PACKAGE_CONTACT "The Kestrel developers <kestrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DVD ripper and video and audio converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrel rips DVD titles (from a drive, a VIDEO_TS folder or an ISO image)
and converts video and audio files with ready-made output profiles, with
cropping, watermarks, picture effects and a live preview. kestrel-cli
converts with the same profiles from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME kestrel)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kestrel.example.org/)
# Linked libraries (Qt, libdvdread, the C++ runtime) are found by dpkg-shlibdeps; the FFmpeg and
# SDL2 libraries are opened at run time, so dpkg cannot see them and they are named here, as
# Debian 12 packages them. Qt cannot open a window without its platform plug-ins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libavcodec59, libavformat59, libavutil57, libavfilter8, libswscale6, libswresample4, libsdl2-2.0-0")
if(KESTREL_BUILD_GUI)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
    # "Open" shows the output folder and Help a web page through xdg-open; Qt's own
    # translations put the standard buttons (Yes, No) into the user's language.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
endif()

# The DVD plug-in is a private library outside the linker's search path, so ldconfig has nothing
# to do for it; CPack would still call it from generated maintainer scripts for any library under
# /usr/lib. Naming scripts that do not exist stops that generation, and the package ships none.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/no-maintainer-scripts/postinst ${CMAKE_BINARY_DIR}/no-maintainer-scripts/postrm)

include(CPack)
