// EGL::Program::Link: the linker's program copied into device memory and its register block.
#include <cstdlib>

#include "program/ProgramState.h"

namespace EGL {

namespace {
// Registers of the block, as word indexes from 0x800.
enum { kR800, kR804, kR808, kR80C, kR810, kR814, kR818, kR81C, kR820, kR824, kR828, kR82C, kR830 };

uint32_t Pair(uint32_t high, uint32_t low) { return high << 16 | (low & 0xFFFF); }

uint32_t PhysicalOf(const Memory* memory) { return memory != nullptr ? memory->GetPhysical() : 0; }

// Grows the shared stack to `bytes`; false when no memory of that size can be had. The new
// block is taken before the old one goes, so a failure leaves the programs linked before with
// the stack they had.
bool ReserveSharedStack(uint32_t bytes) {
  g_ProgramMutex.Lock();
  bool ok = true;
  Memory* stack = g_ProgramState.sharedStack;
  if (stack == nullptr || stack->GetSize() < bytes) {
    Memory* grown = __drv_memory_alloc(bytes, 64);
    if (grown != nullptr) {
      g_ProgramState.sharedStack = grown;
      if (stack != nullptr) stack->Release();
    }
    ok = grown != nullptr;
  }
  g_ProgramMutex.UnLock();
  return ok;
}
}  // namespace

void Program::FillRegisters(const uint32_t v[12]) {
  uint32_t* r = m_Registers;
  r[kR800] = Pair(v[0], v[1]);
  r[kR804] = Pair(v[2], v[3]);
  r[kR808] = Pair(v[4], v[5]);
  r[kR80C] = (v[6] & 0xFF) << 24 | (v[7] & 0xFF) << 16 | (r[kR80C] & 0xFFF0) | (v[8] & 0xF);
  r[kR810] = r[kR824] = PhysicalOf(m_pUniforms);
  r[kR814] = r[kR828] = PhysicalOf(Program::GetSharedStack());
  r[kR818] = r[kR82C] = 0;
  r[kR81C] = m_pCode->GetPhysical() + m_pLinked->vertexEntry;
  r[kR820] = (r[kR820] & 0xFF00FFF0) | (v[9] & 0xFF) << 16 | (v[10] & 0xF);
  r[kR830] = m_pCode->GetPhysical() + m_pLinked->fragmentEntry;
  // The low (value 7 + 1) bits; more than 31 sets them all.
  m_StageMask = v[6] >= 31 ? 0xFFFFFFFFu : (1u << (v[6] + 1)) - 1;
  m_Register01C = v[11];
}

// Code, stack and constant memory for the linked program; false on any failure.
bool Program::LinkMemory() {
  const LinkedProgram* p = m_pLinked;
  if (m_pCode != nullptr) m_pCode->Release();
  m_pCode = __drv_memory_alloc(p->codeSize, 4);
  if (m_pCode == nullptr || p->code == nullptr || !m_pCode->Write(0, p->code, p->codeSize)) return false;
  if (p->stackSize != 0 && !ReserveSharedStack(p->stackSize)) return false;
  if (m_pUniforms != nullptr) m_pUniforms->Release();
  m_pUniforms = nullptr;
  if (p->constantSize != 0) {
    m_pUniforms = __drv_memory_alloc(p->constantSize, 4);
    if (m_pUniforms == nullptr) return false;
  }
  return true;
}

int Program::Link() {
  zq_tg4_delete_program(m_pLinked, free);
  m_pLinked = nullptr;
  m_AttributeMask = 0;
  m_Valid = 0;
  m_Log.Clear();
  g_ProgramMutex.Lock();
  g_ProgramState.currentLog = &m_Log;
  g_ProgramMutex.UnLock();

  if (m_pVertex == nullptr || m_pFragment == nullptr || !m_pVertex->IsValid() || !m_pFragment->IsValid() ||
      m_pVertex->GetObject() == nullptr || m_pFragment->GetObject() == nullptr)
    return 0;

  int bindingCount = 0;
  _zq_tg4_attribute_mapping_* map = nullptr;
  if (m_pBindings != nullptr) {
    map = m_pBindings->GetAttributeMap(nullptr);
    if (map == nullptr) return 0;
    bindingCount = m_pBindings->GetCount();
  }
  // With an error buffer the linker formats its messages (so they reach the info log through
  // AppendProgramLog) and refuses a program whose references it could not patch.
  m_pLinked = _zq_tg4_link_program_(1, m_pVertex->GetObject(), 1, m_pFragment->GetObject(), bindingCount, map, 0,
                                    malloc, free, AppendProgramLog, int(sizeof m_Message), m_Message);
  free(map);
  m_LinkRequested = 1;
  m_LinkStatus = m_pLinked != nullptr ? 1 : 0;
  if (m_pLinked == nullptr) return 0;

  m_AttributeMask = _zq_tg4_get_active_attribute_mask(m_pLinked);
  if (!LinkMemory()) return 0;
  uint32_t v[12];
  if (_zq_tg4_get_registers(m_pLinked, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                            &v[11]) < 0)
    return 0;
  FillRegisters(v);
  m_Valid = 1;
  for (ProgramAction* action = m_pAction; action != nullptr; action = action->GetNextAction()) action->OnLink(this);
  return 1;
}

void Program::Apply(Command* command) {
  if (!m_Valid || m_pLinked == nullptr || command == nullptr) return;
  for (ProgramAction* action = m_pAction; action != nullptr; action = action->GetNextAction())
    action->OnApply(this, command);

  const LinkedProgram* p = m_pLinked;
  if (m_pUniforms != nullptr && m_pUniforms->GetRefCount() > 0) {
    // The core may still read the block of an earlier draw: this draw gets a block of its own.
    m_pUniforms->Release();
    m_pUniforms = nullptr;
  }
  if (m_pUniforms == nullptr && p->constantSize != 0) m_pUniforms = __drv_memory_alloc(p->constantSize, 4);
  if (m_pUniforms != nullptr) {
    m_pUniforms->Write(0, p->constants, p->constantSize);
    command->LinkMemory(m_pUniforms);
  }
  command->LinkMemory(m_pCode);
  Memory* stack = Program::GetSharedStack();
  command->LinkMemory(stack);

  m_Registers[4] = m_Registers[9] = PhysicalOf(m_pUniforms);
  m_Registers[5] = m_Registers[10] = PhysicalOf(stack);
  command->Push(kRegisterBase, m_Registers, sizeof m_Registers);

  TG4REG& shadow = command->m_Reg;
  shadow[0x01C] = (shadow[0x01C] & 0xFFFF) | m_Register01C << 16;
  shadow[0x05C] = (shadow[0x05C] & 0xFFFF00FF) | (m_StageMask & 0xFF) << 8;
  command->Push(0x05C, shadow[0x05C]);
}

}  // namespace EGL
