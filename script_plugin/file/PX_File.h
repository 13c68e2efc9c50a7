// PX.File: a script's file, opened for writing or appending through an atomic writer and
// for any other mode directly, and the class functions on paths (tests, removal, listing,
// free space, atomic copy).
#pragma once
#include <glibmm/ustring.h>
#include <cstdio>

#include "PluginInterface.h"

class CAtomicFile;

class PX_File {
 public:
  PX_File(char* path, const char* mode);
  ~PX_File();
  PX_File(const PX_File&) = delete;
  PX_File& operator=(const PX_File&) = delete;

  // Hooks: the native object made from (path, mode) and deleted with the script object.
  static void Constructor(FnInfo* fn);
  static void Destructor(FnInfo* fn);

  // Instance methods.
  static void close(FnInfo* fn);
  static void write(FnInfo* fn);      // write(text)
  static void writeline(FnInfo* fn);  // writeline(text): the text and "\n"
  static void read(FnInfo* fn);       // read([count]): count bytes, or the rest of the file
  static void readline(FnInfo* fn);   // one line of at most 1023 characters; null at the end

  // Class functions (PX_FileFunctions.cpp).
  static void isfile(FnInfo* fn);
  static void isdir(FnInfo* fn);
  static void exists(FnInfo* fn);
  static void rm(FnInfo* fn);
  static void listdir(FnInfo* fn);
  static void getbulkfreebytes(FnInfo* fn);
  static void copyatomic(FnInfo* fn);  // copyatomic(source, destination)

 private:
  static void Put(FnInfo* fn, const char* error, bool newline);

  Glib::ustring mPath;
  FILE* mFile = nullptr;           // opened directly
  CAtomicFile* mAtomic = nullptr;  // "w" or "a"
};
