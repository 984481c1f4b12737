// The multimedia streams and the DirectDraw surfaces they fill, as the title movies call them,
// with the platform's public numbering. Backed by FFmpeg's libraries:
// - a multimedia stream opens its file through the program's path mapping and recognises the
//   movie by its content (any extension); the primary video stream is decoded by libavcodec and
//   scaled into the sample's surface by libswscale;
// - the stream's clock starts when it is set running: frame n is due at n x time per frame, an
//   update waits on the platform's clock (at most one frame time) and decodes and drops the frames
//   a late caller missed, so the picture keeps pace with the clock and the sound track;
// - with the primary audio stream added (AMMSF_ADDDEFAULTRENDERER), the sound track is resampled
//   by libswresample to 16-bit PCM and played at full volume on an OpenAL source of its own on the
//   game's sound device (the newest DirectSound device); without one it is decoded and dropped.
// Tests inspect the stand-in through platform/impl/mmstream_seams.h.
#pragma once

#include "platform/dsound.h"
#include "platform/win_com.h"
#include "platform/win_shell.h"
#include "platform/win_types.h"
#include "platform/win_window.h"

#include <cstdint>

// ---- Result codes ------------------------------------------------------------------------------
constexpr HRESULT MS_S_PENDING = make_hresult(0x00040001);
constexpr HRESULT MS_S_NOUPDATE = make_hresult(0x00040002);
constexpr HRESULT MS_S_ENDOFSTREAM = make_hresult(0x00040003);
constexpr HRESULT MS_E_NOSTREAM = make_hresult(0x8004040A);
constexpr HRESULT MS_E_NOTRUNNING = make_hresult(0x80040411);
constexpr HRESULT MS_E_PURPOSEID = make_hresult(0x80040408);
constexpr HRESULT VFW_E_NOT_FOUND = make_hresult(0x80040216);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = make_hresult(0x8004022F);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = make_hresult(0x80040265);
constexpr HRESULT VFW_E_NO_DECOMPRESSOR = make_hresult(0x80040262);
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = make_hresult(0x88760091);
constexpr HRESULT DDERR_SURFACEBUSY = make_hresult(0x887601AE);
constexpr HRESULT DDERR_NOTLOCKED = make_hresult(0x887602F0);

// ---- Identifiers -------------------------------------------------------------------------------
extern const GUID CLSID_AMMultiMediaStream;
extern const GUID IID_IAMMultiMediaStream;
extern const GUID IID_IMultiMediaStream;
extern const GUID IID_IMediaStream;
extern const GUID IID_IDirectDrawMediaStream;
extern const GUID IID_IStreamSample;
extern const GUID IID_IDirectDrawStreamSample;
extern const GUID IID_IDirectDraw;
extern const GUID IID_IDirectDrawSurface;
extern const GUID MSPID_PrimaryVideo;
extern const GUID MSPID_PrimaryAudio;

// Stream time in 100-nanosecond units.
using STREAM_TIME = std::int64_t;

enum STREAM_TYPE : std::int32_t { STREAMTYPE_READ = 0, STREAMTYPE_WRITE = 1, STREAMTYPE_TRANSFORM = 2 };
enum STREAM_STATE : std::int32_t { STREAMSTATE_STOP = 0, STREAMSTATE_RUN = 1 };

constexpr DWORD AMMSF_ADDDEFAULTRENDERER = 0x1;
constexpr DWORD COMPSTAT_NOUPDATEOK = 0x1;
constexpr DWORD COMPSTAT_WAIT = 0x2;
constexpr DWORD COMPSTAT_ABORT = 0x4;

// ---- DirectDraw records ------------------------------------------------------------------------
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_PIXELFORMAT = 0x1000;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDLOCK_READONLY = 0x10;

struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    void* lpSurface;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};

// ---- Interfaces --------------------------------------------------------------------------------
// Reference counting as on the platform. Every object keeps what it needs alive, so the
// interfaces may be released in any order.
class IDirectDrawSurface : public IUnknown {
public:
    // The whole surface only (rect null); the pixels stay valid until Unlock.
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(void* rect) = 0;
};

class IDirectDraw : public IUnknown {
public:
    // An off-screen surface in system memory: width, height and an RGB pixel format of 16
    // (R5G6B5) or 32 bits.
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) = 0;
};

class IStreamSample : public IUnknown {
public:
    // Synchronous only (no event, no APC): the due frame is in the surface on return.
    virtual HRESULT Update(DWORD flags, HANDLE event, void* apc, DWORD_PTR apc_data) = 0;
    // Updates finish before they return, so this never waits.
    virtual HRESULT CompletionStatus(DWORD flags, DWORD milliseconds) = 0;
};

class IDirectDrawStreamSample : public IStreamSample {};

// A stream of a multimedia stream; QueryInterface gives its typed interface.
class IMediaStream : public IUnknown {};

class IDirectDrawMediaStream : public IMediaStream {
public:
    // The movie's picture: its size and 16, 24 or 32 bits (see the stand-in's notes above).
    virtual HRESULT GetFormat(DDSURFACEDESC* current, void** palette, DDSURFACEDESC* desired,
                              DWORD* flags) = 0;
    virtual HRESULT GetDirectDraw(IDirectDraw** draw) = 0;
    // On the whole surface only (rect null or covering it).
    virtual HRESULT CreateSample(IDirectDrawSurface* surface, const RECT* rect, DWORD flags,
                                 IDirectDrawStreamSample** sample) = 0;
    virtual HRESULT GetTimePerFrame(STREAM_TIME* time) = 0;
};

class IMultiMediaStream : public IUnknown {
public:
    virtual HRESULT GetMediaStream(const GUID& purpose, IMediaStream** stream) = 0;
    virtual HRESULT GetState(STREAM_STATE* state) = 0;
    virtual HRESULT SetState(STREAM_STATE state) = 0;
};

class IAMMultiMediaStream : public IMultiMediaStream {
public:
    virtual HRESULT Initialize(STREAM_TYPE type, DWORD flags, void* filter_graph) = 0;
    // The primary video or audio stream (stream_object null); added before OpenFile.
    virtual HRESULT AddMediaStream(IUnknown* stream_object, const GUID* purpose, DWORD flags,
                                   IMediaStream** stream) = 0;
    virtual HRESULT OpenFile(const WCHAR* file, DWORD flags) = 0;
};
