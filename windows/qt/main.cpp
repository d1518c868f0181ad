// SPDX-License-Identifier: GPL-3.0-or-later
#include "program.h"

// Hands the command line to runProgram, whose result becomes the exit status.
int main(int argc, char** argv)
{
    return tamrel::runProgram(argc, argv);
}
