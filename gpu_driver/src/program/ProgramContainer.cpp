// EGL::ProgramContainer: shaders and programs in one name space, answering with GL errors.
#include <new>

#include <tg4/Program.h>

namespace EGL {

ProgramContainer::ProgramContainer() {}

ProgramContainer::~ProgramContainer() { ReleaseAll(); }

// Programs are what the base Create makes; shaders come only from CreateShader.
Object* ProgramContainer::NewObject() { return new (std::nothrow) Program; }

// Shaders and programs share this container's one name table, so a name maps to at most one object
// of either kind.
Shader* ProgramContainer::CreateShader(SHADER_TYPE type) {
  if (type != kVertexShader && type != kFragmentShader) return nullptr;
  auto* shader = new (std::nothrow) Shader(type);
  if (shader == nullptr) return nullptr;
  if (!Link(shader)) {
    delete shader;
    return nullptr;
  }
  return shader;
}

Program* ProgramContainer::CreateProgram() {
  auto* program = new (std::nothrow) Program;
  if (program == nullptr) return nullptr;
  if (!Link(program)) {
    delete program;
    return nullptr;
  }
  return program;
}

int ProgramContainer::Find(uint32_t name, uint32_t kind, ProgramObject** object) {
  *object = nullptr;
  // Name 0 or an unmapped name gives kGlInvalidValue and a name of the other kind gives
  // kGlInvalidOperation; *object is set only on success and gets no reference.
  auto* found = name != 0 ? static_cast<ProgramObject*>(GetObject(name, 0)) : nullptr;
  if (found == nullptr) return kGlInvalidValue;
  if (found->GetKind() != kind) return kGlInvalidOperation;
  *object = found;
  return 0;
}

int ProgramContainer::GetShader(uint32_t name, Shader** shader) {
  ProgramObject* found = nullptr;
  int error = Find(name, ProgramObject::kShader, &found);
  if (shader != nullptr) *shader = static_cast<Shader*>(found);
  return error;
}

int ProgramContainer::GetProgram(uint32_t name, Program** program) {
  ProgramObject* found = nullptr;
  int error = Find(name, ProgramObject::kProgram, &found);
  if (program != nullptr) *program = static_cast<Program*>(found);
  return error;
}

// Name 0 is ignored with no error, and a wrong kind returns its error and deletes nothing. A
// shader attached to one program has count 1; Delete takes it to 0 and frees the name, and the
// program's later Release deletes it.
int ProgramContainer::Remove(uint32_t name, uint32_t kind) {
  if (name == 0) return 0;
  ProgramObject* found = nullptr;
  int error = Find(name, kind, &found);
  if (found != nullptr) found->Delete();  // the name goes now; the object when its last holder lets go
  return error;
}

int ProgramContainer::DeleteShader(uint32_t name) { return Remove(name, ProgramObject::kShader); }

int ProgramContainer::DeleteProgram(uint32_t name) { return Remove(name, ProgramObject::kProgram); }

// Programs go first, so that they drop their shader references before the shaders go.
void ProgramContainer::ReleaseAll() {
  // The scan restarts at the head after each Release, since a release that deletes a program
  // unlinks it; a program with extra references is found and released again until it goes.
  for (;;) {
    Object* program = GetHead();
    while (program != nullptr && static_cast<ProgramObject*>(program)->GetKind() != ProgramObject::kProgram)
      program = program->GetNext();
    if (program == nullptr) break;
    program->Release();
  }
  ObjectContainer::ReleaseAll();
}

}  // namespace EGL
