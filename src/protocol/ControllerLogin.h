// Handlers of the login road: from the login answer to the player's own character. The
// routing tables of Controller and Controller2 point at these.
#pragma once

#include <cstdint>
#include <vector>

#include "base/ClientInstance.h"

namespace rs {

class Message;

class LoginRoad {
 public:
  struct Statics {
    bool versionsLoaded = false;  // the client versions were read from their records
    std::vector<int64_t> exps;    // power needed per level (the play screen takes it over)
  };
  static Statics& S() { return per<Statics>(); }

  // Reads the client versions once per instance.
  static void ensureVersions();
  // Sends clientOk once every part is current and none is still awaited.
  static void finishDataCheck();

  static void characterList(Message& msg);       // 0
  static void registrationResult(Message& msg);  // 1
  static void createOrder(Message& msg);         // 2
  static void dataVersions(Message& msg);        // -28/4
  static void gameData(Message& msg);            // -87
  static void mapTemplates(Message& msg);        // -28/6
  static void skillTemplates(Message& msg);      // -28/7
  static void itemTemplates(Message& msg);       // -28/8
  static void waitBeforeLogin(Message& msg);     // 122
  static void quickPlayAccount(Message& msg);    // -101
  static void loginAgain(Message& msg);          // -102
  static void identityForm(Message& msg);        // 42
  static void ownCharacter(Message& msg);        // -30/0
};

}  // namespace rs
