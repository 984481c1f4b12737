// The rules a player's bot follows by a fight's opening line, each fed the screens a player sees.
#include "lib/demo_road.h"

#include "player_blows.h"
#include "player_bot.h"
#include "player_cues.h"
#include "player_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr std::uint32_t k_white = 0xFFFFFFu, k_red = 0xFF0000u;

SeenFigure figure(const std::string& look, float x)
{
    return {.look = look, .colour = 0xFFFFFFFFu, .place = {x, 0.0f, 0.0f}};
}

// A screen with the cue in the message window, a guard and an escort on it, and a number floating
// up by the guard.
SeenFrame screen(const std::string& number, std::uint32_t colour)
{
    SeenFrame frame{.hero = figure("hero", -2.0f), .message = DEMO_CUE_SENTINEL};
    frame.figures = {figure("guard", 0.0f), figure("escort", 6.0f)};
    if (!number.empty())
        frame.popups.push_back({.text = number, .colour = colour, .place = {0.2f, 1.8f, 0.0f}});
    return frame;
}

// Once the sentinel's line is read, the first blow at the guard that a white "0" answers has the bot
// leave it be and go for the others; a red "0" (the hero's own hurt) or a number that did harm
// leaves it to be fought; and once it has been let be a while, or stands alone, it is tried again.
// Before the line is read, a "0" turns the bot to no other foe.
TEST(PlayerCuesTest, OthersFirstLeavesBeTheFigureTheFirstBlowShowsNoHarmOn)
{
    const struct {
        const char* number;
        std::uint32_t colour;
        bool read;
        bool left;
    } cases[] = {{"0", k_white, true, true},
                 {"0", k_red, true, false},
                 {"1", k_white, true, false},
                 {"0", k_white, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + (c.colour == k_red ? " red" : " white") +
                     (c.read ? "" : ", the line unread"));
        PlayerCues cues(c.read ? DEMO_CUE_SENTINEL : nullptr);
        cues.look(screen("", 0));
        PlayerBlows blows;
        blows.be_patient(cues.patience());
        const SeenFigure guard = figure("guard", 0.0f);
        blows.struck(guard, blows.blow_for(guard));
        blows.look(screen(c.number, c.colour));
        EXPECT_EQ(blows.left_be(guard), c.left);
        EXPECT_FALSE(blows.left_be(figure("escort", 6.0f)));
    }
    PlayerCues cues(DEMO_CUE_SENTINEL);
    cues.look(screen("", 0));
    PlayerBlows blows;
    blows.be_patient(cues.patience());
    const SeenFigure guard = figure("guard", 0.0f);
    blows.struck(guard, PlayerBlow::swing);
    blows.look(screen("0", k_white));
    for (int tick = 0; tick < 8 * 60; ++tick)
        blows.look(screen("", 0));
    EXPECT_FALSE(blows.left_be(guard)) << "tried again a while later";
    EXPECT_TRUE(blows.alone_struck()) << "and as soon as it stands alone";
}

// Once the duellist's or the mirror mage's line is read, the bot swings on at a guard that turns
// blow on blow: no plunge and no leaving it be, as each takes harm again once it drops its guard.
// At the duellist it also leaps not, which would carry the hero past it, nor steps aside from its
// grazes. Before the line is read, blows that do no harm turn it to the plunge, as at any foe.
TEST(PlayerCuesTest, TheDuellistAndTheMirrorMageAreSwungAtOnThroughAGuardThatTurnsBlows)
{
    const struct {
        const char* cue;
        bool from_the_ground; // once read: no leap, and no step aside from a graze
    } cases[] = {{DEMO_CUE_DUELLIST, true}, {DEMO_CUE_MIRROR, false}};
    for (const auto& c : cases)
        for (const bool read : {true, false}) {
            SCOPED_TRACE(std::string(c.cue) + (read ? ", the line read" : ", the line unread"));
            PlayerCues cues(read ? c.cue : nullptr);
            SeenFrame frame{.hero = figure("hero", -1.0f), .message = c.cue};
            frame.figures = {figure("guarded", 0.0f)};
            cues.look(frame);
            PlayerBlows blows;
            blows.be_patient(cues.patience());
            const SeenFigure guarded = figure("guarded", 0.0f);
            SeenFrame turned = frame;
            turned.popups.push_back({.text = "0", .colour = k_white, .place = {0.2f, 1.8f, 0.0f}});
            int plunges = 0;
            bool left = false;
            for (int blow = 0; blow < 40; ++blow) {
                const PlayerBlow next = blows.blow_for(guarded);
                plunges += next == PlayerBlow::plunge ? 1 : 0;
                blows.struck(guarded, next);
                blows.look(turned);
                left = left || blows.left_be(guarded);
            }
            EXPECT_EQ(plunges == 0, read);
            EXPECT_EQ(!left, read);
            EXPECT_EQ(cues.leaps(), !(read && c.from_the_ground));
            EXPECT_EQ(cues.evades(), !(read && c.from_the_ground));
        }
}

// A screen of the bridge's fight at the tick: the hero on the floor at x 0, the flyer at its place.
SeenFrame bridge_screen(std::int32_t tick, const SeenPoint& flyer)
{
    SeenFrame frame{.tick = tick, .hero = figure("hero", 0.0f), .message = DEMO_CUE_BRIDGE};
    frame.figures = {{.look = "flyer", .model = true, .colour = 0xFFFFFFFFu, .place = flyer}};
    return frame;
}

// The flyer is gone for only while it passes low near the hero: high over him, or low but far off
// along its path, it is let be, and the bot waits amid the places it came low at, or under it until
// it has come low.
TEST(PlayerCuesTest, UnderItsPathGoesForTheFlyerOnlyAsItPassesLowNearTheHero)
{
    const struct {
        const char* what;
        SeenPoint flyer;
        bool gone_for;
    } cases[] = {{"high over him", {0.0f, 8.0f, 0.0f}, false},
                 {"low beside him", {3.0f, 4.0f, 1.0f}, true},
                 {"low far off", {0.0f, 4.0f, -20.0f}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerCues cues(DEMO_CUE_BRIDGE);
        const SeenFrame frame = bridge_screen(0, c.flyer);
        cues.look(frame);
        ASSERT_TRUE(cues.waits());
        EXPECT_EQ(cues.foes(frame, *frame.hero).size(), c.gone_for ? 1u : 0u);
    }
    PlayerCues cues(DEMO_CUE_BRIDGE);
    cues.look(bridge_screen(0, {10.0f, 8.0f, 2.0f}));
    ASSERT_TRUE(cues.wait_at().has_value());
    EXPECT_FLOAT_EQ(cues.wait_at()->x, 10.0f) << "under it, before it has come low";
    cues.look(bridge_screen(1, {6.0f, 4.0f, 2.0f}));
    cues.look(bridge_screen(2, {-6.0f, 4.0f, 0.0f}));
    cues.look(bridge_screen(3, {0.0f, 8.0f, 0.0f}));
    EXPECT_FLOAT_EQ(cues.wait_at()->x, 0.0f) << "amid where it came low";
    EXPECT_FLOAT_EQ(cues.wait_at()->z, 1.0f);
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
// blow lands; burnt by the chain's touch there, the hero does not step aside.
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
    EXPECT_FLOAT_EQ(foes[0].place.x, 4.0f);

    const SeenFrame moving = chain(-0.1f, 1.0f);
    cues.look(moving);
    foes = cues.foes(moving, *moving.hero);
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_LT(foes[0].place.x, 3.9f - 1.0f) << "ahead along the chain's way";
    EXPECT_FALSE(cues.evades());
}

} // namespace
