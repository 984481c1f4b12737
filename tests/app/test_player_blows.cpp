// What the player's bot learns from the numbers its blows raise, fed the screens a player sees.
#include "player_blows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint32_t k_white = 0xFFFFFFu, k_red = 0xFF0000u;

SeenFigure figure(const std::string& look, float x)
{
    return {.look = look, .colour = 0xFFFFFFFFu, .place = {x, 0.0f, 0.0f}};
}

// A screen with a number floating up by the figure at x 0, or none.
SeenFrame screen(const std::string& number = "", std::uint32_t colour = k_white)
{
    SeenFrame frame;
    if (!number.empty())
        frame.popups.push_back({.text = number, .colour = colour, .place = {0.3f, 1.8f, 0.0f}});
    return frame;
}

// Blows struck one after another at the figure, 0.75 s apart, each followed by the screens it
// raised.
void strike(PlayerBlows& blows, const SeenFigure& foe, int times, const std::string& number = "",
            std::uint32_t colour = k_white)
{
    for (int blow = 0; blow < times; ++blow) {
        blows.struck(foe, blows.blow_for(foe));
        for (int tick = 0; tick < 45; ++tick)
            blows.look(screen(number, colour));
    }
}

// Swings that show no harm (no number, a white "0", a red number: the hero's own hurt) turn the bot
// to plunges, and plunges that show none either to letting the figure be; a number above 0 keeps it
// swinging.
TEST(PlayerBlowsTest, ABlowThatShowsNoHarmTurnsTheBotToPlungesAndThenElsewhere)
{
    const struct {
        const char* number;
        std::uint32_t colour;
        bool harm;
    } cases[] = {{"", k_white, false}, {"0", k_white, false}, {"12", k_red, false}, {"12", k_white, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + (c.colour == k_red ? " red" : " white"));
        PlayerBlows blows;
        const SeenFigure shell = figure("shell", 0.0f);
        strike(blows, shell, 7, c.number, c.colour);
        EXPECT_EQ(blows.blow_for(shell), c.harm ? PlayerBlow::swing : PlayerBlow::plunge);
        strike(blows, shell, 4, c.number, c.colour);
        EXPECT_EQ(blows.left_be(shell), !c.harm);
        EXPECT_FALSE(blows.left_be(figure("shell", 6.0f))) << "another of its look, elsewhere";
    }
}

// A guard that turns most blows but gives way now and then is fought on: each number above 0 starts
// the count of blows that did no harm afresh.
TEST(PlayerBlowsTest, AGuardThatGivesWayNowAndThenIsFoughtOn)
{
    PlayerBlows blows;
    const SeenFigure guard = figure("guard", 0.0f);
    for (int round = 0; round < 3; ++round) {
        strike(blows, guard, 5, "0");
        strike(blows, guard, 1, "12");
    }
    strike(blows, guard, 5, "0");
    EXPECT_EQ(blows.blow_for(guard), PlayerBlow::swing);
    EXPECT_FALSE(blows.left_be(guard));
}

// A figure let be is tried again after a while, and a new foe starts the count afresh.
TEST(PlayerBlowsTest, AFigureLetBeIsTriedAgainLater)
{
    PlayerBlows blows;
    const SeenFigure turret = figure("turret", 0.0f);
    strike(blows, turret, 11);
    ASSERT_TRUE(blows.left_be(turret));
    EXPECT_EQ(blows.blow_for(figure("archer", 4.0f)), PlayerBlow::swing);
    for (int tick = 0; tick < 600; ++tick)
        blows.look(screen());
    EXPECT_FALSE(blows.left_be(turret));
}

} // namespace
