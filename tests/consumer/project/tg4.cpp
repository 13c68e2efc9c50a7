// Uses the installed graphics core driver: assembles a small shader and frees it.
#include <cstdio>
#include <cstdlib>

#include <tg4/ShaderAssembler.h>

int main() {
  const char* text = "tg4_asm V1.0\n.shadertype vertex\nmain: .func kernel\nloop: nop\nend\n";
  ShaderObject* object = _zq_tg4_asm_do_(text, malloc, free, nullptr);
  if (object == nullptr || object->size == 0) return 1;
  zq_tg4_delete_shader(object, free);
  printf("consumer: tg4\n");
  return 0;
}
