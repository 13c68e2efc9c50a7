// How the manager wraps a title that asks for a view frame.
#pragma once
#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>

#include <SparvoBase/AppInterface.h>

boost::shared_ptr<CAppInterface> CreateViewFrame(boost::shared_ptr<CAppInterface> title, Glib::ustring const& document);
