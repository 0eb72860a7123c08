; Torvane Pro Setup.
;
; Installs Kelvo.exe and its manual into the Windows directory, where Windows finds the bare
; name "Kelvo.exe" that the program registers as the logon shell, adds Start-menu shortcuts and
; a per-machine Add/Remove Programs entry, and writes the uninstaller beside the program. The
; uninstaller lets Kelvo.exe undo its own work first ("Kelvo.exe /uninstall"), then removes the
; files, the shortcuts and the entry; a quarantine folder that still holds files is left.
;
; Built by installer/make-setup.sh (the CMake target "installer"), which passes:
;   VERSION        the product version, as set once in CMake (1.2.3)
;   VERSION4       the same with four numbers (1.2.3.0), for the version resource
;   KELVO_EXE      the Kelvo.exe to pack
;   MANUAL         "Kelvo Manual.html"
;   OUTFILE        the setup file to write
;   ICON, WIZARD   the product's icon and the picture of the welcome and finish pages
;   SIGN_COMMAND   optional: a command that signs the file named by its last argument in place;
;                  the uninstaller and the setup file are signed as they are written.
;
; Silent use: "TorvanePro-Setup-<version>.exe /S" installs and starts nothing.
; "KelvoUninstall.exe /S" uninstalls and answers Kelvo.exe's question itself: Yes (put back
; what was switched off, keep the settings), or No with "/ANSWER=NO".

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "StrFunc.nsh"
!include "WinMessages.nsh"
!include "x64.nsh"

${UnStrStr}

!define PRODUCT "Torvane Pro"
!define COMPANY "Torvane Software"
!define PROGRAM "Kelvo.exe"
!define MANUAL_NAME "Kelvo Manual.html"
!define UNINSTALLER "KelvoUninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TorvanePro"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define WEB_ADDRESS "http://www.torvane-pro.example/"
; Held by every running Kelvo.exe: while it exists the program's files are in use, and a
; second "Kelvo.exe /uninstall" would end at once without doing anything.
!define INSTANCE_MUTEX "TorvanePro.Kelvo.SingleInstance"
; The title of Kelvo.exe's question at "/uninstall".
!define QUESTION_TITLE "Torvane Pro Uninstall"
!define QUARANTINE "$WINDIR\KVQuarantine"
!define QUARANTINE_RECORD "KVQuarantine.idx"
!define USER_WINLOGON "Software\Microsoft\Windows NT\CurrentVersion\Winlogon"
!define MACHINE_RUN "Software\Microsoft\Windows\CurrentVersion\Run"
; Message box button identifiers.
!define ID_YES 6
!define ID_NO 7

!ifdef SIGN_COMMAND
  !finalize '${SIGN_COMMAND} "%1"' = 0
  !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
!endif

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
; Not "Torvane Pro Uninstall": that is the title of Kelvo.exe's own question.
UninstallCaption "Uninstall ${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$WINDIR"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var UninstallAnswer  ; the button a silent uninstall presses in Kelvo.exe's question (IDYES/IDNO)

; ---- Pages -----------------------------------------------------------------------------------

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD}"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Do you want to stop installing ${PRODUCT}?"

