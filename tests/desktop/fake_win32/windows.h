// A stand-in for the three registry functions of <windows.h>, so the registry writer can be
// built and checked on any system. The test defines the functions and records the calls.
#pragma once

using LONG = long;
using DWORD = unsigned long;
using BYTE = unsigned char;
using LPSTR = char*;
using LPCSTR = const char*;
using REGSAM = DWORD;
struct FakeRegistryKey;
using HKEY = FakeRegistryKey*;

extern HKEY const HKEY_CLASSES_ROOT;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_SZ = 1;

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, void* securityAttributes, HKEY* result, DWORD* disposition);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegCloseKey(HKEY key);
