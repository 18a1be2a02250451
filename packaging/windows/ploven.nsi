; The Windows installer: the game for the current user, Start menu entries for the game and for one player
; against two computers, and an uninstaller that Windows lists. packaging/windows.cmake runs makensis on it
; with VERSION, PUBLISHER, HOMEPAGE, ICON, PAYLOAD (the folder with ploven.exe, README.txt and LICENSE.txt)
; and OUTFILE defined.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; A player installs it without administrator rights; the manifest says so to Windows.
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ploven"
!define AGAINST_COMPUTERS "Ploven Against Two Computers"

Name "Ploven"
OutFile "${OUTFILE}"
; The user's own programs folder, which needs no administrator.
InstallDir "$LOCALAPPDATA\Programs\Ploven"
Icon "${ICON}"
UninstallIcon "${ICON}"
LicenseData "${PAYLOAD}\LICENSE.txt"
BrandingText "Ploven ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

; The installer's version resource, which the uninstaller it writes carries too.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Ploven"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "Ploven ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT licence"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${PAYLOAD}\ploven.exe"
  File "${PAYLOAD}\README.txt"
  File "${PAYLOAD}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Ploven.lnk" "$INSTDIR\ploven.exe" "" "$INSTDIR\ploven.exe" 0
  CreateShortcut "$SMPROGRAMS\${AGAINST_COMPUTERS}.lnk" "$INSTDIR\ploven.exe" "--computer 2,3" "$INSTDIR\ploven.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Ploven"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ploven.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer made: a folder of the player's own files is left where it is.
Section "Uninstall"
  Delete "$SMPROGRAMS\Ploven.lnk"
  Delete "$SMPROGRAMS\${AGAINST_COMPUTERS}.lnk"
  Delete "$INSTDIR\ploven.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The programs folder too when the install made it and nothing else has moved in.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
