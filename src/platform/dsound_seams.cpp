/*
 * Test hooks for the DirectSound layer. Setters change the shared switches in g_ds_seams
 * (loopback, a millisecond clock, hardware voices and streaming, EAX version, output device names
 * and restore failures), and a per-call table scripts HRESULT failures. Readers copy back the
 * OpenAL state behind a buffer or a device. Each setter takes g_ds_mutex, and work on a device
 * also takes that device's DsGuard inside the global lock; the readers take only the device guard.
 * dsound_seam_reset returns the switches and scripts to their defaults.
 */
#include "platform/impl/dsound_seams.h"

#include "platform/impl/dsound_internal.h"

#include <map>
#include <string>

DsSeams g_ds_seams;

namespace {

// One scripted failure: the first `skip` calls pass, then `times` calls fail with `code`. For
// example, skip 2 and times 1 lets calls one and two pass, fails call three, and then removes the
// entry.
struct ScriptedFailure {
    int times;
    HRESULT code;
    int skip; // calls that pass first
};
// Keyed by call name, so there is one script per name; scripting the same name again replaces the
// old entry rather than queueing behind it.
std::map<std::string, ScriptedFailure> g_failures; // guarded by g_ds_mutex

// Takes each loopback device's guard only around its own action. Both callers already hold
// g_ds_mutex while this walks g_ds_devices.
template <class Action> void for_each_loopback_device(Action action)
{
    for (DsDevice* device : g_ds_devices)
        if (device->loopback) {
            DsGuard guard(*device);
            action(*device);
        }
}

// dynamic_cast yields null for a buffer that is not a DsBuffer, which lets dsound_seam_source
// reject interfaces from elsewhere.
DsBuffer* buffer_of(IDirectSoundBuffer* buffer)
{
    return dynamic_cast<DsBuffer*>(buffer);
}

void read_vector(ALuint source, ALenum parameter, float out[3])
{
    alGetSource3f(source, parameter, &out[0], &out[1], &out[2]);
}

} // namespace

// Takes no lock itself; per g_failures' rule, the caller must hold g_ds_mutex. Skips are used up
// before any failure is reported. For example, times 2 and skip 0 fails calls one and two, and the
// third call passes because the entry is gone.
bool ds_seam_failure(const char* call, HRESULT* code)
{
    auto it = g_failures.find(call);
    if (it == g_failures.end()) return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    *code = it->second.code;
    // The entry is erased once its failures are used up, so later calls pass without a lookup hit.
    if (--it->second.times <= 0) g_failures.erase(it);
    return true;
}

void dsound_seam_use_loopback(bool on)
{
    std::lock_guard lock(g_ds_mutex);
    g_ds_seams.loopback = on;
}

// Only the last loopback device in g_ds_devices writes into `output`; earlier loopback devices
// render with a null output, so the vector holds one device's frames.
void dsound_seam_render(std::uint32_t frames, std::vector<std::uint8_t>* output)
{
    std::lock_guard lock(g_ds_mutex);
    DsDevice* last = nullptr;
    for (DsDevice* device : g_ds_devices)
        if (device->loopback) last = device;
    for_each_loopback_device(
        [&](DsDevice& device) { device.render(frames, &device == last ? output : nullptr); });
}

// The shared clock moves first, so each loopback device's render_clock sees the new time.
void dsound_seam_advance_ms(DWORD ms)
{
    std::lock_guard lock(g_ds_mutex);
    g_ds_seams.clock_ms += ms;
    for_each_loopback_device([](DsDevice& device) { device.render_clock(); });
}

DWORD dsound_seam_clock_ms()
{
    std::lock_guard lock(g_ds_mutex);
    return g_ds_seams.clock_ms;
}

void dsound_seam_set_hardware(DWORD voices, bool streaming)
{
    std::lock_guard lock(g_ds_mutex);
    g_ds_seams.hardware_voices = voices;
    g_ds_seams.hardware_streaming = streaming;
}

void dsound_seam_set_eax(int version)
{
    std::lock_guard lock(g_ds_mutex);
    g_ds_seams.eax_version = version;
}

// A times of zero or less removes any script for the call instead of storing one that would never
// fire.
void dsound_seam_fail(const char* call, HRESULT code, int times, int skip)
{
    std::lock_guard lock(g_ds_mutex);
    if (times > 0)
        g_failures[call] = {times, code, skip};
    else
        g_failures.erase(call);
}

// Loses the buffers of every device, not only the loopback ones, each under its own device guard.
void dsound_seam_lose_buffers()
{
    std::lock_guard lock(g_ds_mutex);
    for (DsDevice* device : g_ds_devices) {
        DsGuard guard(*device);
        for (DsBuffer* buffer : device->buffers)
            buffer->lose();
    }
}

void dsound_seam_fail_restores(int times)
{
    std::lock_guard lock(g_ds_mutex);
    g_ds_seams.restore_failures = times;
}

// The loopback clock keeps running: devices still open measure against it.
void dsound_seam_set_output_devices(std::vector<std::string> names)
{
    std::lock_guard lock(g_ds_mutex);
    g_ds_seams.output_devices = std::move(names);
}

