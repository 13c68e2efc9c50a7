// Avatar2DPiece: one piece of an avatar costume shown as a textured quad, scaled back to the
// base size and placed by the piece's registration point.
#pragma once
#include <glibmm/ustring.h>

#include <Sparvo2D/AvatarCostume.h>
#include <Sparvo2D/CGraphicElement.h>

class SPARVO2D_API Avatar2DPiece : public CGraphicElement {
 public:
  // No chunk until a costume with that piece is set; the costume stays the caller's and must
  // outlive the piece.
  Avatar2DPiece();
  Avatar2DPiece(Glib::ustring component, Glib::ustring variation);
  Avatar2DPiece(Glib::ustring component, Glib::ustring variation, AvatarCostume* costume);
  // Leaves the costume alone.
  ~Avatar2DPiece() override;

  // Stores the names and, with a costume set, rebuilds the quad.
  void setPiece(Glib::ustring component, Glib::ustring variation);
  // Rebuilds the quad from the costume's piece at its current level of detail; a piece that
  // is absent, untextured or of an empty image leaves the element without a chunk.
  void setCostume(AvatarCostume* costume);

 private:
  AvatarCostume* mCostume;  // not owned
  Glib::ustring mComponentName;
  Glib::ustring mVariationName;
};
