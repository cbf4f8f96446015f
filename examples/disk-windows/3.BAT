@echo off
rem Item 3 of the menu: extracts Glyphs into the drive and folder it is
rem given, such as c:\glyphs, with the tar.exe of Windows 10 and later.
rem
rem The drives are folders beside this file: c:\glyphs is drives\c\glyphs, a
rem path without a drive letter lies on drive c, and a path that climbs with
rem .. is refused, so nothing is ever written outside the disk's folder.
rem
rem The destination is the whole of what follows the command's name, as
rem cmd.exe gives it in %* (without the spaces that lead it, which cmd.exe
rem leaves out), and is only ever expanded inside double quotes or as a FOR
rem variable, so that & ^ ( ) ! in it stay characters of the path. (The
rem menu's path field refuses " < > |.)
setlocal EnableExtensions DisableDelayedExpansion
set "destination=%*"
set "tar=%SystemRoot%\System32\tar.exe"
pushd "%~dp0"
if not exist GLYPHS.TAR (
  echo Cannot find GLYPHS.TAR beside this file 1>&2
  exit /b 1
)

rem The drive: a letter and a colon at the start, else c.
set "drive=c"
set "rest=%destination%"
if not defined destination goto drive_known
if not "%destination:~1,1%"==":" goto drive_known
for %%L in (a b c d e f g h i j k l m n o p q r s t u v w x y z) do if /i "%destination:~0,1%"=="%%L" set "drive=%%L"
if /i not "%destination:~0,1%"=="%drive%" goto drive_known
set "rest=%destination:~2%"
:drive_known

rem The rest, with / as \, must not climb.
if defined rest set "rest=%rest:/=\%"
set "probe=\%rest%\"
if "%probe:\..\=%"=="%probe%" goto path_known
for %%d in ("%destination%") do echo Cannot extract to %%~d: the path may not contain .. 1>&2
exit /b 1
:path_known

rem drives\c\glyphs, with repeated and trailing backslashes taken out (a
rem backslash before a closing quote would escape it for tar.exe).
set "place=drives\%drive%\%rest%"
:tidy
if not "%place:\\=\%"=="%place%" set "place=%place:\\=\%" & goto tidy
if "%place:~-1%"=="\" set "place=%place:~0,-1%" & goto tidy

for %%d in ("%destination%") do echo Glyphs: extracting GLYPHS.TAR to %%~d
if not exist "%tar%" (
  echo Cannot extract: this needs %tar%, which Windows 10 and later have 1>&2
  exit /b 1
)
if not exist "%place%\" mkdir "%place%" 2>nul
if not exist "%place%\" (
  for %%p in ("%place%") do echo Cannot make the folder %%~p 1>&2
  exit /b 1
)
"%tar%" -x -f GLYPHS.TAR -C "%place%"
if errorlevel 1 (
  echo Cannot extract GLYPHS.TAR 1>&2
  exit /b 1
)
set count=0
for /f "delims=" %%f in ('%tar% -t -f GLYPHS.TAR') do (
  echo   %%f
  set /a count+=1 >nul
)
for %%p in ("%place%") do echo %count% files written to %%~p beside the menu.
