// Base of every driver object (intrusive count, 0 = one owner) and the containers that link
// the objects of one kind and map GL names to them.
#pragma once

#include <atomic>
#include <cstdint>

#include <tg4/Export.h>
#include <tg4/NamedHashList.h>
#include <tg4/OsLayer.h>

namespace EGL {

class ObjectContainer;
class NamedObjectContainer;

class TG4_API Object {
 public:
  // Unlinked, count 0: the caller is the one owner.
  Object();
  // Unlinks the object from its container.
  virtual ~Object();
  // Called with the count as it was before each release.
  virtual void OnRelease(int count);
  // Marks the object deleted and drops the caller's reference, as Release.
  virtual void Delete();

  // Both answer the count before the change, under the container's lock when linked; the Release
  // that finds 0 destroys the object and answers 0.
  int AddRef();
  int Release();
  // The object's own mutex, made on first use, for the outside libraries; the POSIX result.
  int Lock();
  int Unlock();

  // Owners minus one, the deleted flag and the list links; nothing returned is referenced for the
  // caller.
  int32_t GetRefCount() const { return m_RefCount.load(); }
  int32_t IsDeleted() const { return m_Deleted; }
  ObjectContainer* GetContainer() const { return m_Container; }
  Object* GetNext() const { return m_Next; }

 private:
  friend class ObjectContainer;
  friend class NamedObject;
  ObjectContainer* m_Container;
  // Atomic: unlinked objects (device memory) are shared with the monitor thread.
  std::atomic<int32_t> m_RefCount;
  int32_t m_Deleted;
  MutexLock* m_Mutex;
  Object* m_Next;
  Object* m_Prev;
};

class TG4_API NamedObject : public Object {
 public:
  static constexpr uint32_t kNoName = 0xFFFFFFFFu;
  // Starts without a name (kNoName).
  NamedObject();
  // Unbinds its name from the container's table, if linked and named.
  ~NamedObject() override;
  // Frees the name at once; the object lives on while references remain.
  void Delete() override;
  uint32_t GetName() const { return m_Name; }
  // Binds the new name when linked; a binding of the old name stays.
  void SetName(uint32_t name);

 private:
  friend class NamedObjectContainer;
  // Removes this object's own binding, if any, from the container's table.
  void Unbind();
  uint32_t m_Name;
};

class TG4_API ObjectContainer {
 public:
  // An empty list; the destructor releases every object still linked.
  ObjectContainer();
  // A new unlinked object of the container's kind, owned by the caller.
  virtual Object* NewObject() = 0;
  // Link puts the object at the head and answers 1; UnLink takes it out of the list.
  virtual int Link(Object* object);
  virtual void UnLink(Object* object);
  virtual ~ObjectContainer();
  ObjectContainer(const ObjectContainer&) = delete;
  ObjectContainer& operator=(const ObjectContainer&) = delete;

  // A new object linked here, count 0: the caller holds its one reference.
  Object* Create();
  // 1 when the object is linked here, 0 else (null included); walks the list without locking.
  int IsValidObject(const Object* object) const;
  // Releases the head until the list is empty.
  void ReleaseAll();
  Object* GetHead() const { return m_Head; }

 protected:
  friend class Object;
  Object* m_Head;
  MutexLock m_Mutex;
};

class TG4_API NamedObjectContainer : public ObjectContainer {
 public:
  // Makes the name table; the destructor frees it.
  NamedObjectContainer();
  ~NamedObjectContainer() override;
  // Gives an unnamed object an unused name (GetUnusedName); 0, changing nothing, when its name
  // is bound.
  int Link(Object* object) override;
  void UnLink(Object* object) override;

  using ObjectContainer::Create;
  // A new object of that name, linked, count 0 for the caller; null when the name is taken.
  NamedObject* Create(uint32_t name);
  // The bound object, not referenced for the caller, or null; remove also unbinds the name.
  NamedObject* GetObject(uint32_t name, hash_bool_t remove);
  // Names and binds the object: 1, or 0 for a null object.
  int SetObject(uint32_t name, NamedObject* object);
  // 1 when the name is bound; 0 for name 0 and for an unbound name.
  int IsValidName(uint32_t name);
  // Names not bound yet, as the name table hands them out; the list form stores count names and
  // answers 1. Nothing is bound: two calls without binding answer the same names.
  uint32_t GetUnusedName();
  int GetUnusedNameList(int count, uint32_t* names);

 private:
  friend class NamedObject;
  named_hash_t* m_Table;
};

template <typename T>
class ObjectContainerT : public ObjectContainer {
 public:
  // A new T, unlinked, owned by the caller.
  Object* NewObject() override { return new T; }
  ~ObjectContainerT() override {}
};

template <typename T>
class NamedObjectContainerT : public NamedObjectContainer {
 public:
  // A new T, unlinked, owned by the caller.
  Object* NewObject() override { return new T; }
  ~NamedObjectContainerT() override {}
};

}  // namespace EGL
