; The installer of TandrelClient for Windows (NSIS 3, Modern UI 2), per user:
; no administrator rights, and a folder the program may write to, since its
; self-update puts the new executable beside the running one.
;
;   makensis -V2 -DVERSION=374 -DQUELLE=<application folder> -DAUSGABE=<setup.exe> installer.nsi
;
; The application folder (what `cmake --install` makes of the Windows build)
; holds the layout of the installation: bin\TandrelClient.exe, the DLLs it
; loads and bin\module\ (the plug-ins, which the program looks for beside its
; executable); lib\tcl8.6 and lib\tk8.6, which Tcl and Tk look for in
; ..\lib from their DLLs' folder.
; Both the installer and the uninstaller take /S for a silent run.

Unicode true
; The program is x64 only, and so is the installer: Wine without its 32-bit
; half runs it too.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "makensis -DVERSION=... fehlt (die Version aus CMakeLists.txt, z. B. 374)"
!endif
!ifndef QUELLE
  !error "makensis -DQUELLE=... fehlt (der Anwendungsordner mit bin\TandrelClient.exe)"
!endif
!ifndef AUSGABE
  !define AUSGABE "TandrelClient-${VERSION}-setup.exe"
!endif
; Windows wants four numbers in the version resource.
!ifndef VERSION_WINDOWS
  !define VERSION_WINDOWS "${VERSION}.0.0.0"
!endif
!if ! /FileExists "${QUELLE}\bin\TandrelClient.exe"
  !error "${QUELLE}\bin\TandrelClient.exe fehlt"
!endif

!define APP_ID "de.tandrel.TandrelClient"
!define UNINSTALL_SCHLUESSEL "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define HERAUSGEBER "Tandrel"
!define PROGRAMM "bin\TandrelClient.exe"
!define VERKNUEPFUNG "$SMPROGRAMS\TandrelClient.lnk"

Name "TandrelClient"
OutFile "${AUSGABE}"
; Ending in the program's name, so that Browse appends it to any folder chosen.
InstallDir "$LOCALAPPDATA\Programs\TandrelClient"
InstallDirRegKey HKCU "${UNINSTALL_SCHLUESSEL}" "InstallLocation"
BrandingText "TandrelClient ${VERSION}"

VIProductVersion "${VERSION_WINDOWS}"
VIFileVersion "${VERSION_WINDOWS}"
VIAddVersionKey /LANG=1031 "ProductName" "TandrelClient"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION_WINDOWS}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION_WINDOWS}"
VIAddVersionKey /LANG=1031 "FileDescription" "Installation von TandrelClient ${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "${HERAUSGEBER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "© ${HERAUSGEBER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${__FILEDIR__}\..\icons\tandrel.ico"
!define MUI_UNICON "${__FILEDIR__}\..\icons\tandrel.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAMM}"
!define MUI_FINISHPAGE_RUN_TEXT "$(TANDREL_JETZT_STARTEN)"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

LangString TANDREL_JETZT_STARTEN ${LANG_GERMAN} "TandrelClient jetzt starten"
LangString TANDREL_BESCHREIBUNG ${LANG_GERMAN} "Konsole für den KI-Schwarm"
LangString TANDREL_LAEUFT ${LANG_GERMAN} "TandrelClient läuft noch. Bitte beenden Sie das Programm und versuchen Sie es erneut."

; The uninstaller removes only the folders the installer fills, never the
; chosen folder as a whole: it may have been one the user already had. bin\ also
; holds what the self-update leaves beside the executable
; (TandrelClient_neu.exe, _update.bat, TandrelClient.exe.bak, *.tmp-*).
!macro TANDREL_ORDNER_LEEREN
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\lib"
!macroend

; Before installing over an earlier version: its files go, so that no DLL of
; it stays, but the plug-ins a user added to bin\module\ stay (the shipped
; ones are written anew).
!macro TANDREL_ALTE_VERSION_ENTFERNEN
  Delete "$INSTDIR\bin\*.*"
  RMDir /r "$INSTDIR\lib"
!macroend

; A running executable cannot be replaced or deleted on Windows, and opening
; it for writing fails exactly while it is loaded: better one clear message
; before anything is removed than a half-emptied folder.
!macro TANDREL_NICHT_LAUFEND
  ${If} ${FileExists} "$INSTDIR\${PROGRAMM}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${PROGRAMM}" a
    ${If} ${Errors}
      MessageBox MB_ICONSTOP|MB_OK "$(TANDREL_LAEUFT)" /SD IDOK
      Abort
    ${EndIf}
    FileClose $0
  ${EndIf}
!macroend

Section "TandrelClient" SecProgramm
  SectionIn RO
  SetShellVarContext current
  !insertmacro TANDREL_NICHT_LAUFEND
  !insertmacro TANDREL_ALTE_VERSION_ENTFERNEN

  SetOutPath "$INSTDIR\bin"
  File /r "${QUELLE}\bin\*"
  SetOutPath "$INSTDIR\lib"
  File /r "${QUELLE}\lib\*"

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The program's own folder as the working folder of the shortcut.
  SetOutPath "$INSTDIR\bin"
  CreateShortcut "${VERKNUEPFUNG}" "$INSTDIR\${PROGRAMM}" "" "$INSTDIR\${PROGRAMM}" 0 SW_SHOWNORMAL "" \
    "$(TANDREL_BESCHREIBUNG)"

  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "DisplayName" "TandrelClient"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "Publisher" "${HERAUSGEBER}"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "DisplayIcon" "$INSTDIR\${PROGRAMM},0"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_SCHLUESSEL}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_SCHLUESSEL}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_SCHLUESSEL}" "NoRepair" 1
  ; In KiB, as Settings → Apps reads it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_SCHLUESSEL}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro TANDREL_NICHT_LAUFEND
  Delete "${VERKNUEPFUNG}"
  !insertmacro TANDREL_ORDNER_LEEREN
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: whatever the user put there beside the program stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_SCHLUESSEL}"
  ; The history and the settings (%LOCALAPPDATA%\tandrel-client, the files in
  ; the user's home folder) are the user's and stay.
SectionEnd
