# Run by `cmake --install`: installs the desktop entry with Exec and TryExec
# naming the installed executable, so that the menu starts it whatever PATH
# holds. A prefix with characters that the entry would have to quote keeps the
# bare name. Expects TANDREL_DESKTOP_QUELLE, TANDREL_DESKTOP_ZWISCHEN,
# TANDREL_BINDIR and TANDREL_DATADIR.
set(tandrel_programm "${CMAKE_INSTALL_PREFIX}/${TANDREL_BINDIR}/tandrel-client")
file(READ "${TANDREL_DESKTOP_QUELLE}" tandrel_eintrag)
if(tandrel_programm MATCHES "^[A-Za-z0-9/._+-]+$")
  # Also turns TryExec=tandrel-client into the full path.
  string(REPLACE "Exec=tandrel-client" "Exec=${tandrel_programm}" tandrel_eintrag "${tandrel_eintrag}")
endif()
get_filename_component(tandrel_name "${TANDREL_DESKTOP_QUELLE}" NAME)
file(WRITE "${TANDREL_DESKTOP_ZWISCHEN}/${tandrel_name}" "${tandrel_eintrag}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TANDREL_DATADIR}/applications" TYPE FILE
     FILES "${TANDREL_DESKTOP_ZWISCHEN}/${tandrel_name}")
