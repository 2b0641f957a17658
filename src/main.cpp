#include "host/App.h"
#include "platform/Crypto.h"

int main(int argc, char** argv) {
  rs::plat::initCrypto();  // before the HTTP library sets the crypto library up its own way
  return rs::App::run(argc, argv);
}
