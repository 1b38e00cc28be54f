# Installs the build into a fresh prefix and checks what the desktop gets: the
# menu entry starting the installed program with a document, its icon, and the
# ".orva" type that the shared MIME database accepts.
# Arguments: -DBUILD_DIR=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f Orvalux share/icons/hicolor/scalable/apps/orvalux.svg share/mime/packages/orvalux.xml
          share/applications/orvalux.desktop)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/orvalux.desktop" entry)
foreach(line "Exec=\"${PREFIX}/Orvalux\" %f" "Icon=${PREFIX}/share/icons/hicolor/scalable/apps/orvalux.svg"
             "MimeType=application/x-orvalux-run;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "desktop entry lacks: ${line}")
  endif()
endforeach()
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND "${UPDATE_MIME}" "${PREFIX}/share/mime" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  file(READ "${PREFIX}/share/mime/globs2" globs)
  string(FIND "${globs}" "application/x-orvalux-run:*.orva" at)
  if(NOT rc EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "the MIME database does not take the .orva type")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