// clock_ms is saved across the reassignment, so resetting never moves the clock backwards; the
// failure scripts are cleared too.
void dsound_seam_reset()
{
    std::lock_guard lock(g_ds_mutex);
    DWORD clock = g_ds_seams.clock_ms;
    g_ds_seams = DsSeams{};
    g_ds_seams.clock_ms = clock;
    g_failures.clear();
}

// Returns false for a null `out` or a buffer that is not ours. A buffer with no OpenAL source
// returns true, with has_source false and every other field except hardware left at zero.
bool dsound_seam_source(IDirectSoundBuffer* buffer, DsoundSeamSource* out)
{
    DsBuffer* ds = buffer_of(buffer);
    if (!ds || !out) return false;
    DsGuard guard(ds->device());
    *out = DsoundSeamSource{};
    out->hardware = ds->hardware();
    ALuint source = ds->source();
    out->has_source = source != 0;
    if (!source) return true;
    ALint value = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &value);
    out->playing = value == AL_PLAYING;
    alGetSourcei(source, AL_SOURCE_RELATIVE, &value);
    out->relative = value == AL_TRUE;
    out->reverb_send = ds->reverb_send();
    alGetSourcef(source, AL_GAIN, &out->gain);
    alGetSourcef(source, AL_PITCH, &out->pitch);
    read_vector(source, AL_POSITION, out->position);
    read_vector(source, AL_VELOCITY, out->velocity);
    read_vector(source, AL_DIRECTION, out->direction);
    alGetSourcef(source, AL_REFERENCE_DISTANCE, &out->reference_distance);
    alGetSourcef(source, AL_MAX_DISTANCE, &out->max_distance);
    alGetSourcef(source, AL_ROLLOFF_FACTOR, &out->rolloff_factor);
    alGetSourcef(source, AL_CONE_INNER_ANGLE, &out->cone_inner);
    alGetSourcef(source, AL_CONE_OUTER_ANGLE, &out->cone_outer);
    alGetSourcef(source, AL_CONE_OUTER_GAIN, &out->cone_outer_gain);
    return true;
}

// Unlike the source and reverb readers, `out` is not reset first; every field here is written by a
// query.
bool dsound_seam_listener(IDirectSound8* sound, DsoundSeamListener* out)
{
    DsDevice* device = ds_device_of(sound);
    if (!device || !out) return false;
    DsGuard guard(*device);
    alGetListener3f(AL_POSITION, &out->position[0], &out->position[1], &out->position[2]);
    alGetListener3f(AL_VELOCITY, &out->velocity[0], &out->velocity[1], &out->velocity[2]);
    alGetListenerfv(AL_ORIENTATION, out->orientation);
    alGetListenerf(AL_GAIN, &out->gain);
    out->doppler_factor = alGetFloat(AL_DOPPLER_FACTOR);
    out->speed_of_sound = alGetFloat(AL_SPEED_OF_SOUND);
    out->distance_model = alGetInteger(AL_DISTANCE_MODEL);
    return true;
}

// `present` is false when the device has no reverb slot, and then every other field stays zero.
bool dsound_seam_reverb(IDirectSound8* sound, DsoundSeamReverb* out)
{
    DsDevice* found = ds_device_of(sound);
    if (!found || !out) return false;
    DsGuard guard(*found);
    const DsDevice& device = *found;
    *out = DsoundSeamReverb{};
    out->present = device.reverb_slot != 0;
    if (!out->present) return true;
    ALuint e = device.reverb_effect;
    alGetAuxiliaryEffectSlotf(device.reverb_slot, AL_EFFECTSLOT_GAIN, &out->slot_gain);
    alGetEffectf(e, AL_EAXREVERB_DENSITY, &out->density);
    alGetEffectf(e, AL_EAXREVERB_DIFFUSION, &out->diffusion);
    alGetEffectf(e, AL_EAXREVERB_GAIN, &out->gain);
    alGetEffectf(e, AL_EAXREVERB_GAINHF, &out->gain_hf);
    alGetEffectf(e, AL_EAXREVERB_DECAY_TIME, &out->decay_time);
    alGetEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, &out->decay_hf_ratio);
    alGetEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, &out->reflections_gain);
    alGetEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, &out->reflections_delay);
    alGetEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, &out->late_reverb_gain);
    alGetEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, &out->late_reverb_delay);
    alGetEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, &out->air_absorption_gain_hf);
    alGetEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, &out->room_rolloff_factor);
    // The decay limit is read as an integer and reported as a bool, so any nonzero value counts as
    // on.
    ALint limit = 0;
    alGetEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, &limit);
    out->decay_hf_limit = limit != 0;
    return true;
}

// Copies the device's whole mix format structure under its guard.
bool dsound_seam_mix_format(IDirectSound8* sound, WAVEFORMATEX* out)
{
    DsDevice* device = ds_device_of(sound);
    if (!device || !out) return false;
    DsGuard guard(*device);
    *out = device->mix_format;
    return true;
}
