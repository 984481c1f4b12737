// The classes CoCreateInstance makes (com_class_table.cpp), each made by its own source.
// Not for use outside src/platform.
#pragma once

#include "platform/win_types.h"

// The multimedia stream (ddraw_mmstream.cpp).
HRESULT mmstream_create_instance(const GUID& iid, void** object);
// The diagnostics provider (dxdiag.cpp); REGDB_E_CLASSNOTREG while a seam unregistered it.
HRESULT dxdiag_create_instance(const GUID& iid, void** object);
