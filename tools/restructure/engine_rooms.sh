#!/usr/bin/env bash
# Moves the engine's files into its rooms (core, entities, pictures, render,
# text, ui, media) and its tests after them, then rewrites every path that
# names a moved file over the whole tree (includes, CMake lists, docs).
# Re-runnable: a file already moved is left alone, a path already rewritten
# no longer matches.
set -euo pipefail
cd "$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)"

# old path (under engine/) -> new path (under engine/)
ENGINE_MOVES='
core/app_services.cpp app_services.cpp
core/app_services.h app_services.h
core/builtin_commands.cpp builtin_commands.cpp
core/builtin_commands.h builtin_commands.h
core/clock.cpp clock.cpp
core/clock.h clock.h
core/control.cpp control.cpp
core/control.h control.h
core/control_object.cpp control_object.cpp
core/control_object.h control_object.h
core/core_manager.cpp core_manager.cpp
core/core_manager.h core_manager.h
core/core_manager_requests.cpp animation_request_core.cpp
core/core_object.cpp core_object.cpp
core/core_object.h core_object.h
core/engine_command.cpp engine_command.cpp
core/engine_command.h engine_command.h
core/engine_log.cpp engine_log.cpp
core/engine_log.h engine_log.h
core/engine_system.cpp engine_system.cpp
core/engine_system.h engine_system.h
core/engine_system_animations.cpp animation_request_builders.cpp
core/engine_system_buttons.cpp engine_helpers_button.cpp
core/engine_system_console.cpp debug_console.cpp
core/engine_system_helpers.cpp engine_helpers.cpp
core/engine_system_planes.cpp engine_helpers_plane.cpp
core/file_utils.cpp file_utils.cpp
core/file_utils.h file_utils.h
core/frame_time_ring.cpp frame_time_ring.cpp
core/frame_time_ring.h frame_time_ring.h
core/geometry.cpp geometry.cpp
core/geometry.h geometry.h
core/script_interpreter.cpp script_interpreter.cpp
core/script_interpreter.h script_interpreter.h
core/string_hash.cpp string_hash.cpp
core/string_hash.h string_hash.h
entities/animation_request.cpp animation_request.cpp
entities/animation_request.h animation_request.h
entities/entity.cpp entity.cpp
entities/entity.h entity.h
entities/particle_emitter.cpp particle_emitter.cpp
entities/particle_emitter.h particle_emitter.h
entities/picture_entity.cpp picture_entity.cpp
entities/picture_entity.h picture_entity.h
entities/plane_entity.cpp plane_entity.cpp
entities/plane_entity.h plane_entity.h
entities/point_list.cpp point_list.cpp
entities/point_list.h point_list.h
entities/rect_list.cpp rect_list.cpp
entities/rect_list.h rect_list.h
pictures/engine_image.cpp engine_image.cpp
pictures/engine_image.h engine_image.h
pictures/picture_animation.cpp picture_animation.cpp
pictures/picture_animation.h picture_animation.h
pictures/pps_decoder.cpp pps_decoder.cpp
pictures/pps_decoder.h pps_decoder.h
pictures/quad_palette.cpp quad_palette.cpp
pictures/quad_palette.h quad_palette.h
render/blit.cpp blit.cpp
render/blit.h blit.h
render/blit_dirty_rects.cpp blit_dirty_rects.cpp
render/blit_dirty_rects.h blit_dirty_rects.h
render/blit_draw_image.cpp blit_draw_image.cpp
render/blit_draw_image.h blit_draw_image.h
render/blit_entity_placement.cpp blit_entity_placement.cpp
render/blit_simd.cpp blit_simd.cpp
render/blit_simd.h blit_simd.h
render/engine_surface.cpp engine_surface.cpp
render/engine_surface.h engine_surface.h
render/pixel_buffer.h pixel_buffer.h
render/render_layer.cpp render_layer.cpp
render/render_layer.h render_layer.h
render/render_layer_kind_data.h render_layer_kind_data.h
render/scene_renderer.cpp scene_renderer.cpp
render/scene_renderer.h scene_renderer.h
render/surface_convert.cpp surface_convert.cpp
render/surface_convert.h surface_convert.h
text/text_fit.cpp text_fit.cpp
text/text_layout.cpp text_layout.cpp
text/text_layout.h text_layout.h
text/text_renderer.cpp text_renderer.cpp
text/text_renderer.h text_renderer.h
ui/advanced_button.cpp advanced_button.cpp
ui/advanced_button.h advanced_button.h
ui/button_frame.cpp button_frame.cpp
ui/button_frame.h button_frame.h
ui/engine_message_box.cpp engine_message_box.cpp
ui/engine_message_box.h engine_message_box.h
ui/mouse_controller.cpp mouse_controller.cpp
ui/mouse_controller.h mouse_controller.h
media/resource_manager.cpp resource_manager.cpp
media/resource_manager.h resource_manager.h
media/sound_manager.cpp sound_manager.cpp
media/sound_manager.h sound_manager.h
'

