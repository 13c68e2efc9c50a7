// Copies of a widget's text element.
#pragma once
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CText.h>

namespace BaseUI {

// A copy that looks like its source. A CText copy takes the text settings only, not the
// element's place, colour or visibility: those come from the source here.
boost::shared_ptr<CText> CopyText(const CText& source);

}  // namespace BaseUI
