// Event-script commands of the actors: creating, placing, turning, moving, testing and changing
// them by their keys.
#pragma once

#include "object/go_script.h"
#include "platform/d3dx8.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Three float arguments from `first` on as a point.
D3DXVECTOR3 script_point_arg(const ScriptCall& call, std::size_t first);

std::span<const ScriptCommandRow> script_cmd_actor_commands();
