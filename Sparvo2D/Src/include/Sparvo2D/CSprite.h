// CSprite: a group element that bakes its children's geometry into merged chunks.
// CSpriteCel: a sprite standing for one animation frame, with its time and operations.
#pragma once
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CGraphicElement.h>

// One animation operation; what each opcode does is the actor's business.
struct operation {
  int32_t opcode;
  uint16_t argument;
};

class SPARVO2D_API CSprite : public CGraphicElement {
 public:
  // Releases its merged chunks.
  ~CSprite() override;

  // Copies the child's current geometry into the sprite; the child itself is not kept.
  // An empty child, or a chunk list holding an empty pointer, adds nothing of it.
  void attach(boost::shared_ptr<CGraphicElement> child);
  void attach(std::vector<boost::shared_ptr<CGraphicElement>>& children);

 private:
  void placeChunk(const boost::shared_ptr<CGraphicElement>& child, const boost::shared_ptr<CDrawChunk>& chunk);
};

class SPARVO2D_API CSpriteCel : public CSprite {
 public:
  typedef std::vector<operation>::iterator iterator;

  // Duration 0, no operations.
  CSpriteCel();
  ~CSpriteCel() override;

  // Opcodes 1 and 2 run on leaving the frame, 3 to 5 on entering it; others are dropped.
  void pushBackOperation(operation op);
  void pushBackOperation(int opcode, unsigned short argument);
  void getEnterOpcodeIterators(iterator& begin, iterator& end);
  void getExitOpcodeIterators(iterator& begin, iterator& end);

  uint16_t duration;  // milliseconds

 private:
  std::vector<operation> mEnterOperations;
  std::vector<operation> mExitOperations;
};
