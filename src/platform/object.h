// Identity and weak references for everything that lives in the engine: scene objects and
// behaviours. A reference is a {slot, generation} handle; once the object is destroyed (at the end
// of the frame that asked for it) the slot's generation moves on and every old handle reads as absent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sm {

struct ObjectId {
    uint32_t index = 0;      // slot in the registry; 0 is never used
    uint32_t generation = 0; // slot generation at registration
    bool isNull() const { return index == 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
    friend auto operator<=>(const ObjectId&, const ObjectId&) = default;
};

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Stable handle of this object; valid until the object is freed.
    ObjectId id() const { return m_id; }
    // Creation order; used to keep iteration and physics orders stable between runs.
    uint64_t serial() const { return m_serial; }

private:
    ObjectId m_id;
    uint64_t m_serial = 0;
};

// Slot table behind every handle. One per process; slots are reused with a new generation.
class ObjectRegistry {
public:
    static ObjectRegistry& instance();
    // Registers a live object and returns its handle.
    ObjectId add(Object* object);
    // Frees the slot: every handle to it reads as absent from now on.
    void remove(ObjectId id);
    // The live object behind a handle, or nullptr when it is gone.
    Object* find(ObjectId id) const {
        if (id.index == 0 || id.index >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    uint64_t nextSerial() { return ++m_serial; }
    size_t liveCount() const { return m_live; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> m_slots{Slot{}};
    std::vector<uint32_t> m_free;
    uint64_t m_serial = 0;
    size_t m_live = 0;
};

// Weak reference to an engine object of type T (a SceneObject or a behaviour type). Reads as absent
// (null, false) once the object is destroyed; never dangles.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_id(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The object, or nullptr when absent.
    T* get() const { return static_cast<T*>(ObjectRegistry::instance().find(m_id)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool isGone() const { return get() == nullptr; }
    ObjectId id() const { return m_id; }
    void reset() { m_id = {}; }
    // Rebinds to the object with this handle; only for loaders and copiers that know the type.
    void setId(ObjectId id) { m_id = id; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectId m_id;
};

} // namespace sm
