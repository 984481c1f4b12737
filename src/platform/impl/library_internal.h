// What the kernel side asks of the library loader (win_shell.cpp). Not for use outside src/platform.
#pragma once

#include "platform/win_types.h"

// GetModuleHandleA of a name: the loaded built-in library of that name (".dll" when it has no
// extension), kernel32.dll and user32.dll always; null otherwise.
HMODULE library_module_handle(const char* name);
