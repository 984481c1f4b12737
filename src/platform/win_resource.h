// The program's resources of any type: what a resource compiler would have bound into the
// executable, declared at start-up by the program with resource_add (icons: resource_add_icon,
// platform/win_window.h). Resources belong to the program's own module (null or
// GetModuleHandleA(nullptr)); their bytes live as long as the program.
#pragma once

#include "platform/win_types.h"
#include "platform/win_window.h"

#include <cstdint>
#include <span>

using HRSRC = struct ResourceTag*;
using HGLOBAL = void*;

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;

// Declares resource `id` of the type (a text, compared without regard to ASCII case, or a
// number made with MAKEINTRESOURCEA) with a copy of the bytes. A later declaration of the same
// type and id replaces it for later lookups; what was found before stays valid.
void resource_add(const char* type, WORD id, std::span<const std::uint8_t> bytes);

// Declares the program's cursor `id` (LoadCursorA with the program's instance), pointing at the
// hotspot (kept inside the image). An image whose pixels do not match its size is not declared.
// A later declaration replaces it for later loads; cursors loaded before stay valid.
void resource_add_cursor(WORD id, IconImage image, POINT hotspot);

// Null with ERROR_RESOURCE_TYPE_NOT_FOUND when the program has no resource of the type,
// ERROR_RESOURCE_NAME_NOT_FOUND when it has none of that number (names given as text are not
// kept), ERROR_RESOURCE_DATA_NOT_FOUND for another module.
HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
// 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The first byte of the resource's data; null for null.
void* LockResource(HGLOBAL data);
