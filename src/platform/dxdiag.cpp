// The diagnostics provider: one system-information container reporting the platform layer's
// DirectX level; and the automation strings and variants it answers with.
#include "platform/dxdiag.h"
#include "platform/impl/com_classes.h"
#include "platform/impl/com_object.h"
#include "platform/impl/dxdiag_seams.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

// Identifiers declared extern in the header; QueryInterface compares against the interface ones
// with IsEqualGUID.
const GUID CLSID_DxDiagProvider = {
    0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const GUID IID_IDxDiagProvider = {
    0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
const GUID IID_IDxDiagContainer = {
    0x7D0F462F, 0x4064, 0x4862, {0xBC, 0x7F, 0x93, 0x3E, 0x50, 0x58, 0xC1, 0x0F}};

namespace {

// The defaults report major 8 and minor 1, a single-space letter, and a registered class;
// dxdiag_seam_reset restores exactly these.
struct Level {
    DWORD major = 8;
    DWORD minor = 1;
    std::u16string letter = u" ";
    bool registered = true;
};
std::mutex g_level_lock;
Level g_level; // g_level_lock

// Returns a copy taken under the lock, so GetProp works from one consistent snapshot even if a
// seam changes the level meanwhile.
Level level()
{
    std::lock_guard lock(g_level_lock);
    return g_level;
}

// A null name never matches, so GetChildContainer and GetProp answer it with E_INVALIDARG.
bool named(const WCHAR* name, std::u16string_view wanted)
{
    return name && wanted == name;
}

// m_root true is the root, which only hands out its child; false is the system-information child,
// which only answers properties.
class Container final : public ComObject<IDxDiagContainer> {
public:
    explicit Container(bool root) : m_root(root) {}

    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return answer(IsEqualGUID(iid, IID_IDxDiagContainer), object);
    }

    HRESULT GetChildContainer(const WCHAR* name, IDxDiagContainer** child) override
    {
        if (!child) return E_INVALIDARG;
        *child = nullptr;
        // Any other name, or a call made on the child, leaves *child null and gives E_INVALIDARG.
        if (!m_root || !named(name, u"DxDiag_SystemInfo")) return E_INVALIDARG;
        *child = new Container(false);
        return S_OK;
    }

    HRESULT GetProp(const WCHAR* name, VARIANT* value) override
    {
        // The argument checks come before VariantClear, so a rejected call leaves the caller's
        // variant untouched. `value` must hold a valid variant, such as one from VariantInit,
        // because VariantClear frees any BSTR it holds.
        if (!value || m_root) return E_INVALIDARG;
        Level reported = level();
        VariantClear(value);
        if (named(name, u"dwDirectXVersionMajor") || named(name, u"dwDirectXVersionMinor")) {
            value->vt = VT_UI4;
            value->ulVal = named(name, u"dwDirectXVersionMajor") ? reported.major : reported.minor;
        } else if (named(name, u"szDirectXVersionLetter")) {
            value->vt = VT_BSTR;
            // The caller owns the new BSTR and frees it with VariantClear.
            value->bstrVal = SysAllocString(reported.letter.c_str());
        } else {
            // An unknown name leaves the variant cleared to VT_EMPTY.
            return E_INVALIDARG;
        }
        return S_OK;
    }

private:
    bool m_root;
};

class Provider final : public ComObject<IDxDiagProvider> {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        return answer(IsEqualGUID(iid, IID_IDxDiagProvider), object);
    }

    HRESULT Initialize(DXDIAG_INIT_PARAMS* parameters) override
    {
        // Both the structure size and the header version must match exactly; any mismatch leaves
        // the provider uninitialized.
        if (!parameters || parameters->dwSize != sizeof(DXDIAG_INIT_PARAMS) ||
            parameters->dwDxDiagHeaderVersion != DXDIAG_DX9_SDK_VERSION)
            return E_INVALIDARG;
        m_initialized = true;
        return S_OK;
    }

    HRESULT GetRootContainer(IDxDiagContainer** root) override
    {
        if (!root) return E_INVALIDARG;
        *root = nullptr;
        if (!m_initialized) return CO_E_NOTINITIALIZED;
        *root = new Container(true);
        return S_OK;
    }

private:
    bool m_initialized = false;
};

} // namespace

HRESULT dxdiag_create_instance(const GUID& iid, void** object)
{
    // An unregistered class fails before any object is made.
    if (!level().registered) return REGDB_E_CLASSNOTREG;
    auto* provider = new Provider;
    HRESULT result = provider->QueryInterface(iid, object);
    // Drops the reference taken by new, leaving the caller with only the reference QueryInterface
    // handed out, if any.
    provider->Release();
    return result;
}

// ---- Automation strings and variants ----------------------------------------------------------

BSTR SysAllocString(const WCHAR* text)
{
    // A null text gives a null BSTR, which the header treats as the empty text.
    if (!text) return nullptr;
    std::size_t length = std::char_traits<WCHAR>::length(text);
    // The byte length before the text, as the platform keeps it.
    auto* block =
        static_cast<std::uint32_t*>(::operator new(sizeof(std::uint32_t) + (length + 1) * sizeof(WCHAR)));
    *block = static_cast<std::uint32_t>(length * sizeof(WCHAR));
    // The returned pointer is the first character past the 4-byte prefix, not the start of the
    // allocation.
    auto* characters = reinterpret_cast<WCHAR*>(block + 1);
    // Copies the terminator too, so the BSTR also reads as an ordinary null-terminated string.
    std::memcpy(characters, text, (length + 1) * sizeof(WCHAR));
    return characters;
}

void SysFreeString(BSTR text)
{
    // Steps back over the prefix to free the whole block, so only strings from SysAllocString may
    // be passed here.
    if (text) ::operator delete(reinterpret_cast<std::uint32_t*>(text) - 1);
}

void VariantInit(VARIANT* variant)
{
    // Zeroing sets vt to VT_EMPTY (0).
    if (variant) *variant = VARIANT{};
}

HRESULT VariantClear(VARIANT* variant)
{
    if (!variant) return E_INVALIDARG;
    // Only a BSTR owns memory here; a VT_UI4 or empty variant is simply zeroed.
    if (variant->vt == VT_BSTR) SysFreeString(variant->bstrVal);
    *variant = VARIANT{};
    return S_OK;
}

// ---- Seams --------------------------------------------------------------------------------------

void dxdiag_seam_set_version(DWORD major, DWORD minor, const std::string& letter)
{
    std::lock_guard lock(g_level_lock);
    g_level.major = major;
    g_level.minor = minor;
    // Each byte of `letter` becomes one UTF-16 unit, so only ASCII letters come through unchanged.
    g_level.letter.assign(letter.begin(), letter.end());
}

void dxdiag_seam_unregister(bool unregistered)
{
    std::lock_guard lock(g_level_lock);
    // The stored flag is the inverse of the argument.
    g_level.registered = !unregistered;
}

void dxdiag_seam_reset()
{
    std::lock_guard lock(g_level_lock);
    g_level = Level{};
}
