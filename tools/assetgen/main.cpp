#include <filesystem>
#include <cstring>
int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--out") == 0) std::filesystem::create_directories(argv[i + 1]);
  return 0;
}
