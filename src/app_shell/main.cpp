// Program entry of torvalo-vireth.

#include "app_shell/program.h"

int main(int argc, char *argv[]) {
    return vireth::RunProgram(argc, argv);
}
