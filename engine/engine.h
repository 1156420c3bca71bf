// The sprite engine: everything a scene or a host needs.
#pragma once

#include "engine/app_services.h"
#include "engine/clock.h"
#include "engine/control.h"
#include "engine/core_manager.h"
#include "engine/core_object.h"
#include "engine/engine_command.h"
#include "engine/engine_log.h"
#include "engine/engine_surface.h"
#include "engine/engine_system.h"
#include "engine/entity.h"
#include "engine/frame_time_ring.h"
#include "engine/mouse_controller.h"
#include "engine/resource_manager.h"
#include "engine/scene_renderer.h"
#include "engine/script_interpreter.h"
