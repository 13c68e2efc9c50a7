// Base of every driver object (intrusive count, 0 = one owner) and the containers that link
// the objects of one kind and map GL names to them.
#ifndef TG4_OBJECT_H
#define TG4_OBJECT_H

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
  Object();
  virtual ~Object();
  // Called with the count as it was before each release.
  virtual void OnRelease(int count);
  virtual void Delete();

  int AddRef();
  int Release();
  int Lock();
  int Unlock();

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
  NamedObject();
  ~NamedObject() override;
  void Delete() override;
  uint32_t GetName() const { return m_Name; }
  void SetName(uint32_t name);

 private:
  friend class NamedObjectContainer;
  // Removes this object's own binding, if any, from the container's table.
  void Unbind();
  uint32_t m_Name;
};

class TG4_API ObjectContainer {
 public:
  ObjectContainer();
  virtual Object* NewObject() = 0;
  virtual int Link(Object* object);
  virtual void UnLink(Object* object);
  virtual ~ObjectContainer();
  ObjectContainer(const ObjectContainer&) = delete;
  ObjectContainer& operator=(const ObjectContainer&) = delete;

  Object* Create();
  int IsValidObject(const Object* object) const;
  void ReleaseAll();
  Object* GetHead() const { return m_Head; }

 protected:
  friend class Object;
  Object* m_Head;
  MutexLock m_Mutex;
};

class TG4_API NamedObjectContainer : public ObjectContainer {
 public:
  NamedObjectContainer();
  ~NamedObjectContainer() override;
  int Link(Object* object) override;
  void UnLink(Object* object) override;

  using ObjectContainer::Create;
  NamedObject* Create(uint32_t name);
  NamedObject* GetObject(uint32_t name, hash_bool_t remove);
  int SetObject(uint32_t name, NamedObject* object);
  int IsValidName(uint32_t name);
  uint32_t GetUnusedName();
  int GetUnusedNameList(int count, uint32_t* names);

 private:
  friend class NamedObject;
  named_hash_t* m_Table;
};

template <typename T>
class ObjectContainerT : public ObjectContainer {
 public:
  Object* NewObject() override { return new T; }
  ~ObjectContainerT() override {}
};

template <typename T>
class NamedObjectContainerT : public NamedObjectContainer {
 public:
  Object* NewObject() override { return new T; }
  ~NamedObjectContainerT() override {}
};

}  // namespace EGL

#endif
