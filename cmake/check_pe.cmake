cmake_policy(SET CMP0057 NEW)
# cmake -DOBJDUMP=… -DFILE=… -DFORMAT=pei-i386|pei-x86-64 [-DSUBSYSTEM=2|3]
#       [-DWINDOWS_VERSION=major.minor] -P check_pe.cmake
# Checks that a Windows executable has the expected format and subsystem,
# declares the oldest Windows it runs on as both system and subsystem
# version, and imports only DLLs that every Windows system has.
set(system_dlls
  advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
  ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll ws2_32.dll
  ucrtbase.dll)

execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${FILE}")
endif()
if(NOT dump MATCHES "file format ${FORMAT}\n")
  message(FATAL_ERROR "${FILE} is not ${FORMAT}")
endif()
if(DEFINED SUBSYSTEM AND NOT dump MATCHES "Subsystem[ \t]+0000000${SUBSYSTEM}")
  message(FATAL_ERROR "${FILE} does not have subsystem ${SUBSYSTEM}")
endif()
if(WINDOWS_VERSION)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" _ "${WINDOWS_VERSION}")
  foreach(field MajorOSystemVersion:${CMAKE_MATCH_1} MinorOSystemVersion:${CMAKE_MATCH_2}
                MajorSubsystemVersion:${CMAKE_MATCH_1} MinorSubsystemVersion:${CMAKE_MATCH_2})
    string(REPLACE ":" "[ \t]+" pattern "${field}")
    string(REPLACE ":" " " field "${field}")
    if(NOT dump MATCHES "\n${pattern}\n")
      message(FATAL_ERROR "${FILE} does not declare Windows ${WINDOWS_VERSION}: its header lacks ${field}")
    endif()
  endforeach()
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "${FILE} has no import table")
endif()
foreach(line IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  string(STRIP "${dll}" dll)
  if(NOT dll IN_LIST system_dlls AND NOT dll MATCHES "^api-ms-win-")
    message(FATAL_ERROR "${FILE} imports ${dll}, which is not a system DLL")
  endif()
  message(STATUS "${dll}")
endforeach()
