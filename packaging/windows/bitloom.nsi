; Bitloom's installer for Windows: one user, no administrator, everything under
; %LOCALAPPDATA%\Programs\Bitloom. makensis is run by the windows-installer target, which
; defines VERSION, STAGE (the folder of the files to install), OUTFILE and, when the window
; was built, WITH_WINDOW. Both the installer and the uninstaller take /S for a silent run.

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"

!define PRODUCT "Bitloom"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define CLASSES "Software\Classes"
; The ".info" type as the window's "Register .info Filetype" command writes it.
!define EXTENSION ".info"
!define TYPE "Bitloom.info"
!define TYPE_DESCRIPTION "Amiga Icon File"
!define OPEN_VERB "&Open with Bitloom"
!define DOCUMENT_ICON_INDEX "2"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
!ifdef WITH_WINDOW
  File "${STAGE}\bitloom.exe"
!endif
  File "${STAGE}\bitloom-convert.exe"
  File "${STAGE}\bitloom-icon.exe"
  File "${STAGE}\bitloom-thumbnails.dll"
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
  ; Tell Explorer that a type's handlers changed.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  UnRegDLL "$INSTDIR\bitloom-thumbnails.dll"
  DeleteRegKey HKCU "${CLASSES}\${TYPE}"
  ; The extension keeps a value another program set after the install.
  ReadRegStr $0 HKCU "${CLASSES}\${EXTENSION}" ""
  ${If} $0 == "${TYPE}"
    DeleteRegValue HKCU "${CLASSES}\${EXTENSION}" ""
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\${EXTENSION}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
!ifdef WITH_WINDOW
  Delete "$INSTDIR\bitloom.exe"
!endif
  Delete "$INSTDIR\bitloom-convert.exe"
  Delete "$INSTDIR\bitloom-icon.exe"
  Delete "$INSTDIR\bitloom-thumbnails.dll"
  Delete "$INSTDIR\help\index.html"
  Delete "$INSTDIR\help\notices.html"
  RMDir "$INSTDIR\help"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
