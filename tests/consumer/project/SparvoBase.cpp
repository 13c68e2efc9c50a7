// Uses the installed application framework: a word list and its whole-word and substring
// matches.
#include <cstdio>

#include <SparvoBase/WordFilter.h>

int main() {
  Glib::ustring path = "/no/such/list.json";
  CWordFilter filter(path);  // a missing list adds nothing
  filter.add("boo");
  if (!filter.matchString("boo") || filter.matchString("book") || !filter.matchSubstring("a book")) return 1;
  printf("consumer: SparvoBase\n");
  return 0;
}
