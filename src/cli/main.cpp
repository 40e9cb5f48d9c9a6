// Entry of kestrel-cli, the command-line converter.
#include "app/GlobalUnit.h"

#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE* out) {
    std::fputs("Usage: kestrel-cli [--help | --version]\n"
               "Converts media with the profiles and settings of Kestrel.\n"
               "  --help     show this text\n"
               "  --version  show the program's version\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kestrel-cli%s\n", kestrel::TGlobalObject::GetVersionText().c_str());
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    printUsage(stderr);
    return 2;
}
