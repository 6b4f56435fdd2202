#include "base/json/json_value.h"

#include <typeinfo>
#include <utility>

#include "base/json/json_arena.h"
#include "base/strings/debuggable_exception.h"

JSONValue::~JSONValue() = default;

bool JSONValue::IsNull() const { return false; }
bool JSONValue::IsObject() const { return false; }
bool JSONValue::IsArray() const { return false; }

void JSONValue::AddValue(SharingPtr<JSONValue>) {
  class CannotAddJSONValue : public DebuggableException {
   public:
    OXL_EXCEPTION_TYPE_NAME("CannotAddJSONValue")
  };
  throw CannotAddJSONValue();
}

void JSONValue::AddPair(CopiedUString<UTF8>, SharingPtr<JSONValue>) {
  class CannotAddJSONPair : public DebuggableException {
   public:
    OXL_EXCEPTION_TYPE_NAME("CannotAddJSONPair")
  };
  throw CannotAddJSONPair();
}

JSONValueVisitor::~JSONValueVisitor() = default;

// Releases the containers nested in a container without recursing once per
// level: the nested containers are taken out onto a work list, and each one
// taken from the list is emptied the same way before its last reference goes,
// so its own destructor finds nothing left to release. A container that is
// shared with another holder is only let go of; its contents stay whole.
class JSONTreeRelease {
 public:
  template <class Container>
  static void Release(Container& container) noexcept {
    // An emptied container, as every nested one is by the time it ends, has
    // nothing to release.
    if (IsEmpty(container)) return;
    // The work list of the thread is kept from one tree to the next, so that
    // its storage is not made and freed again for every tree. A release that
    // begins while another is under way on the same thread (only the
    // recursive fallback below does that) uses a list of its own.
    thread_local Work kept;
    thread_local bool keptInUse = false;
    Work own;
    const bool useKept = !keptInUse;
    Work& work = useKept ? kept : own;
    keptInUse = true;
    JSONArena::ReleaseScope scope;
    try {
      Detach(container, work);
      while (!work.empty()) {
        SharingPtr<JSONValue> next(std::move(work.back()));
        work.pop_back();
        if (next.IsUnique()) Detach(*next, work);
      }
    } catch (...) {
      // Out of memory for the work list: the ordinary destructors release the
      // rest, recursively.
      work.clear();
    }
    if (useKept) {
      keptInUse = false;
      // A list grown for a huge tree is not kept.
      if (kept.capacity() > kMostKept) Work().swap(kept);
    }
  }

 private:
  using Work = std::vector<SharingPtr<JSONValue>>;
  static constexpr std::size_t kMostKept = 1 << 16;

  static bool IsEmpty(const JSONArray& array) { return array.elements_.empty(); }
  static bool IsEmpty(const JSONObject& object) { return object.members_.empty(); }

  static bool IsContainer(const SharingPtr<JSONValue>& value) {
    return value && (value->IsObject() || value->IsArray());
  }

  // Moves the nested containers of `value` onto the list and empties it.
  // The exact kinds are told apart by the address of their type's record,
  // which costs less than comparing types by name or a dynamic_cast; a class
  // derived from them, or a record that is not the one this code sees, takes
  // the general way.
  static void Detach(JSONValue& value, Work& work) {
    const std::type_info* const type = &typeid(value);
    if (type == &typeid(JSONArray)) {
      Detach(static_cast<JSONArray&>(value), work);
    } else if (type == &typeid(JSONObject)) {
      Detach(static_cast<JSONObject&>(value), work);
    } else if (auto* array = dynamic_cast<JSONArray*>(&value)) {
      Detach(*array, work);
    } else if (auto* object = dynamic_cast<JSONObject*>(&value)) {
      Detach(*object, work);
    }
  }

  static void Detach(JSONArray& array, Work& work) {
    SharingPtr<JSONValue>* const elements = array.elements_.Storage();
    for (std::size_t i = 0, size = array.elements_.size(); i != size; ++i) {
      if (IsContainer(elements[i])) work.push_back(std::move(elements[i]));
    }
    array.elements_.clear();
  }

  static void Detach(JSONObject& object, Work& work) {
    JSONMemberMap& members = object.members_;
    for (std::uint32_t i = 0, size = static_cast<std::uint32_t>(members.size()); i != size; ++i) {
      SharingPtr<JSONValue>& value = members.MemberAt(i).second;
      if (IsContainer(value)) work.push_back(std::move(value));
    }
    object.members_.clear();
  }
};

JSONObject::~JSONObject() { JSONTreeRelease::Release(*this); }

void JSONObject::Accept(JSONValueVisitor& visitor) const { visitor.Object(*this); }
bool JSONObject::IsObject() const { return true; }

void JSONObject::AddPair(CopiedUString<UTF8> name, SharingPtr<JSONValue> value) {
  members_.InsertOrAssign(std::move(name), std::move(value));
}

const SharingPtr<JSONValue>* JSONObject::Find(const UTextRange<UTF8>& name) const {
  auto found = members_.find(name);
  return found != members_.end() ? &found->second : nullptr;
}

JSONArray::~JSONArray() { JSONTreeRelease::Release(*this); }

void JSONArray::Accept(JSONValueVisitor& visitor) const { visitor.Array(*this); }
bool JSONArray::IsArray() const { return true; }
void JSONArray::AddValue(SharingPtr<JSONValue> value) { elements_.push_back(std::move(value)); }

void JSONString::Accept(JSONValueVisitor& visitor) const { visitor.String(*this); }
void JSONInteger::Accept(JSONValueVisitor& visitor) const { visitor.Integer(*this); }
void JSONUnsignedInteger::Accept(JSONValueVisitor& visitor) const {
  visitor.UnsignedInteger(*this);
}
void JSONFloat::Accept(JSONValueVisitor& visitor) const { visitor.Float(*this); }
void JSONBool::Accept(JSONValueVisitor& visitor) const { visitor.Bool(*this); }
void JSONNull::Accept(JSONValueVisitor& visitor) const { visitor.Null(*this); }
bool JSONNull::IsNull() const { return true; }
