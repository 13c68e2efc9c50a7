// The program's body, callable from a test so that each scenario runs the whole program.
#pragma once

int TollgateMain(int argc, char** argv);
