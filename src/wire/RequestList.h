// Every request the client sends, once: the list that the request table (RequestTable.h)
// turns into the typed ids (req::Id), one struct per request with its fields as members,
// the table rows, the encoders and the decoders. Nothing else names a request.
//
// A row: R(Type, "operation", command, sub-command, rule, fields...)
//   Type       the request's struct and id (req::Login, req::Id::Login)
//   operation  the Service operation that sends it (for logs); rows may share one
//   sub        the sub-command byte of -28, -29 and -30, else N
//   rule       how the row is told apart from rows sharing its (command, sub): any(), or
//              length(n), firstByte(v), byteAt(offset, v), twoUtfThenOne() (see RequestTable.h)
//   fields     in wire order: F(name, Byte|Bool|Int16|Int32|Utf|Char), K(v) for a fixed
//              selector byte, RAW(name, size) for a fixed number of bytes; then TAIL(name, type)
//              for members that the request's own layout writes and reads after the fixed part
//
// To add a request: add its row here (in the group of its command, after the rows it must be
// told apart from, with the rule that tells them apart); if it has TAIL members, write its
// encodeTail/decodeTail pair in RequestTable.cpp (the build fails until they exist); give
// Service an operation that sends it; add a case with its hex bytes to the request tests. A
// server handler, if any, goes into WorldServer's dispatch table.
#pragma once

