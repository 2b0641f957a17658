#include "host/App.h"

int main(int argc, char** argv) { return rs::App::run(argc, argv); }
