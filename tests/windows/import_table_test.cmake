# Reads the import table of a Windows program with objdump -p and fails when it names a DLL
# that is not part of every Windows: the C++ runtime, libgcc, winpthread and the image
# libraries must be linked in, not left for the user to find.
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> -P import_table_test.cmake
foreach(variable OBJDUMP PROGRAM)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed: ${status}")
endif()

string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "no import table found in ${PROGRAM}")
endif()

# The system's own DLLs: the kernel, the C runtime (msvcrt or the Universal CRT through its
# api-ms-win-crt-* sets), and the Win32 subsystems.
set(system_dlls
  kernel32.dll ntdll.dll msvcrt.dll ucrtbase.dll user32.dll gdi32.dll shell32.dll
  advapi32.dll ole32.dll oleaut32.dll shlwapi.dll ws2_32.dll bcrypt.dll userenv.dll
  comctl32.dll comdlg32.dll version.dll)
set(foreign "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" name)
  message(STATUS "imports ${dll}")
  list(FIND system_dlls "${name}" index)
  if(index EQUAL -1 AND NOT name MATCHES "^api-ms-win-")
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${PROGRAM} needs DLLs Windows does not have: ${foreign}")
endif()
