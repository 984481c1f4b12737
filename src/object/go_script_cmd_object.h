// Event-script commands that make multi-purpose objects: point lights, item drops and icons,
// ground hazards, player paths, ripples, floor shadows and mirror and ice floors, script weather
// and event tasks.
#pragma once

#include "object/go_script.h"

#include <span>

std::span<const ScriptCommandRow> script_cmd_object_commands();
