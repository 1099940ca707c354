# Builds the Debian package with CPack into a temporary folder, unpacks it
# with dpkg-deb and checks its files, its manual pages' words (amd64's), the
# armhf package's preinst, its dependencies, that the binary inside runs,
# that it serves the page from the package's own module and that its window
# loads the package's own. Run as:
# cmake -DBUILD_DIR=... -DVERSION=... -DMODULE_DIR=lib/<triplet>/tovirel
# -DTRIPLET=<triplet> [-DARCH=arm64 -DRUNNER="qemu-run aarch64"] -P check_deb.cmake
# (MODULE_DIR is the modules' folder below /usr; RUNNER runs another
# architecture's binary here).
if(NOT ARCH)
  set(ARCH amd64)
endif()
separate_arguments(RUNNER UNIX_COMMAND "${RUNNER}")
# Runs the command after the complaint; a failure ends the check with the
# complaint and what the command said.
function(must_succeed complaint)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed)
    message(FATAL_ERROR "${complaint}:\n${said}")
  endif()
endfunction()
set(page_module ${MODULE_DIR}/tovirel-page.so)
set(window_module ${MODULE_DIR}/tovirel-window.so)
set(work ${BUILD_DIR}/deb-check)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B ${work} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
set(deb ${work}/tovirel_${VERSION}_${ARCH}.deb)
if(failed OR NOT EXISTS ${deb})
  message(FATAL_ERROR "cpack did not build ${deb}:\n${log}")
endif()

must_succeed("dpkg-deb could not unpack ${deb}" dpkg-deb -x ${deb} ${work}/root)
foreach(file usr/bin/tovirel usr/share/applications/tovirel.desktop usr/share/icons/hicolor/32x32/apps/tovirel.png
             usr/share/icons/hicolor/48x48/apps/tovirel.png usr/share/icons/hicolor/64x64/apps/tovirel.png
             usr/share/icons/hicolor/scalable/apps/tovirel.svg usr/share/man/man1/tovirel.1.gz
             usr/share/man/ru/man1/tovirel.1.gz usr/share/doc/tovirel/copyright usr/share/doc/tovirel/changelog.gz
             usr/lib/systemd/user/tovirel-serve.service usr/${page_module} usr/${window_module})
  if(NOT EXISTS ${work}/root/${file})
    message(FATAL_ERROR "${deb} lacks /${file}")
  endif()
endforeach()
# A library is read, not run: lintian wants it without execute bits.
foreach(module ${page_module} ${window_module})
  execute_process(COMMAND stat -c %a ${work}/root/usr/${module} OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode STREQUAL "644")
    message(FATAL_ERROR "${deb}'s /usr/${module} has mode ${mode}, not 644")
  endif()
endforeach()
file(READ ${work}/root/usr/share/applications/tovirel.desktop desktop)
foreach(line "Exec=tovirel" "Icon=tovirel" "Type=Application")
  string(FIND "${desktop}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop file lacks ${line}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -f ${deb} Package Version Architecture Depends OUTPUT_VARIABLE fields)
foreach(expected "Package: tovirel" "Version: ${VERSION}" "Architecture: ${ARCH}" "libx11-6" "libxft2" "libfontconfig1"
                 "libmicrohttpd12" "libqrencode4" "libc6" "libstdc++6" "libgcc-s1")
  string(FIND "${fields}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${deb}'s control fields lack ${expected}:\n${fields}")
  endif()
endforeach()
string(FIND "${fields}" "libfltk" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${deb} depends on FLTK, which the binary carries itself:\n${fields}")
endif()

# The manual pages as man shows them: their sources' words, none run together.
# The pages are the same in every architecture's package; the release check
# reads each package's.
find_program(PYTHON NAMES python3 REQUIRED)
set(tests ${CMAKE_CURRENT_LIST_DIR}/../tests)
if(ARCH STREQUAL amd64)
  must_succeed("the manual pages do not show their sources' words"
               ${PYTHON} ${tests}/release/man_words.py ${work}/root/usr/share/man/man1/tovirel.1.gz
               ${work}/root/usr/share/man/ru/man1/tovirel.1.gz)
endif()

# Only the armhf package has a preinst: it turns ARMv6 boards away.
must_succeed("dpkg-deb could not unpack the control files of ${deb}" dpkg-deb -e ${deb} ${work}/control)
if(ARCH STREQUAL armhf)
  must_succeed("${deb}'s preinst does not tell ARMv6 boards from the others"
               ${PYTHON} ${tests}/linux/armhf_preinst_test.py ${work}/control/preinst)
elseif(EXISTS ${work}/control/preinst)
  message(FATAL_ERROR "${deb} has a preinst; only the armhf package needs one")
endif()

execute_process(COMMAND ${RUNNER} ${work}/root/usr/bin/tovirel --version OUTPUT_VARIABLE said RESULT_VARIABLE failed)
if(failed OR NOT said STREQUAL "tovirel ${VERSION}\n")
  message(FATAL_ERROR "the packaged binary said '${said}' (status ${failed}) to --version")
endif()
# The packaged program loads the packaged modules, found from its own
# place: it maps the page's library only with a page and the window's
# libraries only in the window, which, with no display here, loads its
# module and then says there is none.
string(JOIN " " runner ${RUNNER})
must_succeed("the packaged program does not take each module from the package alone, and only when asked"
             ${CMAKE_COMMAND} -E env PYTHONPATH=${tests}/support
             ${PYTHON} ${tests}/e2e/linux/module_maps_test.py "--runner=${runner}" ${work}/root/usr/bin/tovirel
             ${work}/root/usr/${page_module} ${work}/root/usr/${window_module} ${TRIPLET})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY XDG_CONFIG_HOME=${work}/config
                        ${RUNNER} ${work}/root/usr/bin/tovirel
                RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 1 OR NOT said MATCHES "DISPLAY=")
  message(FATAL_ERROR "the packaged window did not load the package's module and look for a display "
                      "(status ${status}):\n${said}")
endif()
message(STATUS "${deb}: files, manual pages, maintainer scripts, dependencies, --version and the modules "
               "checked\n${fields}")
