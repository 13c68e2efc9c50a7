// Shaders and programs on the driver side: shader objects from a binary or from source, programs
// linked through the shader linker into device memory with their 13-word register block, and the
// container of both that answers with GL errors.
#pragma once

#include <cstdint>

#include <tg4/Command.h>
#include <tg4/Export.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>
#include <tg4/ShaderLinker.h>

namespace EGL {

// The GL values of the two stages (GL_FRAGMENT_SHADER, GL_VERTEX_SHADER); own names, so that the
// outside libraries' GL headers, which define those as macros, can come first.
enum SHADER_TYPE : uint32_t { kFragmentShader = 0x8B30, kVertexShader = 0x8B31 };

// GL results of the shader and program operations; 0 is no error.
constexpr int kGlInvalidValue = 0x501;
constexpr int kGlInvalidOperation = 0x502;
constexpr int kGlOutOfMemory = 0x505;

// Growable text, in steps of 1024 bytes.
class TG4_API LogString {
 public:
  // Empty, no buffer; the destructor frees it.
  LogString();
  ~LogString();
  LogString(const LogString&) = delete;
  LogString& operator=(const LogString&) = delete;
  // Appends text (null is ignored); Clear frees the buffer and leaves an empty log.
  void Append(const char* text);
  void Clear();
  // The text, still the log's (null while empty), its length and the buffer's size.
  const char* GetText() const { return m_pText; }
  uint32_t GetLength() const { return m_Length; }
  uint32_t GetCapacity() const { return m_Capacity; }

 private:
  char* m_pText;
  uint32_t m_Capacity;
  uint32_t m_Length;
};

// Shaders and programs share one name space; the kind tells them apart.
class TG4_API ProgramObject : public NamedObject {
 public:
  static constexpr uint32_t kProgram = 0;
  static constexpr uint32_t kShader = 1;
  // Not valid and with an empty info log until compiled or linked.
  explicit ProgramObject(uint32_t kind = kProgram);
  ~ProgramObject() override;
  uint32_t GetKind() const { return m_Kind; }
  int32_t IsValid() const { return m_Valid; }
  LogString& GetInfoLog() { return m_Log; }

 protected:
  uint32_t m_Kind;
  LogString m_Log;
  int32_t m_Valid;
};

class TG4_API Shader : public ProgramObject {
 public:
  // No source and no object yet; the destructor frees both.
  explicit Shader(SHADER_TYPE type);
  ~Shader() override;
  // Keeps one joined copy of the strings (a length below 1 means NUL-terminated): 0, or
  // kGlInvalidValue for no strings or an empty total. The compiled object is left alone.
  int SetSource(int count, const char* const* strings, const int* lengths);
  // Replaces the object with a copy of an assembled shader object: 1, or 0 (no object, not valid) for
  // null data, size 0 or no memory. The binary is checked only by the link.
  int SetBinary(const void* data, int size);
  // Builds the object from the source: 1 with an object, 0 without; this system's shader-language
  // front end gives none, so shaders come as binaries.
  int Compile();
  // Owned by the shader; null before SetBinary or Compile.
  ShaderObject* GetObject() const { return m_pObject; }
  SHADER_TYPE GetType() const { return m_Type; }
  const char* GetSource() const { return m_pSource; }
  uint32_t GetSourceLength() const { return m_SourceLength; }
  const char* GetMessage() const { return m_Message; }
  // Drops the source and the object.
  void FreeAll();

 private:
  void DeleteObject();
  SHADER_TYPE m_Type;
  ShaderObject* m_pObject;
  char* m_pSource;
  uint32_t m_SourceLength;
  char m_Message[128];
  uint32_t m_Reserved;
};

// One attribute binding per node; each node owns the next.
class TG4_API AttributeBindLink {
 public:
  // Keeps a copy of the name; the destructor frees it and the rest of the chain.
  AttributeBindLink(uint32_t index, const char* name);
  ~AttributeBindLink();
  AttributeBindLink(const AttributeBindLink&) = delete;
  AttributeBindLink& operator=(const AttributeBindLink&) = delete;
  // Appends a binding at the end of the chain.
  void Add(uint32_t index, const char* name);
  // The bindings in the chain, at least 1.
  int GetCount() const;
  // Fills `map` with GetCount() pairs in list order; a null map is allocated (malloc) here.
  _zq_tg4_attribute_mapping_* GetAttributeMap(_zq_tg4_attribute_mapping_* map) const;

 private:
  AttributeBindLink* m_pNext;
  uint32_t m_Index;
  char* m_pName;
};

class Program;

// A hook the outside library hangs on a program; each action holds the next one.
class TG4_API ProgramAction : public Object {
 public:
  // No next action; the destructor releases the chain behind it.
  ProgramAction();
  ~ProgramAction() override;
  // OnLink runs after each successful link, OnApply at each Apply before the program's own words.
  virtual void OnLink(Program* program) = 0;
  virtual void OnApply(Program* program, Command* command) = 0;
  // Appends the action at the end of the chain, taking one reference; null releases the rest.
  void AddLink(ProgramAction* action);
  ProgramAction* GetNextAction() const { return m_pNext; }

 private:
  ProgramAction* m_pNext;
};

class TG4_API Program : public ProgramObject {
 public:
  static constexpr int kRegisterWords = 13;
  static constexpr uint32_t kRegisterBase = 0x800;
  static constexpr int kMessageBytes = 1024;

  // No shaders and not linked. The last live program's destructor frees the shared stack.
  Program();
  ~Program() override;

