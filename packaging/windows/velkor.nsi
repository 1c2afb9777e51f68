; Velkor's Windows installer. scripts/package-windows builds it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=9 -DVERSION4=9.0.0.0 -DFILES=files.nsh
;            -DFILELIST=install.files -DOUTFILE=Velkor-9-setup.exe velkor.nsi
; FILES holds the macros that install and remove the program's folder file by
; file, FILELIST the same list as the installed copy keeps it (install.files),
; so that the next version removes what this one put there.
;
; For the current user by default, without administrator rights, into
; %LOCALAPPDATA%\Programs\Velkor; for all users (a page, or /AllUsers) into
; Program Files, asking for the rights then. Silent: /S, with /AllUsers,
; /CurrentUser, /DESKTOP, /AUTOSTART and /D=folder; the uninstaller's /S keeps
; the user's settings unless /DELETEUSERDATA is given.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include TextFunc.nsh
!include WordFunc.nsh
!include Sections.nsh
!include nsDialogs.nsh
!include /CHARSET=UTF8 "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkor"
; The program's own autostart switch writes this value; both must agree.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "Velkor"
OutFile "${OUTFILE}"
BrandingText "Velkor ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

Var Scope        ; CurrentUser or AllUsers
Var DirGiven     ; 1 when /D= chose the folder
Var WasRunning   ; 1 when a running copy was closed for the install
Var Restarted    ; 1 once that copy was started again
Var RadioAll

!define MUI_ICON "velkor.ico"
!define MUI_UNICON "velkor.ico"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

Page custom ScopePage ScopePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunFromFinishPage
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The system's language chooses; any other than Russian gets English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"
!include /CHARSET=UTF8 "strings.nsh"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Velkor"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "Velkor developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) 2026 Velkor developers"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Velkor setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

; ---- both: a running copy, the rights ----

!macro DEFINE_SHARED UN
; $0 = 1 while a program runs from $INSTDIR\Velkor.exe: Windows keeps a
; running program's file as its image, which nobody may open for writing,
; whichever user runs it.
Function ${UN}ExeBusy
  StrCpy $0 0
  ${If} ${FileExists} "$INSTDIR\Velkor.exe"
    ClearErrors
    FileOpen $1 "$INSTDIR\Velkor.exe" a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $1
    ${EndIf}
  ${EndIf}
FunctionEnd

; Closes a running copy through its own close (--quit saves its settings and
; returns once it let its lock go), then waits up to 10 s for its file.
; $0 = 1 when it still runs and the user gave up (or a silent run).
Function ${UN}CloseRunning
  StrCpy $WasRunning 0
  Call ${UN}ExeBusy
  ${If} $0 == 0
    Return
  ${EndIf}
  StrCpy $WasRunning 1
  retry:
  DetailPrint "$(ClosingRunning)"
  ExecWait '"$INSTDIR\Velkor.exe" --quit'
  StrCpy $2 0
  ${Do}
    Call ${UN}ExeBusy
    ${If} $0 == 0
      Return
    ${EndIf}
    IntOp $2 $2 + 1
    ${IfThen} $2 > 40 ${|} ${ExitDo} ${|}
    Sleep 250
  ${Loop}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" /SD IDCANCEL IDRETRY retry
  DetailPrint "$(StillRunning)"
  StrCpy $0 1
FunctionEnd

; $0 = 1 when this process has administrator rights.
Function ${UN}IsAdmin
  StrCpy $0 0
  UserInfo::GetAccountType
  Pop $1
  ${If} $1 == "Admin"
    StrCpy $0 1
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_SHARED ""
!insertmacro DEFINE_SHARED "un."

; ---- the install ----

