// The rules a player's bot follows by a fight's opening line, each fed the screens a player sees.
#include "lib/demo_road.h"

#include "player_bot.h"
#include "player_cues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t k_white = 0xFFFFFFu, k_red = 0xFF0000u;

SeenFigure figure(const std::string& look, float x)
{
    return {.look = look, .colour = 0xFFFFFFFFu, .place = {x, 0.0f, 0.0f}};
}

// A screen at the tick with the cue in the message window, a guard and an escort on it, and a
// number floating up by the guard.
SeenFrame screen(std::int32_t tick, const std::string& number, std::uint32_t colour)
{
    SeenFrame frame{.tick = tick, .hero = figure("hero", -2.0f), .message = DEMO_CUE_SENTINEL};
    frame.figures = {figure("guard", 0.0f), figure("escort", 6.0f)};
    if (!number.empty())
        frame.popups.push_back({.text = number, .colour = colour, .place = {0.2f, 1.8f, 0.0f}});
    return frame;
}

std::vector<std::string> looks(const std::vector<SeenFigure>& figures)
{
    std::vector<std::string> out;
    for (const SeenFigure& f : figures)
        out.push_back(f.look);
    return out;
}

// A white "0" over a figure (a blow of the hero's that did no harm) has the bot let it be and go for
// the others; a red one (the hero's own hurt) or a number that did harm leaves it to be fought; and
// once it has been let be a while it is tried again.
TEST(PlayerCuesTest, OthersFirstLetsBeTheFigureABlowShowedNoHarmOn)
{
    const struct {
        const char* number;
        std::uint32_t colour;
        std::vector<std::string> fought;
    } cases[] = {
        {"0", k_white, {"escort"}}, {"0", k_red, {"guard", "escort"}}, {"1", k_white, {"guard", "escort"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + (c.colour == k_red ? " red" : " white"));
        PlayerCues cues(DEMO_CUE_SENTINEL);
        cues.look(screen(0, c.number, c.colour));
        ASSERT_TRUE(cues.following());
        const SeenFrame later = screen(60, "", 0);
        cues.look(later);
        EXPECT_EQ(looks(cues.foes(later, *later.hero)), c.fought);
    }
    PlayerCues cues(DEMO_CUE_SENTINEL);
    cues.look(screen(0, "0", k_white));
    const SeenFrame much_later = screen(20 * 60, "", 0);
    cues.look(much_later);
    EXPECT_EQ(looks(cues.foes(much_later, *much_later.hero)), (std::vector<std::string>{"guard", "escort"}));
}

// Before the bastion or beside it, the bot heads round its nearer side for a point beyond a blade's
// reach of the hero, so that it walks rather than swings at its shield; at its back it goes for the
// bastion itself, however near its back the hero stands. It faces east (+x).
TEST(PlayerCuesTest, FromBehindGoesRoundTheNearerSideAndStrikesAtItsBack)
{
    const struct {
        float bearing;   // of the hero from the bastion, radians from its facing
        float distance;  // of the hero from its feet
        float round_way; // 0: struck at; else the way round the bot heads, +1 or -1
    } cases[] = {{0.3f, 2.0f, 1.0f}, {-0.3f, 2.0f, -1.0f}, {1.6f, 2.0f, 1.0f}, {-1.6f, 0.8f, -1.0f},
                 {3.0f, 2.0f, 0.0f}, {-2.6f, 3.0f, 0.0f},  {2.8f, 0.8f, 0.0f}};
    const PlayerBotRules reach;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bearing);
        const SeenPoint hero_at{c.distance * std::cos(c.bearing), 0.0f, c.distance * std::sin(c.bearing)};
        SeenFrame frame{.hero = SeenFigure{.look = "hero", .place = hero_at}, .message = DEMO_CUE_BASTION};
        frame.figures = {{.look = "bastion", .colour = 0xFFFFFFFFu}};
        PlayerCues cues(DEMO_CUE_BASTION);
        cues.look(frame);
        ASSERT_TRUE(cues.following());
        const std::vector<SeenFigure> foes = cues.foes(frame, *frame.hero);
        ASSERT_EQ(foes.size(), 1u);
        const SeenPoint to = foes.front().place;
        if (c.round_way == 0.0f) {
            EXPECT_FLOAT_EQ(seen_flat_distance(to, {}), 0.0f);
            continue;
        }
        EXPECT_GT(seen_flat_distance(to, hero_at), reach.reach);
        const float to_bearing = std::atan2(to.z, to.x);
        EXPECT_GT(c.round_way * std::remainder(to_bearing - c.bearing, 6.2831853f), 0.0f);
    }
}

} // namespace
