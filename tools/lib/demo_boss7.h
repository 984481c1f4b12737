// GoBoss7's models: "Morthane", the floating masked giant, its two gauntleted hands, and their
// coarser shadow models.
#pragma once

#include "lib/demo_bosses.h"

#include <cstdint>
#include <vector>

// The giant, 9 tall, its origin under its keel, facing -z: 92 hit points (0-90 over the crown,
// horns, torso, mask plates, keel, ribs, jaw and arms; 22 the brow gem; 91 the core on "f_0113",
// at DEMO_BOSS7_CORE); its chest "f_0013", its mouth "f_0006", its crest "f_0031" and the six
// vents "f_0046", "f_0048", "f_0050" (left arm) and "f_0059", "f_0061", "f_0063" (right arm).
// Ranges 0-16 on one timeline, each holding at its end.
constexpr std::uint32_t DEMO_BOSS7_POINTS = 92;
inline constexpr float DEMO_BOSS7_CORE[3] = {0.0f, 1.2f, -2.2f};
// A hand, 3.5 long, at rest at (-5, 3, -3) from the hands' frame (the right, body 1; the left,
// body 2, mirrored): 17 hit points (0-9 palm and back, 10-15 fingers, 16 the wrist gem); its palm
// "f_0006", finger tips "f_0010" and "f_0014", knuckles "f_0015"-"f_0020" ("f_0016" the middle
// one), wrist "f_0022". Ranges 0-25 (0 looping, the others holding); in 5-10 the right hand strikes
// the frame's centre line 8 ahead, in 12 both slam flat at frame 506.
constexpr std::uint32_t DEMO_BOSS7_HAND_POINTS = 17;
inline constexpr float DEMO_BOSS7_HAND_REST[3] = {-5.0f, 3.0f, -3.0f};

// The six models in the order the class loads them.
std::vector<DemoModelFile> demo_boss7_model_files();
