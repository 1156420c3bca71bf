#!/usr/bin/env bash
# Moves the table game's files into its rooms (rules, profile, scene, table,
# play, controls) and its tests after them, writes each room's one-line
# README.md, then rewrites every path that names a moved file over the whole
# tree (includes, CMake lists, docs). The tests' shared fixtures stay at the
# top of tests/game/ and are included from the top of the tree.
# Re-runnable: a file already moved is left alone, a path already rewritten no
# longer matches. Before it moves anything it fails, naming the file, when
# game/ holds a source the table below does not place, when a file of the
# table is nowhere, or when a test of tests/game/ has no room.
set -euo pipefail
cd "$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)"

# The rooms, lowest first, and the one sentence that opens each. Arrows point
# down: a room includes its own headers and those of lower rooms only
# (tools/arrows/check_arrows.py checks it).
ROOMS=$(
    cat <<'END'
rules Tile rules and the tables under every scene: tile numbers, keys and records, the seat-to-view map, the screen metrics and the tile layout table.
profile What the server tells the table, kept as data: the game profiles, the checked notification bodies and the move history.
scene The two scene objects, the Mahjong scene and this program's variant on it, with their data, engine events, requests, seat plates and settlement dialog.
table How the scene lays out and draws the table: places, tile pictures and sprites, hands, melds, the variant's pictures and the table's animations.
play A round as it is played: the player's actions, the turn flow, the 摊风 declarations, auto-play, offline seats, the turn clock, the reactions to notifications and the settlement at its end.
controls The controls and sounds around the table: the operation and system buttons, the volume panel, and the voices and music.
END
)

# room, file (under game/)
GAME_ROOMS='
rules screen_metrics.cpp
rules screen_metrics.h
rules seat_map.cpp
rules seat_map.h
rules tile_layout.cpp
rules tile_layout.h
rules tile_record.h
rules tile_rules.cpp
rules tile_rules.h
profile game_profile.cpp
profile game_profile.h
profile mj_game_profile.cpp
profile mj_game_profile.h
profile move_history.cpp
profile move_history.h
profile notification_body.cpp
profile notification_body.h
scene game_table_scene.cpp
scene game_table_scene.h
scene mj_table_scene.cpp
scene mj_table_scene.h
scene mj_table_scene_base.cpp
scene mj_table_scene_base.h
scene scene_data.cpp
scene scene_event_ids.h
scene scene_events.cpp
scene scene_requests.cpp
scene seat_plates.cpp
scene seat_plates.h
scene settlement_dlg.cpp
scene settlement_dlg.h
table hand_places.cpp
table hand_refresh.cpp
table melds.cpp
table melds.h
table table_animations.cpp
table table_layout.cpp
table tile_pictures.cpp
table tile_pictures.h
table tile_sprites.cpp
table variant_pictures.cpp
play auto_play.cpp
play declaring_phase.cpp
play game_reactions.cpp
play offline_play.cpp
play player_actions.cpp
play scene_settlement.cpp
play turn_clock.cpp
play turn_flow.cpp
play variant_reactions.cpp
controls table_buttons.cpp
controls table_buttons.h
controls table_sounds.cpp
controls volume_panel.cpp
'

# room, test (under tests/game/): each in the room of what it tests. A test not
# listed goes to the room of the game source its name starts with.
TEST_ROOMS='
rules seat_map_test.cpp
rules tile_rules_test.cpp
profile game_profile_test.cpp
profile scene_move_history_test.cpp
scene deal_sequence_test.cpp
scene scene_pool_test.cpp
scene scene_state_test.cpp
scene seat_plates_test.cpp
scene settlement_dlg_test.cpp
scene variant_start_test.cpp
table hand_order_test.cpp
table layout_places_test.cpp
table layout_table_test.cpp
table melds_test.cpp
table pictures_sprites_test.cpp
table pictures_tile_test.cpp
table pictures_variant_test.cpp
table table_animations_test.cpp
table table_assets_test.cpp
play auto_play_step_test.cpp
play chat_names_test.cpp
play claim_click_test.cpp
play auto_play_test.cpp
play declaring_buttons_test.cpp
play declaring_phase_test.cpp
play game_reactions_test.cpp
play offline_play_test.cpp
play player_actions_test.cpp
play turn_clock_test.cpp
play turn_flow_test.cpp
play variant_reactions_test.cpp
controls table_buttons_test.cpp
controls table_sounds_test.cpp
controls volume_panel_test.cpp
'

# The fixtures the tests of several rooms share; they stay where they are.
TEST_SHARED='action_scene.h reaction_fixture.h recording_requester.h scene_fixture.h table_fixture.cpp
table_fixture.h settlement_dlg.rc'