Section "$(SecMainName)" SecMain
  SectionIn RO
  Call CloseRunning
  ${If} $0 == 1
    SetErrorLevel 3
    Abort "$(StillRunning)"
  ${EndIf}
  Call RemovePrevious

  ClearErrors
  !insertmacro VELKOR_INSTALL_FILES
  SetOutPath "$INSTDIR"
  File "/oname=install.files" "${FILELIST}"
  ; Tells the program it is installed, and for whom: its settings go to
  ; %APPDATA%\Velkor, and only a copy of the user's own updates itself.
  FileOpen $1 "$INSTDIR\install.ini" w
  FileWrite $1 "[Install]$\r$\nScope=$Scope$\r$\n"
  FileClose $1
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ${If} ${Errors}
  ${AndIf} ${Silent}
    SetErrorLevel 2
    Abort "$(FilesFailed)"
  ${EndIf}

  CreateShortcut "$SMPROGRAMS\Velkor.lnk" "$INSTDIR\Velkor.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Velkor"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Velkor"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\Velkor.exe",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
!ifdef URL
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
!endif
SectionEnd

Section /o "$(SecDesktopName)" SecDesktop
  CreateShortcut "$DESKTOP\Velkor.lnk" "$INSTDIR\Velkor.exe"
SectionEnd

Section /o "$(SecAutostartName)" SecAutostart
  ; Always the user's own Run key, as the program's menu switch writes it.
  WriteRegStr HKCU "${RUN_KEY}" "Velkor" '"$INSTDIR\Velkor.exe"'
SectionEnd

Section "-Finish"
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
  ${If} $WasRunning == 1
    Exec '"$INSTDIR\Velkor.exe"'
    StrCpy $Restarted 1
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "$(SecMainDesc)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "$(SecDesktopDesc)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} "$(SecAutostartDesc)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The previous version's files, as its install.files lists them (files first,
; then its folders, each ending in a backslash, removed only when empty), so
; that nothing it shipped and this one does not lingers. Lines that would
; leave the folder are not followed.
Function RemovePrevious
  ${IfNot} ${FileExists} "$INSTDIR\install.files"
    Return
  ${EndIf}
  ClearErrors
  FileOpen $1 "$INSTDIR\install.files" r
  ${If} ${Errors}
    Return
  ${EndIf}
  ${Do}
    ClearErrors
    FileRead $1 $2
    ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
    ${TrimNewLines} $2 $2
    ${WordFind} $2 ".." "E*" $3
    ${IfNot} ${Errors}
      ${Continue}
    ${EndIf}
    ${WordFind} $2 ":" "E*" $3
    ${IfNot} ${Errors}
      ${Continue}
    ${EndIf}
    StrCpy $3 $2 1
    ${If} $2 == ""
    ${OrIf} $3 == "\"
      ${Continue}
    ${EndIf}
    StrCpy $3 $2 "" -1
    ${If} $3 == "\"
      RMDir "$INSTDIR\$2"
    ${Else}
      Delete "$INSTDIR\$2"
    ${EndIf}
  ${Loop}
  FileClose $1
  Delete "$INSTDIR\install.files"
FunctionEnd

