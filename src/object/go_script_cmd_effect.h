// Event-script commands that start effects: at a point, along a line, and on an actor.
#pragma once

#include "object/go_script.h"

#include <span>

std::span<const ScriptCommandRow> script_cmd_effect_commands();