# Tests: each named after the file it tests (<file>_test.cpp, or
# <file>_<topic>_test.cpp when one file has several), in the room of that file.
TEST_MOVES='
core/builtin_commands_test.cpp builtin_commands_test.cpp
core/control_test.cpp control_test.cpp
core/core_manager_commands_test.cpp core_commands_test.cpp
core/core_manager_deletion_test.cpp deletion_test.cpp
core/engine_log_test.cpp log_game_log_test.cpp
core/engine_system_animations_test.cpp animation_demo_test.cpp
core/engine_system_helpers_test.cpp helpers_engine_test.cpp
core/engine_system_host_test.cpp engine_host_test.cpp
core/engine_system_planes_test.cpp plane_render_test.cpp
core/engine_system_test.cpp pump_test.cpp
core/file_utils_test.cpp log_utils_test.cpp
core/frame_time_ring_test.cpp frame_gate_test.cpp
core/geometry_test.cpp geometry_test.cpp
entities/animation_request_test.cpp animation_request_test.cpp
entities/entity_test.cpp entity_test.cpp
entities/particle_emitter_test.cpp particle_emitter_test.cpp
entities/picture_entity_frames_test.cpp animation_frames_test.cpp
entities/picture_entity_test.cpp picture_sprite_test.cpp
entities/plane_entity_test.cpp plane_entity_test.cpp
pictures/picture_animation_test.cpp picture_animation_test.cpp
pictures/pps_decoder_test.cpp pps_decoder_test.cpp
pictures/quad_palette_test.cpp pps_quad_palette_test.cpp
render/blit_test.cpp blit_rules_test.cpp
render/blit_turn_scale_test.cpp blit_geometry_test.cpp
render/blit_dirty_rects_test.cpp blit_dirty_rects_test.cpp
render/blit_draw_image_test.cpp blit_draw_image_test.cpp
render/blit_test_util.h blit_test_util.h
render/render_layer_test.cpp render_layer_test.cpp
render/scene_renderer_test.cpp render_scene_test.cpp
render/scene_renderer_incremental_test.cpp render_incremental_test.cpp
render/scene_renderer_kinds_test.cpp render_kinds_test.cpp
render/scene_renderer_screen_form_test.cpp render_screen_form_test.cpp
render/surface_convert_test.cpp render_convert_test.cpp
text/text_fit_test.cpp text_fit_test.cpp
text/text_layout_test.cpp text_layout_test.cpp
ui/advanced_button_test.cpp button_advanced_test.cpp
ui/button_frame_test.cpp button_frame_test.cpp
ui/engine_message_box_test.cpp builtin_message_box_test.cpp
ui/mouse_controller_test.cpp mouse_controller_test.cpp
media/resource_manager_pictures_test.cpp resource_picture_test.cpp
media/resource_manager_test.cpp resource_registry_test.cpp
media/resource_test_env.h resource_test_env.h
media/sound_manager_effects_test.cpp sound_effects_test.cpp
media/sound_manager_music_test.cpp sound_music_test.cpp
'

move_all() { # base folder, table
    local base=$1 new old
    while read -r new old; do
        [ -n "$new" ] || continue
        if [ -e "$base/$old" ] && [ ! -e "$base/$new" ]; then
            mkdir -p "$(dirname "$base/$new")"
            git mv "$base/$old" "$base/$new"
        fi
    done <<<"$2"
}
move_all engine "$ENGINE_MOVES"
move_all tests/engine "$TEST_MOVES"

# One sed program: a path written after a quote, '<', a blank, '(' or '}/'.
script=$(mktemp)
trap 'rm -f "$script"' EXIT
add_rules() { # prefix, table
    local prefix=$1 new old
    while read -r new old; do
        [ -n "$new" ] || continue
        local o=${old//./\\.}
        echo "s#(^|[\"<[:space:](]|\\}/)${prefix}/${o}([^a-z0-9_]|\$)#\\1${prefix}/${new}\\2#g" >>"$script"
    done <<<"$2"
}
add_rules engine "$ENGINE_MOVES"
add_rules tests/engine "$TEST_MOVES"

git ls-files -z -- '*.cpp' '*.h' '*.c' '*.rc' '*.txt' '*.cmake' '*.md' '*.sh' '*.py' \
    | xargs -0 grep -lE '(engine|tests/engine)/[a-z0-9_]+\.(h|cpp)' \
    | grep -v '^tools/restructure/' \
    | while read -r f; do sed -E -i -f "$script" "$f"; done

# The engine's own CMake list names one file by its folder.
sed -i -E 's#(set_source_files_properties\()blit_simd\.cpp#\1render/blit_simd.cpp#' engine/CMakeLists.txt
