// Resource ids of the program that more than one file names. Included by the
// resource scripts and by C++; plain #defines so that the resource compiler
// reads them too.
#pragma once

// Wave sounds of the type "sound", played from memory through
// sndPlaySound. The build generates the waves (tools/assetgen) and compiles
// them into the program through a generated resource script that names
// these symbols; the numbers live only here.
#define IDSND_CLOCK_0 29000  // the turn clock's last seconds: 29000 + the countdown, 0 ..
#define IDSND_CLOCK_1 29001
#define IDSND_CLOCK_2 29002
#define IDSND_CLOCK_3 29003
#define IDSND_CLOCK_4 29004
#define IDSND_CLOCK_5 29005  // .. 5
#define IDSND_CHIME_6 29006  // not played by the table (other windows of the client)
#define IDSND_CHIME_7 29007
#define IDSND_CHIME_8 29008
#define IDSND_CHIME_9 29009
#define IDSND_START 29010          // the start control pressed; a see-hand request
#define IDSND_BUTTON 29011         // the mouse enters an enabled button; the settlement dialog closed
#define IDSND_CALLED 29012         // another player calls me (201200)
#define IDSND_CALL 29013           // I call a player
#define IDSND_COUNTDOWN_BOX 29014  // the countdown message box opens
#define IDSND_LOOK_CARD_ASK 29015  // a looker-on asks to see my hand
#define IDSND_TILE_HOVER 29100     // the mouse enters or leaves a hand tile; a dragged tile moved
#define IDSND_GDI_DRAW 29101       // played only in the GDI drawing mode
#define IDSND_HAND_ARRIVES 29102   // the own hand arrives; a looker-on's view of a hand ends
#define IDSND_DISCARD 29103        // a discard or a tile put on show
#define IDSND_DRAW 29104           // a tile drawn
#define IDSND_SPARE_105 29105      // not played by the table
#define IDSND_ROUND_RESULT 29106   // the round result
#define IDSND_HU_BURST 29107       // the 胡 burst beside a winner
#define IDSND_SORT_SWEEP 29108     // the sort sweep of the own hand

// The settlement dialog (dialog template 274) and its controls.
#define IDD_SETTLEMENT 274
#define IDC_SETTLE_PORTRAIT 1033  // icon: the selected seat's portrait
#define IDC_SETTLE_NAME 1090      // the selected seat's name
#define IDC_SETTLE_SPARE 1091     // not written
#define IDC_SETTLE_ITEMS 1092     // list: score items of the selected seat
#define IDC_SETTLE_PLAYERS 1093   // list: one row per seat
#define IDC_SETTLE_POINTS 1049    // points won or lost
#define IDC_SETTLE_SILVER 1101    // silver won or lost
#define IDC_SETTLE_BASE 1102      // the round's base stake

// Menus (resources/mrlk.rc, resources/player_list.rc).
#define IDR_PLAYER_MENU 130     // the player list's context menu
#define ID_PLAYER_ADDRESS 1900  // its items; texts set at run time
#define ID_PLAYER_DETAILS 1901
#define ID_PLAYER_LEVEL 1902
#define ID_PLAYER_SCORE 1903
#define ID_PLAYER_SILVER 1904
#define ID_PLAYER_CALL 1905
#define ID_PLAYER_ALLOW_LOOK 1906
#define IDR_SKIN_MENU 131   // the skin popup
#define ID_SKIN_MORE 32781  // its one item, replaced by the skins at run time

// The main frame's dialog bar and panes (resources/game_frame.rc).
#define IDD_DIALOG_BAR 141
#define IDD_ADVERT_PANE 132
#define IDC_ADVERT_WEB 135  // the static the web control replaces
#define IDD_FALLBACK_CHAT_PANE 138
#define IDD_PLAYER_PANE 144
#define IDD_CHAT_PANE 147
#define IDC_CHAT_HISTORY 1005
#define IDI_FACE_BUTTON 152        // the chat pane's face button
#define IDI_PROGRAM 151            // the program's icon, also the portrait of a missing portrait file
#define IDB_FALLBACK_PORTRAIT 162  // the popups' portrait of a missing portrait file

