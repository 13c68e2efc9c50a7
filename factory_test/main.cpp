// Tollgate, the factory test program: entry point.
#include "app/TollgateMain.h"

int main(int argc, char** argv) { return TollgateMain(argc, argv); }