!define MUI_WELCOMEPAGE_TITLE "Welcome to ${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "${PRODUCT} guards the places from which Windows starts programs by itself. At every logon it checks them before your desktop appears, and it asks you about every new program.$\r$\n$\r$\nSetup installs ${PROGRAM} and its manual in the Windows directory ($WINDIR), adds ${PRODUCT} to the Start menu and to Add/Remove Programs.$\r$\n$\r$\nClick Install to continue."
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Installing ${PRODUCT}"
!define MUI_PAGE_HEADER_SUBTEXT "${PROGRAM} and its manual are copied into the Windows directory."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "${PRODUCT} is in place"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "${PROGRAM}, its manual and the Start-menu shortcuts are installed."
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is installed"
!define MUI_FINISHPAGE_TEXT "When ${PRODUCT} starts for the first time, it switches on its protection, makes itself your logon shell and checks your computer once.$\r$\n$\r$\nYou find ${PRODUCT} and its manual in the Start menu."
!define MUI_FINISHPAGE_RUN "$WINDIR\${PROGRAM}"
!define MUI_FINISHPAGE_RUN_PARAMETERS "/main"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT} now"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed from this computer. First ${PRODUCT} gives your logon back to Explorer and asks whether to switch on again the startup programs it switched off. Close ${PRODUCT}'s window before you continue."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Program folder:"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_TEXT "Removing ${PRODUCT}"
!define MUI_PAGE_HEADER_SUBTEXT "${PRODUCT} undoes its own changes, then its files are removed."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "${PRODUCT} is removed"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Explorer starts as your desktop at the next logon."
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is removed"
!define MUI_FINISHPAGE_TEXT "${PRODUCT} has been removed. Explorer starts as your desktop at the next logon."
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) 2026 ${COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "TorvanePro-Setup-${VERSION}.exe"

; ---- Shared checks ---------------------------------------------------------------------------

; Pushes 1 when a Kelvo.exe is running (its single-instance mutex exists), else 0.
!macro ProductRunningFunction PREFIX
  Function ${PREFIX}ProductRunning
    Push $0
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r0'
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
    Exch $0
  FunctionEnd

  ; Asks the user to close a running Kelvo.exe (Retry) or gives up (Cancel, and in silent mode).
  Function ${PREFIX}RequireProductClosed
    Push $0
    ${Do}
      Call ${PREFIX}ProductRunning
      Pop $0
      ${IfThen} $0 == 0 ${|} ${Break} ${|}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running. Close its window, then click Retry." /SD IDCANCEL IDRETRY +3
      SetErrorLevel 5  ; ERROR_ACCESS_DENIED: the program's files are in use
      Quit
    ${Loop}
    Pop $0
  FunctionEnd

  ; Administrator rights: the program's folder is the Windows directory and the entry is per
  ; machine.
  Function ${PREFIX}RequireAdmin
    Push $0
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
      MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} can only be installed and removed by an administrator." /SD IDOK
      SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    Pop $0
  FunctionEnd
!macroend
!insertmacro ProductRunningFunction ""
!insertmacro ProductRunningFunction "un."

