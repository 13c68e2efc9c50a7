// An actor as tests describe it, written as a JSON actor document and as an actor dataset
// of the same content.
#pragma once
#include <string>
#include <vector>

#include "scene/DsetWriter.h"

namespace dsettest {

struct ActorDesc {
  struct Element {
    double pos[3] = {0, 0, 0};
    double rotation = 0;
    double scale[2] = {1, 1};
    double reg[2] = {0, 0};
    int color[4] = {255, 255, 255, 255};
  };
  struct Billboard {
    int id;
    std::string url;
    Element element;
  };
  struct Piece {
    int id;
    std::string component, variation;
    Element element;
  };
  struct Op {
    int opcode, argument;
  };
  struct Cel {
    std::string label;  // "" for none
    int id;
    int duration;
    std::vector<Op> ops;
    std::vector<Billboard> billboards;
    std::vector<Piece> pieces;
  };
  Element actor;
  std::vector<Cel> cels;
};

// An element at (x, y, z), otherwise untransformed.
ActorDesc::Element At(double x, double y, double z = 0);

std::string ActorJson(const ActorDesc& actor);
// The cels alone, as a JSON scene of sprite cels (labels are not part of that form).
std::string CelsJson(const ActorDesc& actor);
DsetWriter ActorDset(const ActorDesc& actor);

}  // namespace dsettest
