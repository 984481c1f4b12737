// The DirectX diagnostics provider and the automation types it answers with, as the settings
// program calls them. The built-in provider reports the level the platform layer implements:
// DirectX 8.1 (the Direct3D 8.1, DirectInput 8 and DirectSound 8 interfaces of src/platform/).
#pragma once

#include "platform/win_com.h"
#include "platform/win_shell.h" // WCHAR

extern const GUID CLSID_DxDiagProvider; // {A65B8071-3BFE-4213-9A5B-491DA4461CA7}
extern const GUID IID_IDxDiagProvider;  // {9C6B4CB0-23F8-49CC-A3ED-45A55000A6D2}
extern const GUID IID_IDxDiagContainer;

constexpr HRESULT CO_E_NOTINITIALIZED = make_hresult(0x800401F0);

// ---- Automation strings and variants --------------------------------------------------------------
// A length-prefixed UTF-16 text; null is the empty text.
using BSTR = WCHAR*;
BSTR SysAllocString(const WCHAR* text);
void SysFreeString(BSTR text);

using VARTYPE = WORD;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_UI4 = 19;
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        ULONG ulVal;
        BSTR bstrVal;
    };
};
void VariantInit(VARIANT* variant);
// Frees what the variant holds (a BSTR) and empties it.
HRESULT VariantClear(VARIANT* variant);

// ---- The provider -------------------------------------------------------------------------------
constexpr DWORD DXDIAG_DX9_SDK_VERSION = 111;
struct DXDIAG_INIT_PARAMS {
    DWORD dwSize; // sizeof(DXDIAG_INIT_PARAMS)
    DWORD dwDxDiagHeaderVersion;
    BOOL bAllowWHQLChecks;
    void* pReserved;
};

// The root holds the child "DxDiag_SystemInfo" with "dwDirectXVersionMajor" and
// "dwDirectXVersionMinor" (VT_UI4) and "szDirectXVersionLetter" (VT_BSTR). Unknown names give
// E_INVALIDARG.
class IDxDiagContainer : public IUnknown {
public:
    virtual HRESULT GetChildContainer(const WCHAR* name, IDxDiagContainer** child) = 0;
    virtual HRESULT GetProp(const WCHAR* name, VARIANT* value) = 0;
};

// Initialize takes the structure's own size and DXDIAG_DX9_SDK_VERSION (else E_INVALIDARG);
// GetRootContainer before it gives CO_E_NOTINITIALIZED.
class IDxDiagProvider : public IUnknown {
public:
    virtual HRESULT Initialize(DXDIAG_INIT_PARAMS* parameters) = 0;
    virtual HRESULT GetRootContainer(IDxDiagContainer** root) = 0;
};
