// The COM classes the platform makes in process: one row per class {identifier, maker}.
#include "platform/amstream.h"
#include "platform/dxdiag.h"
#include "platform/impl/com_classes.h"
#include "platform/win_com.h"

namespace {

// A row binds a class identifier to the function that makes its object for a requested interface.
struct ComClass {
    const GUID& clsid;
    HRESULT (*create)(const GUID& iid, void** object);
};

const ComClass k_classes[] = {
    {CLSID_AMMultiMediaStream, mmstream_create_instance},
    {CLSID_DxDiagProvider, dxdiag_create_instance},
};

} // namespace

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD context, const GUID& iid, void** object)
{
    // *object is cleared first, so every refusal below leaves it null.
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    // The first row with an equal identifier decides, and its maker gets iid and object as passed.
    for (const ComClass& row : k_classes)
        if (IsEqualGUID(clsid, row.clsid)) return row.create(iid, object);
    return REGDB_E_CLASSNOTREG;
}
