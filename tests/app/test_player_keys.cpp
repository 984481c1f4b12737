// A player's hands on the keys: a tap is held as long as a finger holds it, and a key hammered
// faster than a hand can is pressed no more than five times a second.
#include "platform/impl/dinput_seams.h"

#include "player_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PlayerKeysTest : public ::testing::Test {
protected:
    void TearDown() override { dinput_seam_reset(); }

    // The ticks in which the key was down, the bot asking for it on the ticks `asked` marks.
    static std::vector<int> down_ticks(PlayerKeys& keys, PlayerKey key, const std::vector<bool>& asked)
    {
        std::vector<int> down;
        for (std::size_t tick = 0; tick < asked.size(); ++tick) {
            keys.press(asked[tick] ? std::vector<PlayerKey>{key} : std::vector<PlayerKey>{});
            if (keys.down(key)) down.push_back(static_cast<int>(tick));
        }
        return down;
    }
};

// Asked for three ticks, a key is held six; asked for eight, eight.
TEST_F(PlayerKeysTest, AKeyIsHeldAtLeastSixTicks)
{
    const struct {
        int asked;
        int held;
    } cases[] = {{1, PLAYER_KEYS_HOLD}, {3, PLAYER_KEYS_HOLD}, {8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        PlayerKeys keys;
        std::vector<bool> asked(20, false);
        std::fill_n(asked.begin(), c.asked, true);
        const std::vector<int> down = down_ticks(keys, PlayerKey::swing, asked);
        ASSERT_EQ(static_cast<int>(down.size()), c.held);
        EXPECT_EQ(down.front(), 0);
        EXPECT_EQ(down.back(), c.held - 1) << "held without a break";
    }
}

// A bot asking for the key on every tick it is up gets five presses in the first second, the sixth
// refused until the first press is a second old.
TEST_F(PlayerKeysTest, ASixthPressWithinASecondIsRefused)
{
    PlayerKeys keys;
    int presses = 0;
    int sixth = -1;
    for (int tick = 0; tick <= PLAYER_KEYS_WINDOW; ++tick) {
        const bool was_down = keys.down(PlayerKey::swing);
        keys.press(was_down ? std::vector<PlayerKey>{} : std::vector<PlayerKey>{PlayerKey::swing});
        if (!was_down && keys.down(PlayerKey::swing) && ++presses == PLAYER_KEYS_PRESSES + 1) sixth = tick;
    }
    EXPECT_EQ(sixth, PLAYER_KEYS_WINDOW) << "the sixth press waits until the first is a second old";
    EXPECT_GT(keys.refused(), 0);
}

} // namespace