// clang-format off
#define RS_REQUESTS(R)                                                                                          \
  R(GotoPlayer, "gotoPlayer", 18, N, any(), F(id, Int32))                                                       \
  R(AndroidPack, "androidPack", 126, N, any(), F(android_pack, Utf))                                            \
  R(AndroidPack2, "androidPack2", 126, N, any(), F(android_pack, Utf))                                          \
  R(CharInfo, "charInfo", 42, N, any(),                                                                         \
    F(day, Utf) F(month, Utf) F(year, Utf) F(address, Utf) F(cmnd, Utf) F(dayCmnd, Utf) F(noiCapCmnd, Utf)     \
    F(sdt, Utf) F(name, Utf))                                                                                   \
  R(Combine, "combine", -81, N, any(), F(action, Byte) TAIL(indexUI, Ints))                                     \
  R(Giaodich, "giaodich", -86, N, any(), F(action, Byte) TAIL(playerID, int) TAIL(index, int) TAIL(num, int))   \
  R(SendClientInput, "sendClientInput", -125, N, any(), TAIL(texts, Texts))                                     \
  R(SpeacialSkill, "speacialSkill", 112, N, any(), F(index, Byte))                                              \
  R(MobCapcha, "mobCapcha", -85, N, any(), F(ch, Char))                                                         \
  R(Friend, "friend", -80, N, any(), F(action, Byte) F(playerId, Int32))                                        \
  R(GetArchivemnt, "getArchivemnt", -76, N, any(), F(index, Byte))                                              \
  R(GetPlayerMenu, "getPlayerMenu", -79, N, any(), F(playerID, Int32))                                          \
  R(ClanImage, "clanImage", -62, N, any(), F(id, Byte))                                                         \
  R(SkillNotFocus, "skill_not_focus", -45, N, length(1), F(status, Byte))                                       \
  R(NewSkillNotFocus, "new_skill_not_focus", -45, N, any(),                                                     \
    K(20) F(idTemplateSkill, Byte) F(myX, Int16) F(myY, Int16) F(dir, Byte) F(x, Int16) F(y, Int16))            \
  R(ClanDonate, "clanDonate", -54, N, any(), F(id, Int32))                                                      \
  R(ClanMessage, "clanMessage", -51, N, any(), F(type, Byte) F(clanID, Int32) F(text, Utf))                     \
  R(UseItem, "useItem", -43, N, any(), F(type, Byte) F(where, Byte) F(index, Byte) F(tmpl, Int16))              \
  R(JoinClan, "joinClan", -49, N, any(), F(id, Int32) F(action, Byte))                                          \
  R(ClanMember, "clanMember", -50, N, any(), F(id, Int32))                                                      \
  R(SearchClan, "searchClan", -47, N, any(), F(text, Utf))                                                      \
  R(ClanRemote, "clanRemote", -56, N, any(), F(id, Int32) F(role, Byte))                                        \
  R(LeaveClan, "leaveClan", -55, N, any())                                                                      \
  R(ClanInvite, "clanInvite", -57, N, any(), F(action, Byte) TAIL(playerID, int) TAIL(clanID, int) TAIL(code, int)) \
  R(GetClan, "getClan", -46, N, any(), F(action, Byte) F(id, Byte) F(text, Utf))                                \
  R(UpdateCaption, "updateCaption", -41, N, any(), F(gender, Byte))                                             \
  R(GetItem, "getItem", -40, N, any(), F(type, Byte) F(id, Byte))                                               \
  R(SetClientType, "setClientType", -29, 2, any(),                                                              \
    F(typeClient, Byte) F(zoomLevel, Byte) F(flag, Bool) F(w, Int32) F(h, Int32) F(isQwerty, Bool)              \
    F(isTouch, Bool) F(platform, Utf) TAIL(info, std::optional<Bytes>))                                         \
  R(SetClientType2, "setClientType2", -29, 2, any(),                                                            \
    F(typeClient, Byte) F(zoomLevel, Byte) F(flag, Bool) F(w, Int32) F(h, Int32) F(isQwerty, Bool)              \
    F(isTouch, Bool) F(platform, Utf) TAIL(info, std::optional<Bytes>))                                         \
  R(SendCheckController, "sendCheckController", -120, N, any())                                                 \
  R(SendCheckMap, "sendCheckMap", -121, N, any())                                                               \
  R(Login, "login", -29, 0, any(), F(username, Utf) F(pass, Utf) F(version, Utf) F(type, Byte))                 \
  R(RequestRegister, "requestRegister", -29, 1, any(),                                                          \
    F(username, Utf) F(pass, Utf) TAIL(usernameAo, std::string) TAIL(passAo, std::string))                     \
  R(RequestAccountRegistration, "requestAccountRegistration", 42, N, twoUtfThenOne(),                           \
    F(username, Utf) F(password, Utf) F(acceptedTerms, Bool))                                                   \
  R(RequestChangeMap, "requestChangeMap", -23, N, any())                                                        \
  R(MagicTree, "magicTree", -34, N, any(), F(type, Byte))                                                       \
  R(GetMagicTree, "getMagicTree", -34, N, any(), F(action, Byte))                                               \
  R(RequestChangeZone, "requestChangeZone", 21, N, any(), F(zoneId, Byte))                                      \
  R(CheckMMove, "checkMMove", -78, N, any(), F(second, Int32))                                                  \
  R(CharMove, "charMove", -7, N, any(), F(state, Byte) F(x, Int16) TAIL(y, std::optional<int>))                 \
  R(CreateChar, "createChar", -28, 2, any(), F(name, Utf) F(gender, Byte) F(hair, Byte))                        \
  R(RequestModTemplate, "requestModTemplate", 11, N, any(), F(modTemplateId, Byte))                             \
  R(SaleItem, "saleItem", 7, N, any(), F(action, Byte) F(type, Byte) F(id, Int16))                              \
  R(BuyItem, "buyItem", 6, N, any(), F(type, Byte) F(id, Int16) TAIL(quantity, std::optional<int>))             \
  R(SelectSkill, "selectSkill", 34, N, any(), F(skillTemplateId, Int16))                                        \
  R(GetEffData, "getEffData", -66, N, any(), F(id, Int16))                                                      \
  R(OpenUIZone, "openUIZone", 29, N, any())                                                                     \
  R(ConfirmMenu, "confirmMenu", 32, N, any(), F(npcID, Int16) F(select, Byte))                                  \
  R(OpenMenu, "openMenu", 33, N, any(), F(npcId, Int16))                                                        \
  R(Menu, "menu", 22, N, any(), F(npcId, Byte) F(menuId, Byte) F(optionId, Byte))                               \
  R(MenuId, "menuId", 27, N, any(), F(menuId, Int16))                                                           \
  R(TextBoxId, "textBoxId", 88, N, any(), F(menuId, Int16) F(str, Utf))                                         \
  R(CrystalCollectLock, "crystalCollectLock", 13, N, any(), TAIL(indexUI, Ints))                                \
  R(AcceptInviteTrade, "acceptInviteTrade", 37, N, any(), F(playerMapId, Int32))                                \
  R(CancelInviteTrade, "cancelInviteTrade", 50, N, any())                                                       \
  R(SendPlayerAttackMobs, "sendPlayerAttack", 54, N, any(), TAIL(mobId, Ints) TAIL(summoned, Ints) TAIL(cdir, int)) \
  R(SendPlayerAttackChars, "sendPlayerAttack", -60, N, any(), TAIL(charID, Ints) TAIL(cdir, int))               \
  R(SendPlayerAttackBoth1, "sendPlayerAttack", -4, N, any(), TAIL(mobId, Ints) TAIL(charID, Ints) TAIL(cdir, int)) \
  R(SendPlayerAttackBoth2, "sendPlayerAttack", 67, N, any(), TAIL(mobId, Ints) TAIL(charID, Ints) TAIL(cdir, int)) \
  R(PickItem, "pickItem", -20, N, any(), F(itemMapId, Int16))                                                   \
  R(ReturnTownFromDead, "returnTownFromDead", -15, N, any())                                                    \
  R(WakeUpFromDead, "wakeUpFromDead", -16, N, any())                                                            \
  R(Chat, "chat", 44, N, any(), F(text, Utf))                                                                   \
  R(UpdateData, "updateData", -87, N, any())                                                                    \
  R(UpdateMap, "updateMap", -28, 6, any())                                                                      \
  R(UpdateSkill, "updateSkill", -28, 7, any())                                                                  \
  R(UpdateItem, "updateItem", -28, 8, any())                                                                    \
  R(ClientOk, "clientOk", -28, 13, any())                                                                       \
  R(AddFriend, "addFriend", 53, N, any(), F(name, Utf))                                                         \
  R(AddPartyAccept, "addPartyAccept", 76, N, any(), F(charId, Int32))                                           \
  R(AddPartyCancel, "addPartyCancel", 77, N, any(), F(charId, Int32))                                           \
  R(PlayerVsPlayer, "player_vs_player", -59, N, any(), F(action, Byte) F(type, Byte) F(playerId, Int32))        \
  R(RequestMaptemplate, "requestMaptemplate", -28, 10, any(), F(maptemplateId, Byte))                           \
  R(AcceptPleaseParty, "acceptPleaseParty", 17, N, any(), F(str, Utf))                                          \
  R(ChatPlayer, "chatPlayer", -72, N, any(), F(id, Int32) F(text, Utf))                                         \
  R(ChatGlobal, "chatGlobal", -71, N, any(), F(text, Utf))                                                      \
  R(SendCardInfo, "sendCardInfo", -28, 16, any(), F(NAP, Utf) F(PIN, Utf))                                      \
  R(ChangeName, "changeName", -28, 18, any(), F(id, Int32) F(name, Utf))                                        \
  R(RequestIcon, "requestIcon", -67, N, any(), F(id, Int32))                                                    \
  R(ActiveAccProtect, "activeAccProtect", -28, 37, any(), F(pass, Int32))                                       \
  R(ClearAccProtect, "clearAccProtect", -28, 41, any(), F(pass, Int32))                                         \
  R(OpenLockAccProtect, "openLockAccProtect", -28, 39, any(), F(pass2, Int32))                                  \
  R(GetBgTemplate, "getBgTemplate", -32, N, any(), F(id, Int16))                                                \
  R(GetMapOffline, "getMapOffline", -33, N, any())                                                              \
  R(FinishUpdate, "finishUpdate", -38, N, length(0))                                                            \
  R(FinishUpdatePlayer, "finishUpdate(playerID)", -38, N, any(), F(playerID, Int32))                            \
  R(FinishLoadMap, "finishLoadMap", -39, N, any())                                                              \
  R(RequestBagImage, "requestBagImage", -63, N, any(), F(ID, Byte))                                             \
  R(Login2, "login2", -101, N, any(), F(user, Utf) K(1))                                                        \
  R(UpPotential, "upPotential", -30, 16, any(), F(typePotential, Byte) F(num, Int16))                           \
  R(UpPotentialPet, "upPotential", -30, 18, any(), F(typePotential, Byte) F(num, Int16))                        \
  R(ReportResourceProgress, "reportResourceProgress", -74, N, byteAt(40, 4),                                    \
    RAW(token, 40) K(4) F(savedFiles, Int32))                                                                   \
  R(GetResource, "getResource", -74, N, any(),                                                                  \
    RAW(token, 40) F(action, Byte) TAIL(vResourceIndex, std::optional<Ints>))                                   \
  R(RequestMapSelect, "requestMapSelect", -91, N, any(), F(selected, Byte))                                     \
  R(LoadMocTamBao, "loadMocTamBao", 106, N, any())                                                              \
  R(NhanQuaTamBao, "NhanQuaTamBao", 107, N, firstByte(0), K(0) F(id, Int32))                                    \
  R(QuayTamBaoMoi, "QuayTamBaoMoi", 107, N, firstByte(1), K(1) F(soLan, Int32))                                 \
  R(LoadTopTamBao, "LoadTopTamBao", 107, N, firstByte(2), K(2))                                                 \
  R(ResetTopTamBao, "ResetTopTamBao", 107, N, firstByte(3), K(3))                                               \
  R(LoadPhucLoi, "loadPhucLoi", 103, N, any())                                                                  \
  R(ActivePhucLoi, "ActivePhucLoi", 105, N, any(), F(id, Int32))                                                \
  R(LoadBossAlive, "LoadBossAlive", 108, N, any())                                                              \
  R(PetInfo, "petInfo", -107, N, any())                                                                         \
  R(PetInfo2, "PetInfo2", 3, N, firstByte(0), K(0))                                                             \
  R(Pet2Status, "pet2Status", 3, N, firstByte(1), K(1) F(status, Byte))                                         \
  R(PetStatus, "petStatus", -108, N, any(), F(status, Byte))                                                    \
  R(SendTop, "sendTop", -96, N, any(), F(topName, Utf) F(selected, Byte))                                       \
  R(Enemy, "enemy", -99, N, any(), F(b, Byte) F(charID, Int32))                                                 \
  R(Kigui, "kigui", -100, N, any(),                                                                             \
    F(action, Byte) TAIL(itemId, int) TAIL(moneyType, int) TAIL(money, int) TAIL(quaintly, int))                \
  R(GetFlag, "getFlag", -103, N, any(), F(action, Byte) F(flagType, Byte))                                      \
  R(SetLockInventory, "setLockInventory", -104, N, any(), F(pass, Int32))                                       \
  R(TransportNow, "transportNow", -105, N, any())                                                               \
  R(Funsion, "funsion", 125, N, any(), F(type, Byte))                                                           \
  R(ImageSource, "imageSource", -111, N, any(), TAIL(vID, Texts))                                               \
  R(SendServerData, "sendServerData", -110, N, any(), F(action, Byte) TAIL(id, int) TAIL(data, Bytes))          \
  R(ChangeOnKeyScr, "changeOnKeyScr", -113, N, any(), TAIL(slots, Ints))                                        \
  R(RequestPean, "requestPean", -114, N, any())                                                                 \
  R(SendThachDau, "sendThachDau", -118, N, any(), F(id, Int32))                                                 \
  R(MessagePlayerMenu, "messagePlayerMenu", -30, 63, any(), F(charId, Int32))                                   \
  R(PlayerMenuAction, "playerMenuAction", -30, 64, any(), F(charId, Int32) F(select, Int16))                    \
  R(GetImgByName, "getImgByName", 66, N, any(), F(nameImg, Utf))                                                \
  R(SendCrackBall, "SendCrackBall", -127, N, any(), F(type, Byte) TAIL(soluong, std::optional<int>))            \
  R(SendAuraVisibility, "SendAuraVisibility", 127, N, firstByte(5),                                             \
    K(5) F(hidePowerAura, Byte) F(hideCollectionAura, Byte))                                                    \
  R(SendRada, "SendRada", 127, N, any(), F(i, Byte) F(id, Int16))                                               \
  R(SendDelAcc, "sendDelAcc", 69, N, any())
// clang-format on
