// Event-script commands of the actors: creating, placing, turning, moving, testing and changing
// them by their keys.
#pragma once

#include "object/go_script.h"

#include <span>

std::span<const ScriptCommandRow> script_cmd_actor_commands();
