// The fixed texts of the user interface (Vietnamese), one table per client instance.
//
// Every entry is declared once in RS_MRESOURCES_FIELDS, in its canonical order; the struct,
// the loader and the tests all expand the same list, so no entry can be forgotten in one of them.
//   S  - a text (UTF-8)
//   A  - a list of texts (menu rows, captions split into lines)
//   AA - a list of lists (tab captions and hair-style names, each split into lines)
//   B  - the selected language number
// `register` and `friend` are C++ keywords; those two entries are `register_` and `friend_`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


// clang-format off
#define RS_MRESOURCES_FIELDS(S, A, AA, B) \
  S(confirmChangeServer) \
  S(chooseDefaultsv) \
  S(winLose) \
  S(learnSkill) \
  S(updSkill) \
  S(proficiency) \
  S(delacc) \
  S(notiINAPP) \
  S(notiRuby) \
  S(equip) \
  S(unlock) \
  S(radaCard) \
  S(not_enough_money_1) \
  S(napngoc) \
  S(functionMaintain1) \
  S(tang) \
  S(kquaVongQuay) \
  S(useGem) \
  S(autoFunction) \
  S(choitiep) \
  S(attack) \
  S(defend) \
  S(follow) \
  S(status) \
  S(gohome) \
  S(pet) \
  S(maychutathoacmatsong) \
  S(cauhinhthap) \
  S(cauhinhcao) \
  S(combineSpell) \
  S(combineFail) \
  S(combineSuccess) \
  S(turnOnAnalog) \
  S(turnOffAnalog) \
  S(analog) \
  S(inventory_Pass) \
  S(input_Inventory_Pass) \
  S(input_Inventory_Pass_wrong) \
  S(REGISTOPROTECT) \
  S(turnOnSound) \
  S(turnOffSound) \
  S(REGISTERING) \
  S(SENDINGMSG) \
  S(SENTMSG) \
  S(NOSENDMSG) \
  S(sendMsgSuccess) \
  S(cannotSendMsg) \
  S(sendGuessMsgSuccess) \
  S(sendMsgFail) \
  S(ALERT_PRIVATE_PASS_1) \
  S(ALERT_PRIVATE_PASS_2) \
  S(INPUT_PRIVATE_PASS) \
  S(change_account) \
  S(alreadyHadAccount1) \
  S(alreadyHadAccount2) \
  S(userBlank) \
  S(passwordBlank) \
  S(accTooShort) \
  S(phoneInvalid) \
  S(emailInvalid) \
  S(registerNewAcc) \
  S(selectServer) \
  S(selectServer2) \
  S(forgetPass) \
  S(password) \
  A(LOGINLABELS) \
  S(msg) \
  A(msgg) \
  S(no_msg) \
  S(cancelAccountProtection) \
  S(plsCheckAcc) \
  S(phone) \
  S(email) \
  S(acc) \
  S(pwd) \
  S(goToWebForPassword) \
  S(star_orb) \
  S(character) \
  S(account) \
  S(account_server) \
  S(char_name_blank) \
  S(char_name_short) \
  S(char_name_long) \
  S(changeNameChar) \
  S(char_name) \
  S(login) \
  S(login2) \
  S(register_) \
  S(WAIT) \
  S(PLEASEWAIT) \
  S(CONNECTING) \
  S(LOGGING) \
  S(LOADING) \
  S(downloading_data) \
  S(resource_download_error) \
  S(select_server) \
  S(pls_restart_game_error) \
  S(pls_restart_game_error2) \
  S(lost_connection) \
  S(check_3G) \
  S(UPDATE) \
  S(change_zone) \
  S(select_zone) \
  S(website) \
  S(server) \
  S(planet) \
  A(MENUME) \
  A(MENUGENDER) \
  A(CHAR_ORDER) \
  AA(mainTab1) \
  AA(mainTab2) \
  AA(petMainTab) \
  AA(petMainTab2) \
  A(key_skill_qwerty) \
  A(key_skill) \
  S(SKILL_FAIL) \
  S(HP_EMPTY) \
  S(ZONE_HERE) \
  A(DES_TASK) \
  A(DIES) \
  A(SYNTHESIS) \
  A(tips) \
  A(TASK_INPUT_CLASS) \
  S(SERI_NUM) \
  S(CARD_CODE) \
  S(pay_card) \
  S(pay_card2) \
  S(serial_blank) \
  S(card_code_blank) \
  S(billion) \
  S(million) \
  S(MENU) \
  S(CLOSE) \
  S(ON) \
  S(OFF) \
  S(ENABLE) \
  S(DELETE) \
  S(VIEW) \
  S(CONTINUE) \
  S(NEXTSTEP) \
  S(USE) \
  S(SORT) \
  S(YES) \
  S(NO) \
  S(EXIT) \
  S(CHAT) \
  S(REVENGE) \
  S(OK) \
  S(retry) \
  S(uncheck) \
  S(remember) \
  S(ACCEPT) \
  S(CANCEL) \
  S(SELECT) \
  S(enter) \
  S(open_link) \
  S(DOYOUWANTEXIT) \
  S(NEWCHAR) \
  S(BACK) \
  S(LOCKED) \
  S(KILL) \
  S(KILLBOSS) \
  S(NOLOCK) \
  S(XU) \
  S(LUONG) \
  S(THOIVANG) \
  S(RUBY) \
  S(PK_NOW) \
  S(CUU_SAT) \
  S(NOT_ENOUGH_MP) \
  S(you_receive) \
  S(MONTH) \
  S(WEEK) \
  S(DAY) \
  S(HOUR) \
  S(SECOND) \
  S(MINUTE) \
  S(LEARN_SKILL) \
  S(rank) \
  S(active_point) \
  S(friend_) \
  S(enemy) \
  S(no_friend) \
  S(chat_world) \
  S(change_flag) \
  S(gameInfo) \
  S(quayso) \
  S(option) \
  S(high) \
  S(medium) \
  S(low) \
  S(increase_vga) \
  S(decrease_vga) \
  S(serverchat_off) \
  S(serverchat_on) \
  S(x2Screen) \
  S(x1Screen) \
  S(changeSizeScreen) \
  S(aura_off) \
  S(aura_on) \
  S(aura_off_2) \
  S(aura_on_2) \
  S(hat_off) \
  S(hat_on) \
  S(chest) \
  A(chestt) \
  A(inventory) \
  A(combine) \
  A(mapp) \
  S(item_give) \
  S(item_receive) \
  A(zonee) \
  S(zone) \
  S(map) \
  A(item_receive2) \
  S(item) \
  A(give_upper) \
  A(receive_upper) \
  S(receive_all) \
  S(no_map) \
  S(go_to_quest) \
  S(from_earth) \
  S(from_velun) \
  S(from_korat) \
  S(expire) \
  S(pow_request) \
  S(your_pow) \
  S(used) \
  S(place) \
  S(FOREVER) \
  S(NOUPGRADE) \
  S(NOTUPGRADE) \
  S(UPGRADE) \
  S(UPGRADING) \
  S(make_shortcut) \
  S(into_place) \
  S(move_to_chest) \
  S(move_to_chest2) \
  S(press_chat_querty) \
  S(press_chat) \
  S(saying) \
  S(miss) \
  S(donate) \
  S(receive) \
  S(press_twice) \
  S(can_harvest) \
  S(do_accept_qwerty) \
  S(do_accept) \
  S(plsRestartGame) \
  S(is_online) \
  S(is_offline) \
  S(make_friend) \
  S(chat_player) \
  S(chat_with) \
  S(clan_capsuledonate) \
  S(clan_capsuleself) \
  S(clan_point) \
  S(give_pea) \
  S(receive_pea) \
  S(request_pea) \
  S(time) \
  S(received) \
  S(power) \
  S(join_date) \
  S(clan_leader) \
  S(clan_coleader) \
  S(power_point) \
  S(member) \
  A(memberr) \
  S(chatClan) \
  S(leaveClan) \
  S(createClan) \
  S(findClan) \
  A(khau_hieuu) \
  A(bieu_tuongg) \
  S(request_pea2) \
  S(level) \
  S(clan_birthday) \
  S(clan_list) \
  S(create) \
  S(find) \
  S(leave) \
  S(not_join_clan) \
  S(clanEmpty) \
  S(input_clan_name) \
  S(clan_name) \
  S(chat_clan) \
  S(input_clan_name_to_create) \
  S(input_clan_slogan) \
  S(do_u_want_join_clan) \
  S(select_clan_icon) \
  S(request_join_clan) \
  S(view_clan_member) \
  S(create_clan_co_leader) \
  S(create_clan_leader) \
  S(disable_clan_mastership) \
  S(kick_clan_mem) \
  S(clan_name_blank) \
  S(clan_slogan_blank) \
  S(cannot_find_clan) \
  S(ago) \
  S(findingClan) \
  S(trade) \
  S(not_lock_trade) \
  A(not_lock_trade_upper) \
  S(locked_trade) \
  A(locked_trade_upper) \
  S(lock_trade) \
  S(wait_opp_lock_trade) \
  S(press_done) \
  S(THROW) \
  S(SPLIT) \
  S(done) \
  S(opponent) \
  S(you) \
  S(mlock) \
  S(money_trade) \
  S(GETOUT) \
  S(MOVEOUT) \
  S(MOVEFORPET) \
  S(GETOUTMONEY) \
  S(GETINMONEY) \
  S(SENDMONEY) \
  S(GETIN) \
  S(SALE) \
  S(SALES) \
  S(SALEALL) \
  S(BUY) \
  S(BUYS) \
  S(input_money_to_trade) \
  S(input_money) \
  S(input_money_wrong) \
  S(not_enough_money) \
  S(input_quantity_to_trade) \
  S(input_quantity) \
  S(input_quantity_wrong) \
  S(already_has_item) \
  S(unlock_item_to_trade) \
  S(root) \
  S(need) \
  A(need_upper) \
  S(free) \
  S(free1) \
  S(free2) \
  S(select_item) \
  S(random) \
  S(say_hello) \
  S(say_wat_do_u_want_to_buy) \
  S(say_wat_do_u_want_to_buy2) \
  S(do_u_sure_to_trade) \
  S(learn_with) \
  S(buy_with) \
  S(can_not_do_when_die) \
  S(use_for_combine) \
  S(use_for_trade) \
  S(not_enough_luong_world_channel) \
  S(world_channel_5_luong) \
  S(want_to_trade) \
  S(hasJustUpgrade1) \
  S(hasJustUpgrade2) \
  S(potential_to_learn) \
  S(potential_point) \
  S(achievement_point) \
  S(increase) \
  A(increase_upper) \
  S(not_enough_potential_point1) \
  S(not_enough_potential_point2) \
  S(use_potential_point_for1) \
  S(use_potential_point_for2) \
  S(for_HP) \
  S(for_KI) \
  S(for_hit_point) \
  S(for_armor) \
  S(for_crit) \
  S(can_buy_from_Uron1) \
  S(can_buy_from_Uron2) \
  S(can_buy_from_Uron3) \
  S(HP) \
  S(KI) \
  S(hit_point) \
  S(armor) \
  S(vitality) \
  S(critical) \
  S(critdame) \
  S(cap_do) \
  S(KI_consume) \
  S(cooldown) \
  S(milisecond) \
  S(max_level_reach) \
  S(next_level_require) \
  S(potential) \
  S(potential2) \
  S(not_learn) \
  S(learn_require) \
  S(learn) \
  S(to_gain_20hp) \
  S(to_gain_20mp) \
  S(to_gain_1pow) \
  AA(hairStyleName) \
  S(hp_ki_full) \
  S(quest_place) \
  S(no_mission) \
  S(reward_mission) \
  S(achievement_mission) \
  S(trangbi) \
  S(wat_do_u_want) \
  S(off) \
  S(on) \
  S(select_map) \
  S(offPlease) \
  S(onPlease) \
  B(language) \
  S(choigame) \
  S(no_enemy) \
  S(kigui) \
  S(kiguiXu) \
  S(kiguiLuong) \
  S(kiguiXuchat) \
  S(kiguiLuongchat) \
  S(huykigui) \
  S(nhantien) \
  S(dangban) \
  S(daban) \
  S(num) \
  S(upTop) \
  S(page) \
  S(getDown) \
  S(getUp) \
  S(notYetSell) \
  S(charger) \
  S(finishBomong) \
  S(note) \
  S(regNote) \
  S(remain) \
  S(faster) \
  S(fasterQuestion) \
  S(chuacotaikhoan) \
  S(taidulieudechoi) \
  S(huy) \
  S(taidulieu) \
  S(xoadulieu) \
  S(deletaDataNote) \
  S(playNew) \
  S(playAcc) \
  S(vuilongnhapduthongtin) \
  S(not_register_yet) \
  S(nhanngoc) \
  S(fusion) \
  S(sure_fusion) \
  S(fusionForever) \
  S(xinchucmung) \
  S(den) \
  S(nhatvatpham)
