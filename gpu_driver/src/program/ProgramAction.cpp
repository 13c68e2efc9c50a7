// EGL::ProgramAction: the chain of hooks the outside library attaches to a program.
#include <tg4/Program.h>

namespace EGL {

ProgramAction::ProgramAction() : m_pNext(nullptr) {}

ProgramAction::~ProgramAction() { AddLink(nullptr); }

void ProgramAction::AddLink(ProgramAction* action) {
  if (action == nullptr) {
    ProgramAction* next = m_pNext;
    m_pNext = nullptr;
    if (next != nullptr) next->Release();
    return;
  }
  ProgramAction* last = this;
  while (last->m_pNext != nullptr) {
    if (last == action) return;  // already in the chain: a loop would never end
    last = last->m_pNext;
  }
  if (last == action) return;
  action->AddRef();
  last->m_pNext = action;
}

}  // namespace EGL