; Who the install is for: the shell folders and SHCTX follow, and the folder
; unless /D= chose it (an existing install's folder, else the default).
Function ApplyScope
  ${If} $Scope == "AllUsers"
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $DirGiven == 1
    Return
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${ElseIf} $Scope == "AllUsers"
    StrCpy $INSTDIR "$PROGRAMFILES64\Velkor"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Velkor"
  ${EndIf}
FunctionEnd

; An install for all users without the rights starts this installer again,
; elevated, and ends. $0 = 1 when the elevation was refused.
Function ElevateForAllUsers
  StrCpy $0 0
  ${If} $Scope != "AllUsers"
    Return
  ${EndIf}
  Call IsAdmin
  ${If} $0 == 1
    StrCpy $0 0
    Return
  ${EndIf}
  ${GetParameters} $1
  StrCpy $1 "$1 /AllUsers"
  ${If} $DirGiven == 1
    StrCpy $1 "$1 /D=$INSTDIR"
  ${EndIf}
  ClearErrors
  ExecShell "runas" "$EXEPATH" $1
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(ElevationRefused)" /SD IDOK
    StrCpy $0 1
    Return
  ${EndIf}
  Quit
FunctionEnd

Function .onInit
  StrCpy $DirGiven 0
  ${If} $INSTDIR != ""
    StrCpy $DirGiven 1
  ${EndIf}
  StrCpy $Scope "CurrentUser"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Scope "AllUsers"
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $Scope "CurrentUser"
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/DESKTOP" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AUTOSTART" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
  ${If} ${Silent}
    Call ElevateForAllUsers
    ${If} $0 == 1
      SetErrorLevel 5
      Quit
    ${EndIf}
  ${EndIf}
  Call ApplyScope
FunctionEnd

Function ScopePage
  !insertmacro MUI_HEADER_TEXT "$(ScopeTitle)" "$(ScopeSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 30u "$(ScopeText)"
  Pop $0
  ${NSD_CreateRadioButton} 10u 40u -10u 14u "$(ScopeCurrentUser)"
  Pop $1
  ${NSD_CreateRadioButton} 10u 60u -10u 14u "$(ScopeAllUsers)"
  Pop $RadioAll
  ${If} $Scope == "AllUsers"
    ${NSD_Check} $RadioAll
  ${Else}
    ${NSD_Check} $1
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ScopePageLeave
  ${NSD_GetState} $RadioAll $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Scope "AllUsers"
  ${Else}
    StrCpy $Scope "CurrentUser"
  ${EndIf}
  Call ElevateForAllUsers
  ${If} $0 == 1
    Abort
  ${EndIf}
  Call ApplyScope
FunctionEnd

Function RunFromFinishPage
  ${If} $Restarted != 1
    Exec '"$INSTDIR\Velkor.exe"'
  ${EndIf}
FunctionEnd

; ---- the uninstall ----

Function un.onInit
  ReadINIStr $Scope "$INSTDIR\install.ini" "Install" "Scope"
  ${If} $Scope == "AllUsers"
    SetShellVarContext all
    Call un.IsAdmin
    ${If} $0 == 0
      ${GetParameters} $1
      ClearErrors
      ExecShell "runas" "$INSTDIR\Uninstall.exe" $1
      ${If} ${Errors}
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(UnElevationRefused)" /SD IDOK
        SetErrorLevel 5
      ${EndIf}
      Quit
    ${EndIf}
  ${Else}
    StrCpy $Scope "CurrentUser"
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CloseRunning
  ${If} $0 == 1
    SetErrorLevel 3
    Abort "$(StillRunning)"
  ${EndIf}

  ; Exactly what the install put here, and what the program itself leaves
  ; in its folder (an update's download and the old copy it replaced); the
  ; folder goes only when nothing else is left in it.
  !insertmacro VELKOR_REMOVE_FILES
  Delete "$INSTDIR\install.files"
  Delete "$INSTDIR\install.ini"
  Delete "$INSTDIR\version"
  Delete "$INSTDIR\.version.installing"
  Delete "$INSTDIR\.program.replaced"
  Delete "$INSTDIR\Velkor_V*.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Velkor.lnk"
  Delete "$DESKTOP\Velkor.lnk"
  ReadRegStr $1 HKCU "${RUN_KEY}" "Velkor"
  ${If} $1 == '"$INSTDIR\Velkor.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "Velkor"
  ${EndIf}
  ; A later install into another folder owns the key now.
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == $INSTDIR
  ${OrIf} $1 == ""
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}

  ; The settings and stations are the user's: kept unless asked (silently:
  ; /DELETEUSERDATA). For an install for all users, the current user's.
  SetShellVarContext current
  StrCpy $0 "$APPDATA\Velkor"
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/DELETEUSERDATA" $2
  ${If} ${Errors}
    StrCpy $2 0
    ${If} ${FileExists} "$0\*.*"
      MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(AskDeleteData)" /SD IDNO IDNO keep
      StrCpy $2 1
      keep:
    ${EndIf}
  ${Else}
    StrCpy $2 1
  ${EndIf}
  ${If} $2 == 1
    RMDir /r "$0"
  ${EndIf}
SectionEnd
