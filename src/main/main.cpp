// quorvel: started by the board once per caller with the path of chain.txt.
#include "main/program.h"

int main(int argc, char** argv) { quorvel::door::run_program(argc, argv); }