// The operate strip and the table pane (resources/table_panes.rc).
#define IDD_OPERATE_STRIP 139
#define IDC_OPERATE_RULES 1001
#define IDC_OPERATE_SETTINGS 1002
#define IDC_OPERATE_SPARE 1003
#define IDC_OPERATE_EXIT 1004
#define IDD_TABLE_PANE 140
#define IDC_TABLE_START 1800
#define IDC_TABLE_LOOK_CARD 1801
#define IDC_TABLE_PASS 1810  // 过
#define IDC_TABLE_HU 1811    // 胡
#define IDC_TABLE_GANG 1812  // 豆
#define IDC_TABLE_PENG 1813  // 碰
#define IDC_TABLE_CHI 1814   // 吃

// The communication thread's wait dialog (resources/comm_wait.rc).
#define IDD_COMM_WAIT 142
#define IDC_COMM_WAIT_BAR 1008   // busy strip
#define IDC_COMM_WAIT_TEXT 1009  // status text

// The countdown message box (resources/countdown_msg_box.rc).
#define IDD_COUNTDOWN_BOX 143
#define IDC_COUNTDOWN_TEXT 1010
#define IDC_COUNTDOWN_SECONDS 1011
#define IDC_COUNTDOWN_ICON 1012

// The settings dialog (resources/settings_dlg.rc).
#define IDD_SETTINGS 145
#define IDC_SETTINGS_SILENCE 1032
#define IDC_SETTINGS_REJECT_LOOK 1067
#define IDC_SETTINGS_QUICK_CATCH 1088

// The player details dialog (resources/player_details.rc).
#define IDD_PLAYER_DETAILS 146
#define IDC_DETAILS_PORTRAIT 1033  // the portrait is painted over it
#define IDC_DETAILS_CLOSE_LINK 1034
#define IDC_DETAILS_REFRESH_LINK 1035
#define IDC_DETAILS_USER_NAME 1040
#define IDC_DETAILS_NICK_NAME 1042
#define IDC_DETAILS_WEALTH 1043
#define IDC_DETAILS_SILVER 1044
#define IDC_DETAILS_EXPERIENCE 1045
#define IDC_DETAILS_NET_SPEED 1046
#define IDC_DETAILS_LEVEL 1047
#define IDC_DETAILS_DISCONNECT_RATE 1048
#define IDC_DETAILS_SCORE 1049
#define IDC_DETAILS_WINS 1050
#define IDC_DETAILS_LOSSES 1051
#define IDC_DETAILS_DRAWS 1052
#define IDC_DETAILS_WIN_RATE 1053
#define IDC_DETAILS_FRIEND 1054
#define IDC_DETAILS_UNWELCOME 1055
#define IDC_DETAILS_WATCHED 1056

// The sliding popups (resources/player_list.rc).
#define IDD_LOOK_CARD_POPUP 148
#define IDC_LOOK_CARD_NAME 1015
#define IDC_LOOK_CARD_PORTRAIT 1016
#define IDC_LOOK_CARD_AGREE 1017
#define IDC_LOOK_CARD_REFUSE 1018
#define IDD_QUIT_POPUP 1187
#define IDC_QUIT_PORTRAIT 1177
#define IDC_QUIT_CAPTION 1178
#define IDC_QUIT_NAME 1179
#define IDC_QUIT_AGREE 1180
#define IDC_QUIT_REFUSE 1183
#define IDC_QUIT_REASON 1186
#define IDD_QUIT_REQUEST 1188
#define IDC_QUIT_REQUEST_REASON 1184
#define IDC_QUIT_REQUEST_SEND 1185
