#!/usr/bin/env python3
"""Writes every resource id of resources/*.rc that the C++ names by its symbol
of resources/resource_ids.h, in the resource scripts and in the C++ constants
that held the same number. Re-runnable: a line already rewritten no longer
matches, an include already there is not added again."""
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# resource script -> [(number, symbol)]; a number is looked for only in its own
# script, where it names one dialog, menu, icon, control or menu item.
RC = {
    "resources/mrlk.rc": [(131, "IDR_SKIN_MENU"), (32781, "ID_SKIN_MORE")],
    "resources/player_list.rc": [
        (130, "IDR_PLAYER_MENU"), (1900, "ID_PLAYER_ADDRESS"), (1901, "ID_PLAYER_DETAILS"),
        (1902, "ID_PLAYER_LEVEL"), (1903, "ID_PLAYER_SCORE"), (1904, "ID_PLAYER_SILVER"),
        (1905, "ID_PLAYER_CALL"), (1906, "ID_PLAYER_ALLOW_LOOK"),
        (148, "IDD_LOOK_CARD_POPUP"), (1015, "IDC_LOOK_CARD_NAME"), (1016, "IDC_LOOK_CARD_PORTRAIT"),
        (1017, "IDC_LOOK_CARD_AGREE"), (1018, "IDC_LOOK_CARD_REFUSE"),
        (1187, "IDD_QUIT_POPUP"), (1177, "IDC_QUIT_PORTRAIT"), (1178, "IDC_QUIT_CAPTION"), (1179, "IDC_QUIT_NAME"),
        (1180, "IDC_QUIT_AGREE"), (1183, "IDC_QUIT_REFUSE"), (1186, "IDC_QUIT_REASON"),
        (149, "IDD_NOTICE_POPUP"), (1019, "IDC_NOTICE_TEXT")],
    "resources/game_frame.rc": [
        (141, "IDD_DIALOG_BAR"), (132, "IDD_ADVERT_PANE"), (135, "IDC_ADVERT_WEB"),
        (138, "IDD_FALLBACK_CHAT_PANE"), (144, "IDD_PLAYER_PANE"), (147, "IDD_CHAT_PANE"),
        (1005, "IDC_CHAT_HISTORY"), (152, "IDI_FACE_BUTTON")],
    "resources/table_panes.rc": [
        (139, "IDD_OPERATE_STRIP"), (1001, "IDC_OPERATE_RULES"), (1002, "IDC_OPERATE_SETTINGS"),
        (1003, "IDC_OPERATE_SPARE"), (1004, "IDC_OPERATE_EXIT"),
        (140, "IDD_TABLE_PANE"), (1800, "IDC_TABLE_START"), (1801, "IDC_TABLE_LOOK_CARD"),
        (1810, "IDC_TABLE_PASS"), (1811, "IDC_TABLE_HU"), (1812, "IDC_TABLE_GANG"),
        (1813, "IDC_TABLE_PENG"), (1814, "IDC_TABLE_CHI")],
    "resources/comm_wait.rc": [
        (142, "IDD_COMM_WAIT"), (1009, "IDC_COMM_WAIT_TEXT"), (1008, "IDC_COMM_WAIT_BAR")],
    "resources/countdown_msg_box.rc": [
        (143, "IDD_COUNTDOWN_BOX"), (1010, "IDC_COUNTDOWN_TEXT"), (1011, "IDC_COUNTDOWN_SECONDS"),
        (1012, "IDC_COUNTDOWN_ICON")],
    "resources/settings_dlg.rc": [
        (145, "IDD_SETTINGS"), (1088, "IDC_SETTINGS_QUICK_CATCH"), (1067, "IDC_SETTINGS_REJECT_LOOK"),
        (1032, "IDC_SETTINGS_SILENCE")],
    "resources/player_details.rc": [
        (146, "IDD_PLAYER_DETAILS"), (1033, "IDC_DETAILS_PORTRAIT"), (1040, "IDC_DETAILS_USER_NAME"),
        (1042, "IDC_DETAILS_NICK_NAME"), (1043, "IDC_DETAILS_WEALTH"), (1044, "IDC_DETAILS_SILVER"),
        (1047, "IDC_DETAILS_LEVEL"), (1049, "IDC_DETAILS_SCORE"), (1045, "IDC_DETAILS_EXPERIENCE"),
        (1048, "IDC_DETAILS_DISCONNECT_RATE"), (1046, "IDC_DETAILS_NET_SPEED"),
        (1050, "IDC_DETAILS_WINS"), (1051, "IDC_DETAILS_LOSSES"), (1052, "IDC_DETAILS_DRAWS"),
        (1053, "IDC_DETAILS_WIN_RATE"), (1054, "IDC_DETAILS_FRIEND"), (1055, "IDC_DETAILS_UNWELCOME"),
        (1056, "IDC_DETAILS_WATCHED"), (1035, "IDC_DETAILS_REFRESH_LINK"),
        (1034, "IDC_DETAILS_CLOSE_LINK")],
}