fail() {
    echo "game_rooms.sh: $*" >&2
    exit 1
}

room_names=$(awk 'NF { print $1 }' <<<"$ROOMS")
declare -A room_of=() test_room_of=()
while read -r room file; do
    [ -n "$room" ] || continue
    grep -qx "$room" <<<"$room_names" || fail "game/$file: no room $room"
    room_of[$file]=$room
done <<<"$GAME_ROOMS"

# Every source of game/ outside the rooms has one in the table, and every file
# of the table is in its room or still waiting for it.
for path in game/*.h game/*.cpp; do
    [ -e "$path" ] || continue
    file=${path#game/}
    [ -n "${room_of[$file]:-}" ] || fail "$path: not placed in a room (add it to GAME_ROOMS in $0)"
done
for file in "${!room_of[@]}"; do
    [ -e "game/$file" ] || [ -e "game/${room_of[$file]}/$file" ] ||
        fail "game/$file: listed in GAME_ROOMS but neither in game/ nor in game/${room_of[$file]}/"
done

# The room of every test waiting at the top of tests/game/.
while read -r room file; do
    [ -n "$room" ] || continue
    grep -qx "$room" <<<"$room_names" || fail "tests/game/$file: no room $room"
    test_room_of[$file]=$room
done <<<"$TEST_ROOMS"
for path in tests/game/*; do
    [ -f "$path" ] || continue
    file=${path#tests/game/}
    grep -qxF "$file" <(tr ' ' '\n' <<<"$TEST_SHARED") && continue
    [ -n "${test_room_of[$file]:-}" ] && continue
    best=''
    for source in "${!room_of[@]}"; do
        stem=${source%.*}
        if [[ $file == "${stem}_"* ]] && [ ${#stem} -gt ${#best} ]; then best=$stem; fi
    done
    [ -n "$best" ] || fail "$path: no room for this test (add it to TEST_ROOMS in $0)"
    test_room_of[$file]=${room_of[$best.cpp]:-${room_of[$best.h]}}
done

move_to_rooms() { # base folder, name of the associative array of rooms
    local base=$1 file room
    local -n rooms=$2
    for file in "${!rooms[@]}"; do
        room=${rooms[$file]}
        [ -e "$base/$file" ] && [ -e "$base/$room/$file" ] && fail "$base/$file: also in $base/$room/"
        if [ -e "$base/$file" ]; then
            mkdir -p "$base/$room"
            git mv "$base/$file" "$base/$room/$file"
        fi
    done
}
move_to_rooms game room_of
move_to_rooms tests/game test_room_of

# Each room's opening sentence.
while read -r room sentence; do
    [ -n "$room" ] || continue
    printf '# game/%s/\n\n%s\n' "$room" "$sentence" >"game/$room/README.md"
    git add "game/$room/README.md"
done <<<"$ROOMS"

# One sed program: a path written after a quote, '<', a blank, '(', '`' or '}/'.
script=$(mktemp)
trap 'rm -f "$script"' EXIT
add_rules() { # prefix, name of the associative array of rooms
    local prefix=$1 file
    local -n rooms=$2
    for file in "${!rooms[@]}"; do
        local f=${file//./\\.}
        echo "s#(^|[\"<[:space:](\`]|\\}/)${prefix}/${f}([^a-z0-9_]|\$)#\\1${prefix}/${rooms[$file]}/${file}\\2#g" >>"$script"
    done
}
add_rules game room_of
add_rules tests/game test_room_of
# tools/arrows/tests builds trees of its own whose paths are not this tree's.
git ls-files -z -- '*.cpp' '*.h' '*.c' '*.rc' '*.txt' '*.cmake' '*.md' '*.sh' '*.py' \
    | xargs -0 grep -lE 'game/[a-z0-9_]+\.(h|cpp)' \
    | { grep -v -e '^tools/restructure/' -e '^tools/arrows/tests/' || true; } \
    | while read -r f; do sed -E -i -f "$script" "$f"; done

# The tests include the shared fixtures by their path from the top, as they
# now sit one folder below them.
: >"$script"
for file in $TEST_SHARED; do
    [[ $file == *.h ]] || continue
    echo "s#^([[:space:]]*\#[[:space:]]*include[[:space:]]*\")${file//./\\.}\"#\\1tests/game/${file}\"#" >>"$script"
done
git ls-files -z -- 'tests/game/*.cpp' 'tests/game/*.h' | xargs -0 -r sed -E -i -f "$script"

tools/arrows/check_arrows.py || fail "an include points up (above)"
