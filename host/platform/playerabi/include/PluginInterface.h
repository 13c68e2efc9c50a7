// The records the media player and its extension plug-ins exchange: the plug-in's record of
// script classes (PluginInfo, PluginClassInfo), the player's per-call record (FnInfo), the call
// record and the player's table of value operations (ExtensionInterface). Shared by the
// plug-in, the platform layer's loader and the test player. Fields are in the player's order;
// words that hold a pointer, a handle or a word of unknown use are pointer-sized on the host.
#pragma once
#include <cstdint>

struct MM_Object;
struct ExtensionInterface;
struct FnInfo;

// Every handler, Constructor and Destructor of a script class.
typedef void (*PluginHandler)(FnInfo*);

// Method flags of a script class.
enum { kPluginInstanceMethod = 0, kPluginClassFunction = 1 };

// One script class (twelve words); the descriptors form a list in registration order.
struct PluginClassInfo {
  const char* mClassName;
  uint32_t mMethodCount;
  const char** mMethodNames;   // mMethodCount entries
  uint32_t* mMethodFlags;      // mMethodCount entries
  PluginHandler* mHandlers;    // mMethodCount entries
  PluginHandler mConstructor;  // null when the class has none
  PluginHandler mDestructor;
  uintptr_t mReserved7;
  PluginClassInfo* mNext;
  uintptr_t mAppManagerMark;  // 1 for the application-stack class only; the player's to read
  uintptr_t mReserved10;
  uintptr_t mReserved11;
};

// The plug-in's record (seven words); the loader writes the handle and the next link.
struct PluginInfo {
  void* mReserved0;
  void* mReserved1;
  const char* mName;
  void (*mDestroyPlugin)(PluginInfo*);
  void* mLibraryHandle;
  PluginClassInfo* mFirstClass;
  PluginInfo* mNext;
};

// The plug-in's one export, looked up by name.
typedef PluginInfo* (*InitPluginEntry)(MM_Object*, ExtensionInterface*);

// What the player hands a handler per call. Value and object handles are the player's.
struct FnInfo {
  ExtensionInterface* mExtension;
  void* mReserved1;
  int32_t mArgCount;
  void** mArgs;           // mArgCount value handles
  void* mResult;          // value handle of the call's result
  void* mObject;          // the object called or being constructed
  void* mNativeInstance;  // written by a Constructor, read by instance methods and the Destructor
};

// A class to construct or a method to call, with its arguments.
struct CallRecord {
  const char* mName;  // class or method; null constructs a plain object
  void** mArgs;
  int32_t mArgCount;
  int32_t mZero;
};

// Type codes of GetType; any other code is none of these.
enum {
  kExtTypeInt = 0,
  kExtTypeDouble = 1,
  kExtTypeString = 4,
  kExtTypeObject = 6,
  kExtTypeBool = 18,
};
// Codes of SetSpecial.
enum { kExtSpecialBadArgument = 2, kExtSpecialNull = 10 };

// The player's value operations, 29 slots in table order, each taking the table first. Results
// are the player's status words; handlers do not read them. Slots 4 and 23 to 26 are never called.
struct ExtensionInterface {
  int (*NewValue)(ExtensionInterface*, void** outValue, int zero);                                        // 0
  int (*ReleaseValue)(ExtensionInterface*, void* value);                                                  // 1
  int (*ConstructObject)(ExtensionInterface*, CallRecord* call, void** outObject);                        // 2
  int (*CallMethod)(ExtensionInterface*, void* object, CallRecord* call, void* result);                   // 3
  void (*mUnused4)();                                                                                     // 4
  int (*GetPropertyAt)(ExtensionInterface*, void* object, int index, void* value, const char** outName);  // 5
  int (*GetPropertyCount)(ExtensionInterface*, void* object, int* outCount);                              // 6
  int (*SetProperty)(ExtensionInterface*, void* object, const char* name, void* value);                   // 7
  int (*GetString)(ExtensionInterface*, void* value, char** outText);                                     // 8
  int (*GetInt)(ExtensionInterface*, void* value, int* out);                                              // 9
  int (*GetDouble)(ExtensionInterface*, void* value, double* out);                                        // 10
  int (*GetBool)(ExtensionInterface*, void* value, int* out);                                             // 11
  int (*GetObject)(ExtensionInterface*, void* value, void** outObject);                                   // 12
  int (*GetType)(ExtensionInterface*, void* value, int* outCode);                                         // 13
  int (*FreeString)(ExtensionInterface*, char* text);                                                     // 14
  int (*SetString)(ExtensionInterface*, void* value, const char* text);                                   // 15
  int (*SetInt)(ExtensionInterface*, void* value, int number);                                            // 16
  int (*SetDouble)(ExtensionInterface*, void* value, double number);                                      // 17
  int (*SetBool)(ExtensionInterface*, void* value, int truth);                                            // 18
  int (*SetObject)(ExtensionInterface*, void* value, void* object);                                       // 19
  int (*SetSpecial)(ExtensionInterface*, void* value, int code);                                          // 20
  int (*RetainObject)(ExtensionInterface*, void* object);                                                 // 21
  int (*ReleaseObject)(ExtensionInterface*, void* object);                                                // 22
  void (*mUnused23)();                                                                                    // 23
  void (*mUnused24)();                                                                                    // 24
  void (*mUnused25)();                                                                                    // 25
  void (*mUnused26)();                                                                                    // 26
  int (*GetNativeInstance)(ExtensionInterface*, void* object, void** outInstance);                        // 27
  int (*IsInstanceOf)(ExtensionInterface*, void* object, const char* className, int* out);                // 28
};

#if defined(__arm__)
// The device keeps the player's layout of 32-bit words.
static_assert(sizeof(PluginInfo) == 28, "seven words");
static_assert(sizeof(PluginClassInfo) == 48, "twelve words");
static_assert(sizeof(FnInfo) == 28, "seven words");
static_assert(sizeof(CallRecord) == 16, "four words");
static_assert(sizeof(ExtensionInterface) == 29 * 4, "29 slots");
#endif
static_assert(sizeof(ExtensionInterface) == 29 * sizeof(void*), "29 slots");
