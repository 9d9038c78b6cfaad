# The Windows console as users get it: TandrelClient.exe, a program of the
# GUI subsystem, and the application folder that `cmake --install` makes of
# it (bin/ with the executable, the Tcl/Tk DLLs and the plug-ins; lib/ with
# the script libraries Tcl and Tk look for beside their DLLs' folder).
set_target_properties(tandrel-client PROPERTIES OUTPUT_NAME TandrelClient WIN32_EXECUTABLE TRUE)
include(windows_ressourcen)
tandrel_windows_ressourcen(tandrel-client)

# Tcl finds its scripts in ../lib/tcl8.6 from its DLL: the build tree gets the
# same layout, so that the console starts from there too.
add_custom_command(TARGET tandrel-client POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TANDREL_WINDOWS_DLLS} $<TARGET_FILE_DIR:tandrel-client>)

install(TARGETS tandrel-client RUNTIME DESTINATION bin)
install(FILES ${TANDREL_WINDOWS_DLLS} DESTINATION bin)
install(DIRECTORY ${TANDREL_WINDOWS_SKRIPTE} DESTINATION lib)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/module/ DESTINATION bin/module PATTERN ".keep" EXCLUDE)
