/*
 * Turns the keys a bot wants into the keyboard state queued on the input seam, one call of press
 * per tick, and picks arrows for a heading. player_arrows_toward compares the heading, taken with
 * the camera's, against eight arrow combinations and returns the closest. press walks the fingers
 * in PlayerKey order, which k_codes must follow. It drops press ticks that have left the window,
 * starts a press only on a finger that is up and has presses left, and lifts a finger only once it
 * has been held long enough. It then queues the codes of every finger down and moves the tick on.
 */
#include "player_keys.h"

#include "platform/dinput.h"
#include "platform/impl/dinput_seams.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace {

// The scan codes of the default assignments: the arrows, Z to swing, X to leap, C for the spell.
constexpr BYTE k_codes[] = {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_Z, DIK_X, DIK_C};
// The assert checks only the length; the order of the codes must still match the enum's.
static_assert(std::size(k_codes) == static_cast<std::size_t>(PlayerKey::count));

} // namespace

std::vector<PlayerKey> player_arrows_toward(float heading, float camera_heading)
{
    constexpr float k_pi = std::numbers::pi_v<float>;
    struct Way {
        std::vector<PlayerKey> keys;
        float screen;
    };
    using enum PlayerKey;
    static const Way ways[] = {
        {{right}, 0.0f}, {{up, right}, k_pi / 4},       {{up}, k_pi / 2},    {{up, left}, 3 * k_pi / 4},
        {{left}, k_pi},  {{down, left}, -3 * k_pi / 4}, {{down}, -k_pi / 2}, {{down, right}, -k_pi / 4}};
    const auto off = [&](const Way& way) {
        // The gap, folded into minus pi to pi, between an entry's screen angle and the camera
        // heading plus the heading. For example, a heading of 0.3 with the camera at 0 is 0.3 from
        // right and about 0.49 from up and right, so right is chosen; on an exact tie the earlier
        // entry wins.
        return std::fabs(std::remainder(way.screen - camera_heading - heading, 2 * k_pi));
    };
    return std::min_element(std::begin(ways), std::end(ways),
                            [&](const Way& a, const Way& b) { return off(a) < off(b); })
        ->keys;
}

void PlayerKeys::press(const std::vector<PlayerKey>& wanted)
{
    std::vector<BYTE> keyboard;
    for (std::size_t k = 0; k < m_fingers.size(); ++k) {
        Finger& finger = m_fingers[k];
        // A press made WINDOW ticks ago or more no longer counts, so at tick 60 a press from tick
        // 0 is dropped.
        while (!finger.presses.empty() && m_tick - finger.presses.front() >= PLAYER_KEYS_WINDOW)
            finger.presses.pop_front();
        const bool wants = std::find(wanted.begin(), wanted.end(), static_cast<PlayerKey>(k)) != wanted.end();
        if (wants && !finger.down) {
            // Only a finger that is up and wanted can be refused, and m_refused grows on each tick
            // it is asked for and refused: the sixth press within the window is refused, the fifth
            // is not.
            if (static_cast<int>(finger.presses.size()) < PLAYER_KEYS_PRESSES) {
                finger = {.down = true, .since = m_tick, .presses = std::move(finger.presses)};
                finger.presses.push_back(m_tick);
            } else {
                ++m_refused;
            }
        } else if (!wants && finger.down && m_tick - finger.since >= PLAYER_KEYS_HOLD) {
            finger.down = false;
        }
        if (finger.down) keyboard.push_back(k_codes[k]);
    }
    dinput_seam_queue_keys(keyboard);
    // The tick moves on only after queuing, so since and presses hold the tick the keys were
    // queued for.
    ++m_tick;
}

bool PlayerKeys::down(PlayerKey key) const
{
    return m_fingers[static_cast<std::size_t>(key)].down;
}
