// Small platform services and the test flag of one client instance.
#pragma once

#include <cstdint>
#include <string>

#include "base/ClientInstance.h"

namespace rs {

class mSystem {
 public:
  struct Statics {
    // Turns on the general log (Cout).
    bool isTest = false;
    // The kind of client reported to the server; stored under "clienttype" when below 8.
    int clientType = 4;
    // The platform's package name reported after the client description; empty: none.
    std::string android_pack;
    // The platform part of the client description.
    std::string platformName = "PC";
    // The kind of client the host runs as (the "clienttype" record; 6 quits the phone way).
    int typeClient = 4;
    bool isPC = true;
    // The client's version, language and provider as the server sees them.
    std::string VERSION = "2.4.0";
    int LANGUAGE = 0;
    int8_t PROVIDER = 0;
    // The folder of the packaged data files.
    std::string res = "res";
    // Set to ask the host to quit; the shell polls it.
    bool isQuitApp = false;
    bool isBackWindowsPhone = false;
    // The engine's time scale this instance asks for (0 while its window is hidden).
    float timeScale = 1.f;
  };
  static Statics& S() { return per<Statics>(); }

  // Milliseconds since 1970-01-01 UTC.
  static int64_t currentTimeMillis();
  // Nothing to collect in this runtime; kept so callers read as their counterparts.
  static void gcc() {}
  // The phone-platform exit: the same as asking the engine to quit.
  static void exitWP();
  // Opens a web page in the system browser; other schemes are refused.
  static void platformRequest(const std::string& url);
  static bool isOpenableUrl(const std::string& url);
};

}  // namespace rs