  // Holds one reference to the shader in its stage's slot and asks for a new link: 0, or
  // kGlInvalidOperation when the slot is taken; 0 for null without attaching.
  int AttachShader(Shader* shader);
  // Releases the shader: 0, kGlInvalidValue for null, kGlInvalidOperation when not attached.
  int DetachShader(Shader* shader);
  // Records the binding for the next link (the index is checked there): 0, or kGlInvalidValue for null.
  int BindAttributeLocation(uint32_t index, const char* name);
  // Links both attached shaders into device memory: 1, or 0 (the linker's message in the info log)
  // with the program unusable until linked again.
  int Link();
  // Pushes the linked program's registers and uniforms to the stream after the actions' OnApply;
  // nothing for a program whose last link failed.
  void Apply(Command* command);
  // Holds one reference to the head of the action chain, releasing the old head; null clears it.
  void SetAction(ProgramAction* action);
  // Releases the shaders, the device memory and the linked program; the program is then not valid.
  void Free();

  // The info log without its NUL; GetLog copies at most bufSize - 1 characters plus a NUL and answers
  // the count, 0 for a null buffer, bufSize 0 or an empty log.
  int GetLogLength() const;
  int GetLog(int bufSize, char* buffer) const;

  // The linker's answers for the last linked program; see the linker entry points for the failure
  // values. Setters change the stored values, which reach the core at the next Apply.
  int GetActiveAttributeLocation(const char* name);
  int GetUniformLocation(const char* name);
  int GetActiveAttributeCount();
  int GetActiveAttributeMaxLength();
  int GetActiveUniformCount();
  int GetActiveUniformMaxLength();
  void* GetActiveUniformPointer(int location);
  int SetUniformi(int location, int value);
  int SetUniformiv(int location, int count, const int* values);
  int SetUniformf(int location, float value);
  int SetUniformfv(int location, int count, const float* values);
  int SetUniforms(int location, const void* data, int size);
  // Fills name, length, size (the count) and the GL type of an attribute; writes nothing for an
  // index out of range. Always answers 0.
  int GetActiveAttribute(int index, int bufSize, int* length, int* size, uint32_t* type, char* name);

  // Owned by the program; the caller takes no reference.
  Shader* GetVertexShader() const { return m_pVertex; }
  Shader* GetFragmentShader() const { return m_pFragment; }
  ProgramAction* GetAction() const { return m_pAction; }
  LinkedProgram* GetLinkedProgram() const { return m_pLinked; }
  Memory* GetCodeMemory() const { return m_pCode; }
  Memory* GetUniformMemory() const { return m_pUniforms; }
  uint32_t GetStageMask() const { return m_StageMask; }
  uint32_t GetRegister01C() const { return m_Register01C; }
  uint32_t GetAttributeMask() const { return m_AttributeMask; }
  int32_t GetLinkRequested() const { return m_LinkRequested; }
  int32_t GetLinkStatus() const { return m_LinkStatus; }
  int32_t GetState() const { return m_State; }
  // The words for registers 0x800-0x830; hooks may set the bits the driver keeps.
  uint32_t* GetRegisterBlock() { return m_Registers; }
  const char* GetMessage() const { return m_Message; }

  // Process-wide: the stack memory every program shares, and the number of live programs.
  static Memory* GetSharedStack();
  static int GetLiveCount();

 private:
  bool LinkMemory();
  void FillRegisters(const uint32_t values[12]);
  void ReleaseShader(Shader*& slot);

  Memory* m_pUniforms;
  uint32_t m_StageMask;
  uint32_t m_Register01C;
  uint32_t m_AttributeMask;
  AttributeBindLink* m_pBindings;
  Shader* m_pVertex;
  Shader* m_pFragment;
  Memory* m_pCode;
  ProgramAction* m_pAction;
  uint32_t m_Registers[kRegisterWords];
  int32_t m_LinkRequested;
  int32_t m_LinkStatus;
  int32_t m_State;
  LinkedProgram* m_pLinked;
  // The link's error buffer: the linker formats its messages here and they reach the info log.
  char m_Message[kMessageBytes];
  uint32_t m_Reserved;
};

class TG4_API ProgramContainer : public NamedObjectContainerT<ProgramObject> {
 public:
  // The destructor releases programs before shaders.
  ProgramContainer();
  ~ProgramContainer() override;
  // A program: Create (name) of this container makes programs.
  Object* NewObject() override;
  // A new object linked here under a free name; the container holds its reference.
  Shader* CreateShader(SHADER_TYPE type);
  Program* CreateProgram();
  // 0 and the object (not referenced for the caller); kGlInvalidValue for name 0 or an unbound name,
  // kGlInvalidOperation for the other kind, both with null.
  int GetShader(uint32_t name, Shader** shader);
  int GetProgram(uint32_t name, Program** program);
  // Frees the name and drops the container's reference (the object lives while others hold it): 0,
  // also for name 0; kGlInvalidValue for an unbound name, kGlInvalidOperation for the other kind.
  int DeleteShader(uint32_t name);
  int DeleteProgram(uint32_t name);
  // Releases every program first, so that they drop their shaders, then the shaders.
  void ReleaseAll();

 private:
  int Find(uint32_t name, uint32_t kind, ProgramObject** object);
  int Remove(uint32_t name, uint32_t kind);
};

// The GL type of a linker value type; 0 for a type GL has no name for.
TG4_API uint32_t __conv_program_value_type_to_gl(int type);

}  // namespace EGL

// The linker's log callback: appends to the info log of the program being linked.
extern "C" TG4_API void AppendProgramLog(const char* message);