# C++ file -> [(constant, number, symbol)]
CPP = {
    "shell/framework/game_player_view.h": [
        ("kPlayerMenuResource", 130, "IDR_PLAYER_MENU"), ("kCmdPlayerAddress", 1900, "ID_PLAYER_ADDRESS"),
        ("kCmdPlayerDetails", 1901, "ID_PLAYER_DETAILS"), ("kCmdPlayerLevel", 1902, "ID_PLAYER_LEVEL"),
        ("kCmdPlayerScore", 1903, "ID_PLAYER_SCORE"), ("kCmdPlayerSilver", 1904, "ID_PLAYER_SILVER"),
        ("kCmdPlayerCall", 1905, "ID_PLAYER_CALL"), ("kCmdPlayerAllowLook", 1906, "ID_PLAYER_ALLOW_LOOK")],
    "shell/framework/skin_manager.h": [
        ("kSkinMenuResource", 131, "IDR_SKIN_MENU"), ("kSkinMenuTemplateItem", 32781, "ID_SKIN_MORE")],
    "shell/mahjong/advert_bet_view.h": [
        ("kAdvertPaneTemplate", 132, "IDD_ADVERT_PANE"), ("kAdvertWebId", 135, "IDC_ADVERT_WEB")],
    "shell/mahjong/mj_chat_view2.h": [("kFallbackChatPaneTemplate", 138, "IDD_FALLBACK_CHAT_PANE")],
    "shell/mahjong/mj_operate_view.h": [
        ("kOperateTemplate", 139, "IDD_OPERATE_STRIP"), ("kRulesButtonId", 1001, "IDC_OPERATE_RULES"),
        ("kSettingsButtonId", 1002, "IDC_OPERATE_SETTINGS"), ("kSpareButtonId", 1003, "IDC_OPERATE_SPARE"),
        ("kExitButtonId", 1004, "IDC_OPERATE_EXIT")],
    "shell/framework/game_table_view.h": [("kTablePaneTemplate", 140, "IDD_TABLE_PANE")],
    "shell/mahjong/mj_game_table_view.h": [
        ("kStartButtonId", 1800, "IDC_TABLE_START"), ("kLookCardButtonId", 1801, "IDC_TABLE_LOOK_CARD"),
        ("kPassButtonId", 1810, "IDC_TABLE_PASS"), ("kHuButtonId", 1811, "IDC_TABLE_HU"),
        ("kGangButtonId", 1812, "IDC_TABLE_GANG"), ("kPengButtonId", 1813, "IDC_TABLE_PENG"),
        ("kChiButtonId", 1814, "IDC_TABLE_CHI")],
    "shell/mahjong/mj_game_frame_wnd.h": [("kDialogBarTemplate", 141, "IDD_DIALOG_BAR")],
    "shell/framework/comm_wait_dlg.h": [
        ("kCommWaitDialogId", 142, "IDD_COMM_WAIT"), ("kCommWaitTextId", 1009, "IDC_COMM_WAIT_TEXT"),
        ("kCommWaitBarId", 1008, "IDC_COMM_WAIT_BAR")],
    "shell/framework/countdown_msg_box.h": [
        ("kCountdownDialogId", 143, "IDD_COUNTDOWN_BOX"), ("kCountdownTextId", 1010, "IDC_COUNTDOWN_TEXT"),
        ("kCountdownSecondsId", 1011, "IDC_COUNTDOWN_SECONDS"), ("kCountdownIconId", 1012, "IDC_COUNTDOWN_ICON")],
    "shell/mahjong/mj_game_player_view.h": [("kPlayerPaneTemplate", 144, "IDD_PLAYER_PANE")],
    "shell/final/settings_dlg.h": [
        ("kSettingsTemplate", 145, "IDD_SETTINGS"), ("kSettingsQuickCatchId", 1088, "IDC_SETTINGS_QUICK_CATCH"),
        ("kSettingsRejectLookId", 1067, "IDC_SETTINGS_REJECT_LOOK"), ("kSettingsSilenceId", 1032, "IDC_SETTINGS_SILENCE")],
    "shell/final/player_details_dlg.h": [
        ("kPlayerDetailsTemplate", 146, "IDD_PLAYER_DETAILS"), ("kDetailsPortraitId", 1033, "IDC_DETAILS_PORTRAIT"),
        ("kDetailsCloseLinkId", 1034, "IDC_DETAILS_CLOSE_LINK"), ("kDetailsRefreshLinkId", 1035, "IDC_DETAILS_REFRESH_LINK"),
        ("kDetailsUserNameId", 1040, "IDC_DETAILS_USER_NAME"), ("kDetailsNickNameId", 1042, "IDC_DETAILS_NICK_NAME"),
        ("kDetailsWealthId", 1043, "IDC_DETAILS_WEALTH"), ("kDetailsSilverId", 1044, "IDC_DETAILS_SILVER"),
        ("kDetailsExperienceId", 1045, "IDC_DETAILS_EXPERIENCE"), ("kDetailsNetSpeedId", 1046, "IDC_DETAILS_NET_SPEED"),
        ("kDetailsLevelId", 1047, "IDC_DETAILS_LEVEL"), ("kDetailsDisconnectRateId", 1048, "IDC_DETAILS_DISCONNECT_RATE"),
        ("kDetailsScoreId", 1049, "IDC_DETAILS_SCORE"), ("kDetailsWinsId", 1050, "IDC_DETAILS_WINS"),
        ("kDetailsLossesId", 1051, "IDC_DETAILS_LOSSES"), ("kDetailsDrawsId", 1052, "IDC_DETAILS_DRAWS"),
        ("kDetailsWinRateId", 1053, "IDC_DETAILS_WIN_RATE"), ("kDetailsFriendId", 1054, "IDC_DETAILS_FRIEND"),
        ("kDetailsUnwelcomeId", 1055, "IDC_DETAILS_UNWELCOME"), ("kDetailsWatchedId", 1056, "IDC_DETAILS_WATCHED")],
    "shell/framework/game_chat_view.h": [
        ("kChatPaneTemplate", 147, "IDD_CHAT_PANE"), ("kChatHistoryId", 1005, "IDC_CHAT_HISTORY")],
    "shell/mahjong/look_card_request_dlg.h": [
        ("kLookCardTemplate", 148, "IDD_LOOK_CARD_POPUP"), ("kLookCardPortraitId", 1016, "IDC_LOOK_CARD_PORTRAIT"),
        ("kLookCardNameId", 1015, "IDC_LOOK_CARD_NAME"), ("kLookCardAgreeId", 1017, "IDC_LOOK_CARD_AGREE"),
        ("kLookCardRefuseId", 1018, "IDC_LOOK_CARD_REFUSE")],
    "shell/framework/notice_popup_dlg.h": [
        ("kNoticePopupTemplate", 149, "IDD_NOTICE_POPUP"), ("kNoticePopupTextId", 1019, "IDC_NOTICE_TEXT")],
    "shell/mahjong/mj_game_chat_view.h": [("kFaceButtonIcon", 152, "IDI_FACE_BUTTON")],
    "shell/mahjong/quit_request_popup.h": [
        ("kQuitPopupTemplate", 1187, "IDD_QUIT_POPUP"), ("kQuitPopupPortraitId", 1177, "IDC_QUIT_PORTRAIT"),
        ("kQuitPopupNameId", 1179, "IDC_QUIT_NAME"), ("kQuitPopupAgreeId", 1180, "IDC_QUIT_AGREE"),
        ("kQuitPopupRefuseId", 1183, "IDC_QUIT_REFUSE"), ("kQuitPopupReasonId", 1186, "IDC_QUIT_REASON")],
}


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def write(path, text):
    with open(os.path.join(ROOT, path), "w", encoding="utf-8") as f:
        f.write(text)


