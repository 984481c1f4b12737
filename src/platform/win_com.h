// Making the platform's COM objects in process, as the programs call it.
#pragma once

#include "platform/dsound.h" // IUnknown
#include "platform/win_types.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// The classes of the stand-ins (the multimedia stream, the diagnostics provider) in process,
// without aggregation; REGDB_E_CLASSNOTREG for others.
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD context, const GUID& iid, void** object);
