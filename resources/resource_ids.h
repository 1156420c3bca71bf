// Resource ids of the program that more than one file names. Included by the
// resource scripts and by C++; plain #defines so that the resource compiler
// reads them too.
#pragma once

// Wave sounds of the type "sound", played from memory through
// sndPlaySound. The build generates the waves (tools/assetgen) and compiles
// them into the program through a generated resource script that names
// these symbols; the numbers live only here.
#define IDSND_CLOCK_0          29000  // the turn clock's last seconds: 29000 + the countdown, 0 ..
#define IDSND_CLOCK_1          29001
#define IDSND_CLOCK_2          29002
#define IDSND_CLOCK_3          29003
#define IDSND_CLOCK_4          29004
#define IDSND_CLOCK_5          29005  // .. 5
#define IDSND_CHIME_6          29006  // not played by the table (other windows of the client)
#define IDSND_CHIME_7          29007
#define IDSND_CHIME_8          29008
#define IDSND_CHIME_9          29009
#define IDSND_START            29010  // the start control pressed; a see-hand request
#define IDSND_BUTTON           29011  // the mouse enters an enabled button; the settlement dialog closed
#define IDSND_CALLED           29012  // another player calls me (201200)
#define IDSND_CALL             29013  // I call a player
#define IDSND_COUNTDOWN_BOX    29014  // the countdown message box opens
#define IDSND_LOOK_CARD_ASK    29015  // a looker-on asks to see my hand
#define IDSND_TILE_HOVER       29100  // the mouse enters or leaves a hand tile; a dragged tile moved
#define IDSND_GDI_DRAW         29101  // played only in the GDI drawing mode
#define IDSND_HAND_ARRIVES     29102  // the own hand arrives; a looker-on's view of a hand ends
#define IDSND_DISCARD          29103  // a discard or a tile put on show
#define IDSND_DRAW             29104  // a tile drawn
#define IDSND_SPARE_105        29105  // not played by the table
#define IDSND_ROUND_RESULT     29106  // the round result
#define IDSND_HU_BURST         29107  // the 胡 burst beside a winner
#define IDSND_SORT_SWEEP       29108  // the sort sweep of the own hand

// The settlement dialog (dialog template 274) and its controls.
#define IDD_SETTLEMENT          274
#define IDC_SETTLE_PORTRAIT    1033   // icon: the selected seat's portrait
#define IDC_SETTLE_NAME        1090   // the selected seat's name
#define IDC_SETTLE_SPARE       1091   // not written
#define IDC_SETTLE_ITEMS       1092   // list: score items of the selected seat
#define IDC_SETTLE_PLAYERS     1093   // list: one row per seat
#define IDC_SETTLE_POINTS      1049   // points won or lost
#define IDC_SETTLE_SILVER      1101   // silver won or lost
#define IDC_SETTLE_BASE        1102   // the round's base stake
