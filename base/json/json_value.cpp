#include "base/json/json_value.h"

#include <utility>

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
  static void Release(JSONValue& container) noexcept {
    Work work;
    try {
      Detach(container, work);
      while (!work.empty()) {
        SharingPtr<JSONValue> next(work.back());
        work.pop_back();
        if (next.IsUnique()) Detach(*next, work);
      }
    } catch (...) {
      // Out of memory for the work list: the ordinary destructors release the
      // rest, recursively.
    }
  }

 private:
  using Work = std::vector<SharingPtr<JSONValue>>;

  static bool IsContainer(const SharingPtr<JSONValue>& value) {
    return value && (value->IsObject() || value->IsArray());
  }

  // Moves the nested containers of `value` onto the list and empties it.
  static void Detach(JSONValue& value, Work& work) {
    if (auto* array = dynamic_cast<JSONArray*>(&value)) {
      for (const SharingPtr<JSONValue>& element : array->elements_) {
        if (IsContainer(element)) work.push_back(element);
      }
      array->elements_.clear();
    } else if (auto* object = dynamic_cast<JSONObject*>(&value)) {
      for (const auto& member : object->members_) {
        if (IsContainer(member.second)) work.push_back(member.second);
      }
      object->members_.clear();
    }
  }
};

JSONObject::~JSONObject() { JSONTreeRelease::Release(*this); }

void JSONObject::Accept(JSONValueVisitor& visitor) const { visitor.Object(*this); }
bool JSONObject::IsObject() const { return true; }

void JSONObject::AddPair(CopiedUString<UTF8> name, SharingPtr<JSONValue> value) {
  auto found = members_.find(name);
  if (found != members_.end()) {
    found->second = value;
  } else {
    members_.emplace(std::move(name), value);
  }
}

const SharingPtr<JSONValue>* JSONObject::Find(const UTextRange<UTF8>& name) const {
  auto found = members_.find(name);
  return found != members_.end() ? &found->second : nullptr;
}

JSONArray::~JSONArray() { JSONTreeRelease::Release(*this); }

void JSONArray::Accept(JSONValueVisitor& visitor) const { visitor.Array(*this); }
bool JSONArray::IsArray() const { return true; }
void JSONArray::AddValue(SharingPtr<JSONValue> value) { elements_.push_back(value); }

void JSONString::Accept(JSONValueVisitor& visitor) const { visitor.String(*this); }
void JSONInteger::Accept(JSONValueVisitor& visitor) const { visitor.Integer(*this); }
void JSONUnsignedInteger::Accept(JSONValueVisitor& visitor) const {
  visitor.UnsignedInteger(*this);
}
void JSONFloat::Accept(JSONValueVisitor& visitor) const { visitor.Float(*this); }
void JSONBool::Accept(JSONValueVisitor& visitor) const { visitor.Bool(*this); }
void JSONNull::Accept(JSONValueVisitor& visitor) const { visitor.Null(*this); }
bool JSONNull::IsNull() const { return true; }