; ---- Installer -------------------------------------------------------------------------------

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Quit
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  Call RequireAdmin
  Call RequireProductClosed
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetOutPath "$WINDIR"
  File "/oname=${PROGRAM}" "${KELVO_EXE}"
  File "/oname=${MANUAL_NAME}" "${MANUAL}"
  WriteUninstaller "$WINDIR\${UNINSTALLER}"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${PRODUCT}.lnk" "$WINDIR\${PROGRAM}" "" "$WINDIR\${PROGRAM}" 0 \
    SW_SHOWNORMAL "" "Review your startup programs and settings"
  CreateShortcut "${MENU_FOLDER}\${PRODUCT} Manual.lnk" "$WINDIR\${MANUAL_NAME}" "" "" 0 \
    SW_SHOWNORMAL "" "How to use ${PRODUCT}"
  CreateShortcut "${MENU_FOLDER}\Uninstall ${PRODUCT}.lnk" "$WINDIR\${UNINSTALLER}" "" \
    "$WINDIR\${UNINSTALLER}" 0 SW_SHOWNORMAL "" "Remove ${PRODUCT} from this computer"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$WINDIR\${PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$WINDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$WINDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$WINDIR\${UNINSTALLER}" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_ADDRESS}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${WEB_ADDRESS}manual.html"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; ---- Uninstaller -----------------------------------------------------------------------------

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  Call un.RequireAdmin
  StrCpy $UninstallAnswer ${ID_YES}
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ANSWER=" $1
  ${IfNot} ${Errors}
  ${AndIf} $1 == "NO"
    StrCpy $UninstallAnswer ${ID_NO}
  ${EndIf}
FunctionEnd

; Kelvo.exe undoes its own work: it gives the logon back to Explorer and asks whether to run its
; restore pass. Interactively the user answers; a silent uninstall answers with
; $UninstallAnswer and waits until the program has ended.
Function un.RunProductUninstall
  ${IfNot} ${FileExists} "$WINDIR\${PROGRAM}"
    DetailPrint "${PROGRAM} is missing; its registrations are removed without it."
    Return
  ${EndIf}
  Call un.RequireProductClosed
  DetailPrint "Running ${PROGRAM} /uninstall"
  ${IfNot} ${Silent}
    ExecWait '"$WINDIR\${PROGRAM}" /uninstall'
    Return
  ${EndIf}

  Exec '"$WINDIR\${PROGRAM}" /uninstall'
  StrCpy $R0 0  ; milliseconds waited
  StrCpy $R1 0  ; 1 once the program was seen running
  ${Do}
    Sleep 100
    IntOp $R0 $R0 + 100
    FindWindow $0 "#32770" "${QUESTION_TITLE}"
    ${If} $0 <> 0
      SendMessage $0 ${WM_COMMAND} $UninstallAnswer 0
    ${EndIf}
    Call un.ProductRunning
    Pop $1
    ${If} $1 == 1
      StrCpy $R1 1
    ${ElseIf} $R1 == 1
      ${Break}  ; it ran and has ended
    ${ElseIf} $R0 >= 15000
      ${Break}  ; it never started
    ${EndIf}
    ${IfThen} $R0 >= 600000 ${|} ${Break} ${|}
  ${Loop}
FunctionEnd

; Writes "Explorer.exe" into a per-user Winlogon "Shell" value that still names Kelvo.exe: once
; the file is gone, such a value would leave that user without a desktop.
!macro ResetUserShell ROOT SUBKEY
  ReadRegStr $2 ${ROOT} "${SUBKEY}${USER_WINLOGON}" "Shell"
  ${UnStrStr} $3 $2 "${PROGRAM}"
  ${If} $3 != ""
    WriteRegStr ${ROOT} "${SUBKEY}${USER_WINLOGON}" "Shell" "Explorer.exe"
    DetailPrint "Explorer.exe is the logon shell again (${ROOT}\${SUBKEY}${USER_WINLOGON})"
  ${EndIf}
!macroend

; Kelvo.exe's own "/uninstall" does this for the user who runs it; the uninstaller makes sure of
; it for every user whose settings are loaded, also when Kelvo.exe could not run.
Function un.RemoveShellRegistrations
  !insertmacro ResetUserShell HKCU ""
  StrCpy $0 0
  ${Do}
    EnumRegKey $1 HKU "" $0
    ${IfThen} $1 == "" ${|} ${Break} ${|}
    !insertmacro ResetUserShell HKU "$1\"
    IntOp $0 $0 + 1
  ${Loop}
  DeleteRegValue HKLM "${MACHINE_RUN}" "${PRODUCT}"
FunctionEnd

; The quarantine folder may hold the only copy of a file the user blocked: it is removed only
; when nothing but the program's record of it is left.
Function un.LeaveQuarantine
  ${IfNot} ${FileExists} "${QUARANTINE}\*.*"
    Return
  ${EndIf}
  StrCpy $2 0  ; entries other than the record file
  FindFirst $0 $1 "${QUARANTINE}\*.*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIf} $1 != "${QUARANTINE_RECORD}"
      IntOp $2 $2 + 1
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  ${If} $2 == 0
    Delete "${QUARANTINE}\${QUARANTINE_RECORD}"
    RMDir "${QUARANTINE}"
    Return
  ${EndIf}
  DetailPrint "Left in place: ${QUARANTINE} ($2 files)"
  MessageBox MB_OK|MB_ICONINFORMATION "The quarantine folder ${QUARANTINE} still holds $2 file(s) that ${PRODUCT} moved away from your startup folders. It has been left in place: look through it, copy back what you need, and delete it when you no longer need it." /SD IDOK
FunctionEnd

Section "Uninstall"
  Call un.RunProductUninstall
  Call un.RemoveShellRegistrations

  Delete "$WINDIR\${PROGRAM}"
  Delete "$WINDIR\${MANUAL_NAME}"
  Delete "${MENU_FOLDER}\${PRODUCT}.lnk"
  Delete "${MENU_FOLDER}\${PRODUCT} Manual.lnk"
  Delete "${MENU_FOLDER}\Uninstall ${PRODUCT}.lnk"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  Call un.LeaveQuarantine
  Delete "$WINDIR\${UNINSTALLER}"
SectionEnd
