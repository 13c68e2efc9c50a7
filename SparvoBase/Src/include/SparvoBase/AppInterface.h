// The title interface: what every title implements, the CreateApp contract of title modules
// and the launch records the application manager builds for them. Outside title modules
// include this header.
#pragma once
#include <SparvoBase/SparvoBaseExport.h>
#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>
#include <cstdint>

class SPARVOBASE_API CAppInterface {
 public:
  // Held by shared pointers; a module's title must be released before its module is unloaded.
  CAppInterface();
  virtual ~CAppInterface();
  // Enter when pushed, Update once per turn while on top, Exit before it leaves the stack.
  virtual void Enter() = 0;
  virtual void Update() = 0;
  virtual void Exit() = 0;
  // Before a title is pushed over it and when it is on top again; the defaults do nothing.
  virtual void Suspend();
  virtual void Resume();

  // Set by the application manager (and the view frame) only.
  bool mLoadedFromModule;  // created by a module's CreateApp; the module is unloaded after the title
  uint32_t mModuleHandle;  // the kernel service's module handle, while mLoadedFromModule
  Glib::ustring mAppPath;  // the title's folder, ending in "/"
};

// A title module exports, unmangled:
//   extern "C" boost::shared_ptr<CAppInterface> CreateApp(void* launchData);
// It must copy what it needs of launch data the manager built: the record is gone once
// CreateApp has returned. The module is unloaded after the title was released, so nothing
// may keep the title alive beyond that.
typedef boost::shared_ptr<CAppInterface> (*tCreateAppFcn)(void* launchData);
#define kCreateAppSymbol "CreateApp"

// Launch data of a .swf title (given to the Flash-app module) and of a tutorial movie.
struct tSwfLaunchData {
  Glib::ustring swfPath;
  Glib::ustring query;
};

// Launch data of the tutorial folder's "TutorialApp.so".
struct tTutorialLaunchData {
  Glib::ustring tutorialId;
  Glib::ustring customSpellingWord;
  int32_t offsetIntoCustomSpellingWord;
};

// Launch data of "EnglishMathFactsTutorial.so".
struct tMathFactsLaunchData {
  uint32_t words[4];
  Glib::ustring text;
};