// clang-format on

namespace rs {

class mResources {
 public:
  using Strings = std::vector<std::string>;
  using StringTable = std::vector<std::vector<std::string>>;

  struct Statics {
#define RS_MRES_S(name) std::string name;
#define RS_MRES_A(name) Strings name;
#define RS_MRES_AA(name) StringTable name;
#define RS_MRES_B(name) int8_t name = 0;
    RS_MRESOURCES_FIELDS(RS_MRES_S, RS_MRES_A, RS_MRES_AA, RS_MRES_B)
#undef RS_MRES_S
#undef RS_MRES_A
#undef RS_MRES_AA
#undef RS_MRES_B

    // Inputs of goToWebForPassword: whom to ask for a lost password, and the server list's web
    // link (kept here until the server list screen owns it).
    std::string passwordContact = "Vui lòng liên hệ ban quản trị";
    std::string linkweb;
    // The feature hub's caption (the hub may rename itself).
    std::string hubCaption = "Chức năng";
  };
  static Statics& S();

  // Select a language and load its texts (there is one language; every number loads it), then
  // tell the canvas to rebuild what depends on texts (CanvasState::S().isLoadRes).
  static void loadLanguague(int8_t newLanguage);

  static constexpr int kFieldCount = 453;
};

// Loader of the Vietnamese texts.
class T1 {
 public:
  // Texts that depend on others: MENUGENDER and hairStyleName on mSystem::S().clientType,
  // quayso on hubCaption, goToWebForPassword on passwordContact and linkweb.
  static void load();
};

}  // namespace rs
