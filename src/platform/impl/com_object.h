// Reference counting of the stand-in's COM objects. Not for use outside src/platform.
#pragma once

#include "platform/dsound.h"

#include <atomic>

template <class Interface> class ComObject : public Interface {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;
    // Hands out this object for the identifiers it answers to.
    HRESULT answer(bool known, void** object)
    {
        if (!object) return E_INVALIDARG;
        *object = nullptr;
        if (!known) return E_NOINTERFACE;
        AddRef();
        *object = this;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
};
