// Seams through which tests steer the diagnostics provider. Game code never calls these.
#pragma once

#include "platform/dxdiag.h"

#include <string>

// The DirectX level the provider reports; the letter is one character or empty.
void dxdiag_seam_set_version(DWORD major, DWORD minor, const std::string& letter);
// Unregistered, CoCreateInstance of the provider gives REGDB_E_CLASSNOTREG.
void dxdiag_seam_unregister(bool unregistered);
// The built-in provider's 8.1, registered.
void dxdiag_seam_reset();
