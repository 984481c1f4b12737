// The rules a player's bot follows by a fight's opening line, each fed the screens a player sees.
#include "lib/demo_road.h"

#include "player_cues.h"
#include "player_keys.h"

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

SeenFigure glowing(const std::string& look, float x, float z)
{
    SeenFigure f = figure(look, x);
    f.place.z = z;
    f.glow = 0x505090u;
    return f;
}

// The mage's images glow and are left out; with only its images in view the mage stands out of the
// view, and the bot backs toward the camera, which brings the rest of the ring in.
TEST(PlayerCuesTest, StrikeTheUnlitGoesForTheMageOrBacksTowardTheCamera)
{
    PlayerCues cues(DEMO_CUE_MIRROR);
    SeenFrame frame{.hero = figure("hero", 0.0f), .message = DEMO_CUE_MIRROR};
    frame.figures = {glowing("mage", 6.5f, 4.0f), glowing("mage", -6.5f, 4.0f), figure("mage", 0.0f)};
    frame.figures.back().place.z = 7.5f;
    cues.look(frame);
    ASSERT_TRUE(cues.following());
    std::vector<SeenFigure> foes = cues.foes(frame, *frame.hero);
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_EQ(foes[0].glow, 0u);
    EXPECT_FLOAT_EQ(foes[0].place.z, 7.5f);

    frame.figures.pop_back();
    frame.figures.push_back(figure("herald", 3.0f));
    for (const float heading : {0.0f, 1.5707964f}) {
        frame.camera_heading = heading;
        foes = cues.foes(frame, *frame.hero);
        ASSERT_EQ(foes.size(), 1u) << heading;
        // The screen's up looks along the camera: toward the camera is down the screen.
        const std::vector<PlayerKey> keys = player_arrows_toward(
            std::atan2(foes[0].place.z - frame.hero->place.z, foes[0].place.x - frame.hero->place.x),
            heading);
        EXPECT_EQ(keys, std::vector<PlayerKey>{PlayerKey::down}) << heading;
    }
}

// The segment before the tail is struck from the tail's side, where the blade that reaches it does
// not reach the segments before it, and where the chain, going the tail's way, is by the time the
// blow lands.
TEST(PlayerCuesTest, BeforeTheTailStrikesTheSegmentFromBeyondTheTail)
{
    PlayerCues cues(DEMO_CUE_BURROWER);
    const auto chain = [](float shift, float head_facing) {
        SeenFrame frame{.hero = figure("hero", 10.0f), .message = DEMO_CUE_BURROWER};
        frame.figures = {figure("head", 0.0f + shift), figure("plate", 1.0f + shift),
                         figure("plate", 2.0f + shift), figure("tail", 3.0f + shift)};
        frame.figures[0].facing = head_facing;
        return frame;
    };
    cues.look(chain(0.0f, 0.0f));
    const SeenFrame still = chain(0.0f, 1.0f);
    cues.look(still);
    std::vector<SeenFigure> foes = cues.foes(still, *still.hero);
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_EQ(foes[0].look, "plate");
    EXPECT_FLOAT_EQ(foes[0].place.x, 3.5f);

    const SeenFrame moving = chain(-0.1f, 1.0f);
    cues.look(moving);
    foes = cues.foes(moving, *moving.hero);
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_LT(foes[0].place.x, 3.4f - 1.0f) << "ahead along the chain's way";
}

} // namespace
