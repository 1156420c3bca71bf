// Names of the built-in functions, their operation words and the run time's
// messages. GBK bytes in the program, like script_words.h.
#pragma once

#include <cstdint>

// Core group.
constexpr char kFnWait[] = "等待";
// CallCoreBuiltin takes this ASCII spelling and the Chinese name for the same function. The match
// is exact text equality, so the case of the letters counts.
constexpr char kFnWaitAscii[] = "WAIT";
// All three colour names reach one branch. It packs its first three arguments into one unsigned
// value.
constexpr char kFnColour[] = "红黄绿";
constexpr char kFnColourShort[] = "颜色";
constexpr char kFnColourAscii[] = "RGB";
// The first argument names the script to run; the remaining arguments are passed to it.
constexpr char kFnRunScript[] = "触发脚本";
constexpr char kFnRunScriptAscii[] = "RUNSCRIPT";
// Takes no arguments and replaces the parameters with two values, the view's width and then its
// height.
constexpr char kFnScreenSize[] = "获取当前屏幕大小";
// Writes its first argument to the game log after the current time in milliseconds.
constexpr char kFnTimeStamp[] = "时间戳";
constexpr char kFnPlaySound[] = "播放音效";

// Creation group.
constexpr char kFnCreatePlane[] = "创建平面";
// Replaces the parameters with the new sprite's id.
constexpr char kFnCreatePicture[] = "创建图片";

// Entity group.
constexpr char kFnOperateEntity[] = "操作实体";
// Replaces the parameters with the values it read, joined into one comma-separated list.
constexpr char kFnReadEntity[] = "读取实体";
constexpr char kFnLinkEntity[] = "绑定实体";
constexpr char kFnUnlinkEntity[] = "解除绑定";
// Has the same text as kOpDrawPicture; as a call name it is dispatched by CallEntityBuiltin.
constexpr char kFnDrawPicture[] = "贴图";
constexpr char kFnOperatePicture[] = "操作图片";
constexpr char kFnOperatePlane[] = "操作平面";

// Resource group.
constexpr char kFnSetResourceDir[] = "设置资源目录";
// Each argument names one image file to load.
constexpr char kFnLoadPictures[] = "动态加载";

// Operation and property words.
constexpr char kOpPosition[] = "坐标";
constexpr char kOpMoveBy[] = "位移";
// When read, 显示 yields kTextTrue or kTextFalse.
constexpr char kOpShow[] = "显示";
constexpr char kOpHide[] = "隐藏";
constexpr char kOpAlpha[] = "半透明";
constexpr char kOpZ[] = "图层";
constexpr char kOpShiftZ[] = "图层升降";
constexpr char kOpAngle[] = "角度";
constexpr char kOpRotate[] = "旋转";
constexpr char kOpRotateAbout[] = "绕点旋转";
constexpr char kOpSize[] = "宽高";
// Also a link word; in 绑定实体 it selects LINK_SIZE.
constexpr char kOpSizeBy[] = "放缩";
// In 操作实体 it deletes the entity and ends the call, so any words after it are skipped.
constexpr char kOpDelete[] = "删除";
constexpr char kOpLeft[] = "左边";
constexpr char kOpRight[] = "右边";
constexpr char kOpTop[] = "上边";
constexpr char kOpBottom[] = "下边";
constexpr char kOpWidth[] = "宽度";
constexpr char kOpHeight[] = "高度";
// When read, yields 0 for an entity without a parent.
constexpr char kOpParent[] = "老爸";
constexpr char kOpKind[] = "类型";
// Reading it consumes the next argument as the child's index.
constexpr char kOpChild[] = "儿子";
// Moves the frame by a relative step, 1 by default. 跳帧 instead selects an absolute frame, also 1
// by default.
constexpr char kOpStepFrame[] = "切帧";
constexpr char kOpJumpFrame[] = "跳帧";
constexpr char kOpLoad[] = "载入";
constexpr char kOpBackColour[] = "背景色";
constexpr char kOpPlay[] = "播放";
// With 播放, 时间 selects mode 2, 帧数 mode 1 and 轮数 mode 0; the argument after the word gives the
// count.
constexpr char kOpPlayTime[] = "时间";
constexpr char kOpPlayFrames[] = "帧数";
constexpr char kOpPlayRounds[] = "轮数";
constexpr char kOpBaseColour[] = "底色";
constexpr char kOpBorderColour[] = "边界色";
constexpr char kOpText[] = "文字";
constexpr char kOpDrawPicture[] = "贴图";

// Link words of 绑定实体 and their flags.
constexpr char kLinkPlacement[] = "位置";
constexpr char kLinkRefresh[] = "刷新";
constexpr char kLinkAll[] = "全部";
constexpr char kLinkStandard[] = "标准";
constexpr char kLinkRememberShown[] = "记忆显示";
// With exactly two arguments, the link uses kLinkFlagsStandard. When words follow, the flags start
// at zero and each word ORs in its own value.
constexpr uint32_t kLinkFlagsPlacement = 0x18002;
constexpr uint32_t kLinkFlagsAll = 0x1C06F;
constexpr uint32_t kLinkFlagsStandard = 0x1802E;

// Values of 读取实体.
constexpr char kTextTrue[] = "TRUE";
constexpr char kTextFalse[] = "FALSE";

// Messages (first %s the calling script's name, second the function's).
constexpr char kMsgNoSuchScript[] = "<break;break;>   脚本运行错误,%s不存在!<break;break>";
constexpr char kMsgUnsupportedFunction[] =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>%s";
constexpr char kMsgCallTooFewArguments[] =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s"
    "<rgb=255,255,255>参数不足!";
constexpr char kMsgCallFailed[] =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s"
    "<rgb=255,255,255>失败!";
constexpr char kMsgCallBadArgument[] =
    "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s"
    "<rgb=255,255,255>失败,参数不合法!";
constexpr char kMsgSerialCallBroken[] =
    "<color=255>调用脚本<rgb=0,0,255;>%s<rgb=255,255,255>失败,串行调用被打断!";
// Both this message and the next take a single %s.
constexpr char kMsgCallsTooDeep[] = "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用层数过多!";
constexpr char kMsgStepsSpent[] = "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>运行步数超出限制!";