def add_include(text, line, after):
    """Adds the include line after the first line matching after (a regex)."""
    if line in text:
        return text
    m = re.search(after, text, re.M)
    if not m:
        sys.exit("no place for %r" % line)
    end = text.index("\n", m.end()) + 1
    return text[:end] + line + "\n" + text[end:]


def rewrite_rc(path, ids):
    text = read(path)
    after = r"^#include <windows\.h>" if "#include <windows.h>" in text else r"^//.*"
    text = add_include(text, '#include "resource_ids.h"', after)
    out = []
    for row in text.split("\n"):
        if not row.lstrip().startswith("//"):
            for number, symbol in ids:
                # a resource's own line: "142 DIALOGEX ...", "131 MENU", "152 ICON ..."
                row = re.sub(r"^%d(?=\s+(DIALOGEX|DIALOG|MENU|ICON)\b)" % number, symbol, row)
                # a control or menu item: the id after the keyword and its text
                row = re.sub(r'^(\s+[A-Z]+\s+(?:"[^"]*"\s*,\s*)?)%d(?=\s*(,|$))' % number,
                             lambda m: m.group(1) + symbol, row)
        out.append(row)
    write(path, "\n".join(out))


def rewrite_cpp(path, constants):
    text = read(path)
    for name, number, symbol in constants:
        text = re.sub(r"\b(%s\s*=\s*)%d\b" % (name, number), lambda m: m.group(1) + symbol, text)
    write(path, add_project_include(text, "resources/resource_ids.h"))


