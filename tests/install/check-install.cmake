# Installs the build BUILD_DIR into the fresh prefix PREFIX and checks the result.
# VERSION is the project's version.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()

set(desktop ${PREFIX}/share/applications/quenmark.desktop)
set(man ${PREFIX}/share/man/man1/quenmark-report.1)
foreach(file bin/quenmark bin/quenmark-report share/applications/quenmark.desktop
        share/icons/hicolor/256x256/apps/quenmark.png share/mime/packages/quenmark-fasta.xml
        share/man/man1/quenmark-report.1)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The installed programs run and name the project's version.
foreach(program quenmark-report quenmark)
    execute_process(COMMAND ${PREFIX}/bin/${program} --version
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    if(NOT result EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
        message(FATAL_ERROR "${program} --version: exit ${result}, printed '${out}' ${errors}")
    endif()
endforeach()

# The desktop entry starts the installed program with the file and shows its icon.
file(STRINGS ${desktop} entry)
foreach(line "Exec=quenmark %f" "Icon=quenmark" "Type=Application" "MimeType=text/x-fasta;")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "quenmark.desktop lacks '${line}'")
    endif()
endforeach()
file(READ ${PREFIX}/share/icons/hicolor/256x256/apps/quenmark.png icon LIMIT 24 HEX)
# PNG signature, then the IHDR chunk: 256 x 256.
if(NOT icon MATCHES "^89504e470d0a1a0a0000000d4948445200000100" OR NOT icon MATCHES "00000100$")
    message(FATAL_ERROR "the icon is no 256 x 256 PNG: ${icon}")
endif()

# The man page names the version and every option that --help lists.
file(READ ${man} page)
if(NOT page MATCHES "\"Quenmark ${VERSION}\"")
    message(FATAL_ERROR "the man page does not name version ${VERSION}")
endif()
execute_process(COMMAND ${PREFIX}/bin/quenmark-report --help OUTPUT_VARIABLE help)
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
list(REMOVE_DUPLICATES options)
foreach(option ${options})
    string(REPLACE "-" "\\-" roff "${option}")
    string(FIND "${page}" "${roff}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the man page does not describe ${option}")
    endif()
endforeach()
find_program(GROFF groff)
if(GROFF)
    execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${man} RESULT_VARIABLE result ERROR_VARIABLE warnings)
    if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
        message(FATAL_ERROR "groff warns about the man page: ${warnings}")
    endif()
endif()
