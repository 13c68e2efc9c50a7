// Copies of a widget's text element.
#include "TextCopy.h"

namespace BaseUI {

boost::shared_ptr<CText> CopyText(const CText& source) {
  boost::shared_ptr<CText> copy(new CText(source));
  copy->moveTo(source.getPos());
  copy->setColor(source.getColor());
  copy->setVisibility(source.getVisibility());
  return copy;
}

}  // namespace BaseUI
