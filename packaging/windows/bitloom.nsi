; Bitloom's installer for Windows: one user, no administrator, everything under
; %LOCALAPPDATA%\Programs\Bitloom unless the user picks another folder. makensis is run by
; the windows-installer target, which defines VERSION, STAGE (the folder of the files to
; install), OUTFILE, ICON and, when the window was built, WITH_WINDOW. Both the installer and
; the uninstaller take /S for a silent run, the installer /D=FOLDER too.
;
; One copy is installed at a time: a setup run again proposes the installed copy's folder,
; and one told another folder removes the installed copy first. An uninstaller removes the
; keys, the shortcut and the settings only when they are its own copy's, so a stray copy's
; uninstaller leaves the installed copy whole.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "WordFunc.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Bitloom"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define CLASSES "Software\Classes"
!define SETTINGS_KEY "Software\${PRODUCT}"
!define ENVIRONMENT_KEY "Environment"
; The ".info" type as the window's "Register .info Filetype" command writes it.
!define EXTENSION ".info"
!define TYPE "Bitloom.info"
!define TYPE_DESCRIPTION "Amiga Icon File"
!define OPEN_VERB "&Open with Bitloom"
!define DOCUMENT_ICON_INDEX "2"
; The thumbnail handler's class, as the handler registers it.
!define HANDLER_CLASS "{3713DE8B-7EC6-42A6-99C3-7797E97E0405}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A setup run again proposes the folder of the copy installed.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "The ${PRODUCT} authors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 the ${PRODUCT} authors"
VIAddVersionKey /LANG=0 "OriginalFilename" "${PRODUCT}-${VERSION}-setup.exe"
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; A copy installed in another folder is removed first, by its own uninstaller run in place
; (silently, and waited for), so that no copy is left without its keys and its uninstaller.
Function RemoveOtherCopy
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIf} $0 == $INSTDIR
    Return
  ${EndIf}
  ${If} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the copy in $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    ; Run in place, the uninstaller cannot remove itself.
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}
FunctionEnd

Section "Install"
  SetShellVarContext current
  Call RemoveOtherCopy
  SetOutPath "$INSTDIR"
!ifdef WITH_WINDOW
  File "${STAGE}\bitloom.exe"
!endif
  File "${STAGE}\bitloom-convert.exe"
  File "${STAGE}\bitloom-icon.exe"
  File "${STAGE}\bitloom-thumbnails.dll"
  File "${STAGE}\LICENSE"
  SetOutPath "$INSTDIR\help"
  File "${STAGE}\help\index.html"
  File "${STAGE}\help\notices.html"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

!ifdef WITH_WINDOW
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\bitloom.exe"
!else
  ; Without the window the help page is what there is to open.
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\help\index.html"
!endif

  WriteRegStr HKCU "${CLASSES}\${EXTENSION}" "" "${TYPE}"
  WriteRegStr HKCU "${CLASSES}\${TYPE}" "" "${TYPE_DESCRIPTION}"
!ifdef WITH_WINDOW
  WriteRegStr HKCU "${CLASSES}\${TYPE}\DefaultIcon" "" "$INSTDIR\bitloom.exe,${DOCUMENT_ICON_INDEX}"
  WriteRegStr HKCU "${CLASSES}\${TYPE}\shell\open" "" "${OPEN_VERB}"
  WriteRegStr HKCU "${CLASSES}\${TYPE}\shell\open\command" "" '"$INSTDIR\bitloom.exe" %1'
!endif
  ; The handler writes its own keys (its class and the type's thumbnail entry).
  ClearErrors
  RegDLL "$INSTDIR\bitloom-thumbnails.dll"
  ${If} ${Errors}
    DetailPrint "The thumbnail handler could not be registered."
  ${EndIf}

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
!ifdef WITH_WINDOW
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bitloom.exe,0"
!endif
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; bitloom-convert in any new console: the folder on the user's own PATH, once.
  ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
  ${WordAdd} "$0" ";" "+$INSTDIR" $1
  ${If} $1 != $0
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$1"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}
  ; Tell Explorer that a type's handlers changed.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; What the installed copy owns goes only with the installed copy's uninstaller.
  ReadRegStr $R9 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R9 == $INSTDIR
    Call un.RemoveOwnEntries
  ${EndIf}

  ; This copy's folder leaves the PATH, whichever copy is installed.
  ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
  ${un.WordAdd} "$0" ";" "-$INSTDIR" $1
  ${If} $1 != $0
    ${If} $1 == ""
      DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
    ${Else}
      WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" "$1"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}

!ifdef WITH_WINDOW
  Delete "$INSTDIR\bitloom.exe"
!endif
  Delete "$INSTDIR\bitloom-convert.exe"
  Delete "$INSTDIR\bitloom-icon.exe"
  Delete "$INSTDIR\bitloom-thumbnails.dll"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\help\index.html"
  Delete "$INSTDIR\help\notices.html"
  RMDir "$INSTDIR\help"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

; The keys, the shortcut, the settings and the help page's copy of the installed copy. A
; type key or handler that another copy's window or handler has taken over since is left.
Function un.RemoveOwnEntries
  ReadRegStr $0 HKCU "${CLASSES}\CLSID\${HANDLER_CLASS}\InprocServer32" ""
  ${If} $0 == "$INSTDIR\bitloom-thumbnails.dll"
    UnRegDLL "$INSTDIR\bitloom-thumbnails.dll"
  ${EndIf}
  ReadRegStr $0 HKCU "${CLASSES}\${TYPE}\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\bitloom.exe" %1'
  ${OrIf} $0 == ""
    DeleteRegKey HKCU "${CLASSES}\${TYPE}"
    ; The extension keeps a value another program set after the install.
    ReadRegStr $0 HKCU "${CLASSES}\${EXTENSION}" ""
    ${If} $0 == "${TYPE}"
      DeleteRegValue HKCU "${CLASSES}\${EXTENSION}" ""
    ${EndIf}
    DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The window's remembered choices, and the help page it wrote out for the browser.
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  RMDir /r "$TEMP\${PRODUCT}"
FunctionEnd