def add_project_include(text, header):
    """Adds #include "header" in order among the project's includes."""
    line = '#include "%s"' % header
    if line in text:
        return text
    rows = text.split("\n")
    quoted = [i for i, r in enumerate(rows) if re.match(r'#include "', r)]
    later = [i for i in quoted if rows[i].split('"')[1] > header]
    if later:
        at = later[0]
    elif quoted:
        at = quoted[-1] + 1
    else:
        at = max(i for i, r in enumerate(rows) if r.startswith("#include")) + 1
    rows.insert(at, line)
    return "\n".join(rows)


def main():
    for path, ids in RC.items():
        rewrite_rc(path, ids)
    for path, constants in CPP.items():
        if os.path.exists(os.path.join(ROOT, path)):
            rewrite_cpp(path, constants)
    # what is left: a number of a table above still written in its file
    left = []
    for path, ids in RC.items():
        for row in read(path).split("\n"):
            for number, symbol in ids:
                if re.match(r"^%d\s+(DIALOGEX|MENU|ICON)" % number, row) or \
                   re.match(r'^\s+[A-Z]+\s+("[^"]*"\s*,\s*)?%d\s*(,|$)' % number, row):
                    left.append("%s: %s" % (path, row.strip()))
    for path, constants in CPP.items():
        if os.path.exists(os.path.join(ROOT, path)):
            for name, number, symbol in constants:
                if re.search(r"\b%s\s*=\s*%d\b" % (name, number), read(path)):
                    left.append("%s: %s" % (path, name))
    if left:
        sys.exit("ids still written as numbers:\n" + "\n".join(left))


if __name__ == "__main__":
    main()
