// Pieces shared by the costume's JSON and dataset readers.
#pragma once
#include <glibmm/ustring.h>

#include <Sparvo2D/Fixed.h>

// The scale of a level of that size; false (reported, naming the reader) when it has none.
bool CostumeLevelScale(int size, tFixed& scale, const char* reader);
// The path up to and including its last '/', or "".
Glib::ustring CostumeFolder(const Glib::ustring& path);
