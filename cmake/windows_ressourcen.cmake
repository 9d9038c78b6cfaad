# The Windows resources of an executable: the icon (desktop/icons/tandrel.ico),
# the version information and the application manifest (DPI awareness, UTF-8
# as the narrow code page, Common Controls 6, no elevation), all from
# desktop/windows/. Included at file scope, since enable_language may not be
# called inside a function; then tandrel_windows_ressourcen(<target>) adds the
# resources to one executable.

enable_language(RC)

set(_TANDREL_WINDOWS_QUELLE "${CMAKE_CURRENT_LIST_DIR}/../desktop")

function(tandrel_windows_ressourcen ziel)
  # Windows wants four numbers; a version such as 374 becomes 374.0.0.0.
  set(teile "")
  foreach(teil MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${teil}}" STREQUAL "")
      list(APPEND teile 0)
    else()
      list(APPEND teile "${PROJECT_VERSION_${teil}}")
    endif()
  endforeach()
  list(JOIN teile "." TANDREL_VERSION_WINDOWS)
  list(JOIN teile "," TANDREL_VERSION_KOMMAS)
  if(NOT TANDREL_APP_ID)
    set(TANDREL_APP_ID "de.tandrel.TandrelClient")
  endif()

  set(ordner "${CMAKE_CURRENT_BINARY_DIR}/${ziel}_ressourcen")
  set(TANDREL_ICO_DATEI "${_TANDREL_WINDOWS_QUELLE}/icons/tandrel.ico")
  set(TANDREL_MANIFEST_DATEI "${ordner}/TandrelClient.manifest")
  configure_file("${_TANDREL_WINDOWS_QUELLE}/windows/TandrelClient.manifest.in" "${TANDREL_MANIFEST_DATEI}" @ONLY)
  configure_file("${_TANDREL_WINDOWS_QUELLE}/windows/TandrelClient.rc.in" "${ordner}/TandrelClient.rc" @ONLY)
  target_sources(${ziel} PRIVATE "${ordner}/TandrelClient.rc")
  # windres sees neither file as a dependency of the .rc on its own.
  set_source_files_properties("${ordner}/TandrelClient.rc" TARGET_DIRECTORY ${ziel} PROPERTIES
    OBJECT_DEPENDS "${TANDREL_ICO_DATEI};${TANDREL_MANIFEST_DATEI}")
endfunction()
